// Makes doc/page.png, the README's picture of the page: the bundled example pasted, in Debian's
// chromium, headless.
//   node tests/web/screenshot.mjs    (after cmake --workflow --preset web)
import {createServer} from 'node:http';
import {readFileSync} from 'node:fs';
import {dirname, extname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = join(root, 'build/web');
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
const server = createServer((request, response) => {
  const path = new URL(request.url, 'http://localhost').pathname;
  try {
    const body = readFileSync(join(webDir, path === '/' ? 'index.html' : path.slice(1)));
    response.writeHead(200, {'Content-Type': types[extname(path)] || 'text/html'}).end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--hide-scrollbars'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1200, height: 760});
  await page.goto(`http://127.0.0.1:${server.address().port}/`, {waitUntil: 'load'});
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
