// Times the browser page on a file, in Debian's chromium, headless: from choosing the file to
// "Done" (the listing and the strings, two passes over the text), and the engine's memory then.
//   node tests/web/measure.mjs FILE    (after cmake --workflow --preset web)
import {statSync} from 'node:fs';
import {dirname, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {launchChromium, servePage} from './serve.mjs';

const file = resolve(process.argv[2]);
const server = await servePage(resolve(dirname(fileURLToPath(import.meta.url)), '../../build/web'));
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.goto(server.origin + '/', {waitUntil: 'load'});
  const started = Date.now();
  await (await page.$('#file')).uploadFile(file);
  await page.waitForFunction(() => {
    const status = document.querySelector('#status');
    return status.textContent.startsWith('Done') || status.classList.contains('error');
  }, {timeout: 0, polling: 100});
  const seconds = (Date.now() - started) / 1000;
  const status = await page.$eval('#status', (s) => s.textContent);
  const memory = await page.evaluate(() => window.hexnoteMemory || 0);
  const passes = await page.evaluate(() => window.hexnoteSeconds || [0, 0]);
  const megabytes = statSync(file).size / 1e6;
  console.log(status);
  console.log(`${megabytes.toFixed(0)} MB in ${seconds.toFixed(1)} s: ${(megabytes / seconds).toFixed(1)} ` +
              `MB/s for both passes, ${(2 * megabytes / seconds).toFixed(1)} MB/s a pass; engine ` +
              `memory ${(memory / 1048576).toFixed(0)} MiB`);
  console.log(`the listing in ${passes[0].toFixed(2)} s (${(megabytes / passes[0]).toFixed(1)} MB/s), ` +
              `the strings in ${passes[1].toFixed(2)} s (${(megabytes / passes[1]).toFixed(1)} MB/s)`);
} finally {
  await browser.close();
  server.close();
}
