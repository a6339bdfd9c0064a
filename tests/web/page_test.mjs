// The browser page in a real browser: Debian's chromium, headless, driven by puppeteer-core, the
// page served from build/web by a plain static server. What it shows and saves is held byte for
// byte to what the command line gives for the same input.
//   node page_test.mjs HEXNOTE WEB_DIR WORK_DIR
import {execFileSync} from 'node:child_process';
import {existsSync, readFileSync, readdirSync, writeFileSync, mkdirSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {launchChromium, servePage} from './serve.mjs';

const [tool, webDir, workDir] = process.argv.slice(2).map((path) => resolve(path));
mkdirSync(workDir, {recursive: true});
const downloads = join(workDir, 'downloads');
mkdirSync(downloads, {recursive: true});

let failures = 0;
let passes = 0;
function check(condition, what) {
  if (condition) {
    ++passes;
  } else {
    ++failures;
    console.log('FAILED: ' + what);
  }
}

const cli = (args, input) =>
  execFileSync(tool, args, {input, maxBuffer: 1 << 30, stdio: ['pipe', 'pipe', 'inherit']});

const server = await servePage(webDir);
const {origin, served} = server;
const browser = await launchChromium();
const page = await browser.newPage();
const problems = [];
page.on('pageerror', (error) => problems.push('page error: ' + error.message));
page.on('console', (message) => {
  if (message.type() === 'error') problems.push('console error: ' + message.text());
});
page.on('requestfailed', (request) => problems.push('failed request: ' + request.url()));
const foreign = [];
page.on('request', (request) => {
  const url = request.url();
  if (!url.startsWith(origin + '/') && !url.startsWith('blob:' + origin + '/') &&
      !url.startsWith('data:')) {
    foreign.push(url);
  }
});
const cdp = await page.createCDPSession();
await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
await page.goto(origin + '/', {waitUntil: 'load'});

// The status once the current input is finished: "Done ..." or an error.
async function finished(timeout = 60000) {
  await page.waitForFunction(
      () => {
        const status = document.querySelector('#status');
        return status.textContent.startsWith('Done') || status.classList.contains('error');
      },
      {timeout});
  return page.$eval('#status', (status) => status.textContent);
}

// Marks the status, so that only a later run's end is taken for this input's.
const markStatus = () => page.$eval('#status', (status) => {
  status.textContent = 'waiting';
  status.classList.remove('error');
});

async function paste(text) {
  await markStatus();
  await page.$eval('#dump', (dump, value) => {
    dump.value = value;
    dump.dispatchEvent(new Event('input'));
  }, text);
  return finished();
}

async function choose(path, timeout) {
  await markStatus();
  const input = await page.$('#file');
  await input.uploadFile(path);
  return finished(timeout);
}

async function setMin(value) {
  await markStatus();
  await page.$eval('#min', (min, v) => {
    min.value = v;
    min.dispatchEvent(new Event('change'));
  }, String(value));
  return finished();
}

const shownListing = () => page.$eval('#listing', (listing) => listing.value);
const shownStrings = () => page.$$eval('#strings tbody tr', (rows) =>
    rows.map((row) => Array.from(row.cells, (cell) => cell.textContent).join('\t') + '\n').join(''));

// Saves the listing with the page's button and gives what was saved.
async function downloaded(name) {
  const target = join(downloads, name);
  await page.click('#download');
  const start = Date.now();
  while (!existsSync(target) || readdirSync(downloads).some((f) => f.endsWith('.crdownload'))) {
    if (Date.now() - start > 120000) return null;
    await new Promise((done) => setTimeout(done, 100));
  }
  return readFileSync(target);
}

// A random loose dump with strings of both kinds, in a layout picked at random.
function randomDump(seed, bytes) {
  let state = seed;
  const random = (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
  const values = [];
  while (values.length < bytes) {
    const kind = random(6);
    if (kind === 0) {
      const text = Array.from({length: 1 + random(12)}, () => 32 + random(95));
      values.push(text.length & 255, text.length >> 8, ...text);
    } else if (kind === 1) {
      const text = Array.from({length: 1 + random(8)}, () => 32 + random(95));
      values.push(text.length, 0, 0, 0, ...text.flatMap((c) => [c, random(3) === 0 ? 7 : 0]));
    } else {
      values.push(...Array.from({length: 1 + random(20)}, () => random(4) === 0 ? 0 : random(256)));
    }
  }
  const style = random(3);
  const pair = (v) => v.toString(16).padStart(2, '0');
  let text = '';
  values.forEach((v, k) => {
    text += style === 0 ? '0x' + pair(v) + ', ' : style === 1 ? pair(v).toUpperCase() + ' ' : pair(v);
    if (k % (8 + style * 4) === 7) text += random(5) === 0 ? '  # a comment 0x41\n' : '\n';
  });
  return text;
}

try {
  // The bundled example, pasted.
  const example = readFileSync(join(webDir, '../../examples/save.txt'), 'utf8');
  let status = await paste(example);
  check(status.startsWith('Done'), 'the example: ' + status);
  check((await shownListing()) === cli(['--stdout'], example).toString(),
        'the example: the listing is the command line\'s');
  check((await shownStrings()) === cli(['--strings'], example).toString(),
        'the example: the strings are the command line\'s');
  // A string clicked is selected in the listing, from its count to its last character.
  await page.click('#strings tbody tr');
  const selected = await page.$eval('#listing', (listing) =>
      listing.value.slice(listing.selectionStart, listing.selectionEnd));
  check(selected.startsWith('0x05, 0x00,') && selected.endsWith('0x6f,') &&
            selected.includes('"hello"'),
        'the example: a string clicked is selected in the listing: ' + JSON.stringify(selected));

  // Random dumps, pasted, with the shortest string listed changed too.
  for (let seed = 1; seed <= 6; ++seed) {
    const dump = randomDump(seed, 200 + seed * 700);
    status = await paste(dump);
    check(status.startsWith('Done'), `random dump ${seed}: ${status}`);
    check((await shownListing()) === cli(['--stdout'], dump).toString(),
          `random dump ${seed}: the listing is the command line's`);
    const min = seed % 3 === 0 ? 1 : 4;
    if (min !== 4) status = await setMin(min);
    check((await shownStrings()) === cli([`--strings=${min}`], dump).toString(),
          `random dump ${seed}: the strings are the command line's --strings=${min}`);
    if (min !== 4) await setMin(4);
  }

  // Bad input: a NUL in pasted text is refused with a message, not a blank page.
  status = await paste('41 42\u0000 43');
  check(status.startsWith('This is not a text hex dump'), 'a NUL pasted: ' + status);
  // A tool's dump whose lines stop fitting its layout past the part that decided it: refused with
  // the line, as the command line refuses it.
  const bytes = Buffer.alloc(20000, 0x41);
  const broken = execFileSync('xxd', [], {input: bytes}).toString() + '00004e20: zz\n';
  status = await paste(broken);
  check(status === 'The dump carries offsets, but cannot be read as the bytes they show ' +
                   '(line 1251: not a line of xxd).',
        'a broken tool\'s layout: ' + status);
  // A blank line and a note after a tool's dump change nothing.
  const noted = execFileSync('xxd', [], {input: Buffer.from('\x05\x00hello')}).toString() +
                '\n# a note\n';
  status = await paste(noted);
  check(status.startsWith('Done') &&
            (await shownStrings()) === cli(['--strings=4'], Buffer.from(noted)).toString(),
        'a tool\'s dump with a note: ' + status);

  // A real binary, chosen: read as its `xxd -p` dump.
  const binary = '/usr/bin/true';
  status = await choose(binary);
  check(status.startsWith('Done') && status.includes('binary'), 'a binary: ' + status);
  const binaryListing = cli(['--stdout'], execFileSync('xxd', ['-p', binary]));
  check((await shownListing()) === binaryListing.toString('latin1'),
        'a binary: the listing is that of its xxd -p dump');
  const saved = await downloaded('true.listing');
  check(saved !== null && Buffer.compare(saved, binaryListing) === 0,
        'a binary: the download is the listing');

  // A large dump: the page answers while it works, shows progress, and saves the whole listing.
  const large = join(workDir, 'large.txt');
  const lines = [];
  let size = 0;
  for (let seed = 1; size < 50e6; ++seed) {
    const piece = randomDump(seed, 40000);
    lines.push(piece);
    size += piece.length;
  }
  writeFileSync(large, lines.join('\n'));
  const largeListing = cli(['--stdout', large]);
  await markStatus();
  const started = Date.now();
  await (await page.$('#file')).uploadFile(large);
  let slowest = 0;
  let slowestAt = '';
  const answers = [];
  let progressSeen = false;
  for (;;) {
    const asked = Date.now();
    const text = await page.$eval('#status', (s) => s.textContent);
    answers.push(Date.now() - asked);
    if (Date.now() - asked > slowest) {
      slowest = Date.now() - asked;
      slowestAt = text;
    }
    if (/ of [\d,]+ bytes of text \(\d+%\)/.test(text)) progressSeen = true;
    if (text.startsWith('Done') || Date.now() - started > 600000) break;
    if (await page.$eval('#status', (s) => s.classList.contains('error'))) break;
    await new Promise((done) => setTimeout(done, 50));
  }
  status = await page.$eval('#status', (s) => s.textContent);
  const seconds = (Date.now() - started) / 1000;
  check(status.startsWith('Done'), 'a large dump: ' + status);
  check(progressSeen, 'a large dump: progress in bytes and percent');
  // A page frozen by the work would answer late every time; one late answer is the machine's
  // scheduling (two cores shared with the worker and the browser's other processes).
  const median = answers.sort((a, b) => a - b)[Math.floor(answers.length / 2)];
  check(answers.length >= 5 && median < 250 && slowest < 3000,
        `a large dump: the page answered in ${median} ms (median of ${answers.length}), within ` +
            `${slowest} ms (at "${slowestAt}")`);
  check((await page.$eval('#listing-note', (n) => n.textContent)).includes('beginning'),
        'a large dump: the listing says it shows only its beginning');
  const largeSaved = await downloaded('large.txt.listing');
  check(largeSaved !== null && Buffer.compare(largeSaved, largeListing) === 0,
        'a large dump: the download is the command line\'s listing');
  const memory = await page.evaluate(() => window.hexnoteMemory || 0);
  console.log(`large dump: ${(size / 1e6).toFixed(1)} MB of text, listing and strings in ` +
              `${seconds.toFixed(1)} s (${(size / 1e6 / seconds).toFixed(1)} MB/s), the page ` +
              `answering in ${median} ms (median), within ${slowest} ms` +
              (memory ? `, engine memory ${(memory / 1048576).toFixed(0)} MiB` : ''));

  check(foreign.length === 0, 'requests outside the page\'s origin: ' + foreign.join(', '));
  check(served.every((path) => ['/', '/worker.js', '/hexnote.js', '/hexnote.wasm'].includes(path)),
        'the page asked only for its own files: ' + served.join(', '));
  check(problems.length === 0, 'errors on the page: ' + problems.join('; '));
} catch (error) {
  check(false, 'the test stopped: ' + (error.stack || error));
} finally {
  await browser.close();
  server.close();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
