// Makes the README's pictures of the page, the bundled example pasted and its first string chosen,
// in Debian's chromium, headless: doc/page.png 1280 pixels wide, doc/page-narrow.png as a phone's
// 390.
//   node tests/web/screenshot.mjs    (after cmake --workflow --preset web)
import {readFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {launchChromium, servePage} from './serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const example = readFileSync(join(root, 'examples/save.txt'), 'utf8');
const server = await servePage(join(root, 'build/web'));
const browser = await launchChromium(['--hide-scrollbars']);
const done = () => document.querySelector('#status').textContent.startsWith('Done');
try {
  for (const [width, height, file] of [[1280, 760, 'page.png'], [390, 844, 'page-narrow.png']]) {
    const page = await browser.newPage();
    await page.setViewport({width, height});
    await page.goto(server.origin + '/', {waitUntil: 'load'});
    await page.$eval('#dump', (dump, text) => {
      dump.value = text;
      dump.dispatchEvent(new Event('input'));
    }, example);
    await page.waitForFunction(done);
    // Both strings of the example in the table.
    await page.$eval('#min', (min) => {
      document.querySelector('#status').textContent = '';
      min.value = '3';
      min.dispatchEvent(new Event('input'));
    });
    await page.waitForFunction(done);
    await page.click('#strings tbody tr');
    await page.waitForSelector('#listing mark');
    await page.screenshot({path: join(root, 'doc', file), fullPage: width < 700});
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
