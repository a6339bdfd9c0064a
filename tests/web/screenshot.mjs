// Makes doc/page.png, the README's picture of the page: the bundled example pasted, in Debian's
// chromium, headless.
//   node tests/web/screenshot.mjs    (after cmake --workflow --preset web)
import {readFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {launchChromium, servePage} from './serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const server = await servePage(join(root, 'build/web'));
const browser = await launchChromium(['--hide-scrollbars']);
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1200, height: 760});
  await page.goto(server.origin + '/', {waitUntil: 'load'});
  await page.$eval('#dump', (dump, text) => {
    dump.value = text;
    dump.dispatchEvent(new Event('input'));
  }, readFileSync(join(root, 'examples/save.txt'), 'utf8'));
  await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Done'));
  // Both strings of the example in the table.
  await page.$eval('#min', (min) => {
    document.querySelector('#status').textContent = '';
    min.value = '3';
    min.dispatchEvent(new Event('change'));
  });
  await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Done'));
  await page.click('#strings tbody tr');
  await page.screenshot({path: join(root, 'doc/page.png')});
} finally {
  await browser.close();
  server.close();
}
