import {launchChromium, servePage} from './serve.mjs';
const server = await servePage('/tmp/webexp2');
const browser = await launchChromium();
const page = await browser.newPage();
await page.goto(server.origin + '/');
await (await page.$('#file')).uploadFile(process.argv[2]);
await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Done'), {timeout: 60000});
console.log(await page.$eval('#status', (s) => s.textContent));
await browser.close(); server.close();
