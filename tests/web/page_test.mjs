// The browser page in a real browser: Debian's chromium, headless, driven by puppeteer-core, the
// page served from build/web by a plain static server. What it shows and saves is held byte for
// byte to what the command line gives for the same input.
//   node page_test.mjs HEXNOTE WEB_DIR WORK_DIR
import {execFileSync, spawnSync} from 'node:child_process';
import {closeSync, existsSync, mkdirSync, openSync, readFileSync, readSync, readdirSync, realpathSync,
        statSync, writeFileSync, writeSync} from 'node:fs';
import {createHash} from 'node:crypto';
import {basename, join, resolve} from 'node:path';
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

// Types into a box that applies as it changes (#min, #shape), and waits for the strings.
async function setBox(id, value) {
  await markStatus();
  await page.$eval(id, (box, v) => {
    box.value = v;
    box.dispatchEvent(new Event('input'));
  }, String(value));
  return finished();
}
const setMin = (value) => setBox('#min', value);

// The listing's text in view, its lines joined again: a line the view wraps goes on in the next.
const shownListing = () => page.evaluate(() => Array.from(document.querySelectorAll('#listing .line'),
    (line) => line.querySelector('.pairs').textContent + (line.classList.contains('wraps') ? '' : '\n'))
    .join(''));
// A listing as the view shows it, a line at a time: its last line ended too.
const inLines = (listing) => listing.endsWith('\n') ? listing : listing + '\n';

// Chooses a row of the strings and waits for its bytes to be marked in the listing: where they
// are, as the line holding the first mark (its first byte's offset, the text before the mark and
// the mark), and all the marked text.
async function chooseRow(selector, act = () => page.click(selector)) {
  await page.$eval('#listing', (listing) => listing.replaceChildren());
  await act();
  await page.waitForSelector('#listing mark', {timeout: 60000});
  return page.evaluate(() => {
    const marks = Array.from(document.querySelectorAll('#listing mark'));
    const line = marks[0].closest('.line');
    const pairs = line.querySelector('.pairs');
    const before = pairs.textContent.slice(0, pairs.textContent.indexOf(marks[0].textContent));
    const box = document.querySelector('#listing').getBoundingClientRect();
    const at = marks[0].getBoundingClientRect();
    return {offset: Number(line.dataset.offset), before, marked: marks.map((m) => m.textContent),
            visible: at.top >= box.top && at.bottom <= box.bottom};
  });
}

// The offset the gutter gives a marked string's first byte: its line's, and the pairs before it.
const markedOffset = (chosen) => chosen.offset + (chosen.before.match(/0x/g) || []).length;
// The table's strings as the report's lines: its cells but the score's.
const shownStrings = () => page.$$eval('#strings tbody tr', (rows) =>
    rows.map((row) => Array.from(row.cells, (cell) => cell.textContent).filter((_, k) => k !== 3)
        .join('\t') + '\n').join(''));
// Each row's score and its reasons, as the command line's JSON Lines give them.
const shownScores = () => page.$$eval('#strings tbody tr', (rows) =>
    rows.map((row) => JSON.stringify([Number(row.cells[3].textContent),
                                      row.cells[3].title ? row.cells[3].title.split('\n') : []])));
const cliScores = (args, input) => cli(['--strings', '--json', ...args], input).toString().split('\n').slice(1, -1)
    .map((line) => JSON.parse(line)).map((row) => JSON.stringify([row.score, row.reasons]));

// Saves the listing with the page's button and gives what was saved.
async function downloaded(name) {
  const target = await downloadedFile(name);
  return target === null ? null : readFileSync(target);
}

// The file the download button saves, once it is complete: null if none comes.
async function downloadedFile(name) {
  const target = join(downloads, name);
  await page.click('#download');
  const start = Date.now();
  while (!existsSync(target) || readdirSync(downloads).some((f) => f.endsWith('.crdownload'))) {
    if (Date.now() - start > 600000) return null;
    await new Promise((done) => setTimeout(done, 100));
  }
  return target;
}

// A file's SHA-256, read a piece at a time: a listing may be larger than a buffer can be.
function digestOf(path) {
  const hash = createHash('sha256');
  const piece = Buffer.alloc(1 << 22);
  const fd = openSync(path, 'r');
  for (let count; (count = readSync(fd, piece, 0, piece.length, null)) > 0;) {
    hash.update(piece.subarray(0, count));
  }
  closeSync(fd);
  return hash.digest('hex');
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
  check((await shownListing()) === inLines(cli(['--stdout'], example).toString()),
        'the example: the listing is the command line\'s');
  check((await shownStrings()) === cli(['--strings'], example).toString(),
        'the example: the strings are the command line\'s');
  check((await shownScores()).join('\n') === cliScores([], example).join('\n'),
        'the example: each string\'s score and reasons are the command line\'s');
  // A string clicked is marked in the listing, from its count to its last character, at the
  // offset the gutter gives.
  let chosen = await chooseRow('#strings tbody tr');
  check(chosen.marked.join('|') === '0x05, 0x00|0x68, 0x65, 0x6c, 0x6c, 0x6f' && markedOffset(chosen) === 2,
        'the example: a string clicked is marked in the listing: ' + JSON.stringify(chosen));
  // By keyboard: the next row, and Enter.
  await setMin(1);
  chosen = await chooseRow(null, async () => {
    await page.focus('#strings tbody tr[tabindex="0"]');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
  });
  check(markedOffset(chosen) === 9 && chosen.marked[0].startsWith('0x03, 0x00'),
        'the example: a row chosen by keyboard marks its string: ' + JSON.stringify(chosen));
  await setMin(4);
  // Filtered to the rows that hold what is typed.
  await page.$eval('#filter', (box) => {
    box.value = 'HELL';
    box.dispatchEvent(new Event('input'));
  });
  await page.waitForFunction(() => document.querySelectorAll('#strings tbody tr').length === 1);
  await page.$eval('#filter', (box) => {
    box.value = 'nothing like it';
    box.dispatchEvent(new Event('input'));
  });
  await page.waitForFunction(() => document.querySelectorAll('#strings tbody tr').length === 0);
  check(true, 'the filter narrows the table');
  await page.$eval('#filter', (box) => {
    box.value = '';
    box.dispatchEvent(new Event('input'));
  });

  // An error after a success leaves nothing of the earlier input on the page.
  status = await paste('41 42\u0000 43');
  const left = await page.evaluate(() => document.querySelectorAll('#listing .line').length +
                                         document.querySelectorAll('#strings tbody tr').length);
  check(status.startsWith('This is not a text hex dump') && left === 0,
        'an error after a success: ' + status + ', ' + left + ' lines and rows left');

  // The shapes: a class file's names behind 2-byte big-endian counts, as --shape gives them.
  const level = join(webDir, '../../examples/Level.class');
  status = await choose(level);
  check(status.startsWith('Done') && status.includes('binary'), 'a class file: ' + status);
  status = await setBox('#shape', 'u16be:utf8');
  check((await shownStrings()) ===
            cli(['--strings', '--shape=u16be:utf8', level]).toString(),
        'a class file: the shape chosen gives the command line\'s --shape=u16be:utf8');
  check((await shownScores()).join('\n') === cliScores(['--shape=u16be:utf8', level]).join('\n'),
        'a class file: the scores are the command line\'s');
  // A format's name, which the box suggests, stands for its shapes as on the command line.
  const suggested = await page.$$eval('#shapes option', (options) => options.map((o) => o.value));
  check(suggested.includes('java') && suggested.includes('pyc') && suggested.includes('u16be:utf8'),
        'the shapes box suggests the formats and the shapes: ' + suggested.slice(0, 5));
  // auto finds the shapes, as the command line does, and says which and why.
  status = await setBox('#shape', 'auto');
  const autoRun = spawnSync(tool, ['--strings', '--shape=auto', level]);
  const why = autoRun.stderr.toString().replace(/^hexnote: [^:]*: --shape=auto: /, '').trim();
  check((await shownStrings()) === autoRun.stdout.toString() && why.startsWith('java (u16be:utf8), for ') &&
            status.endsWith(' Shapes found: ' + why + '.'),
        'a class file: auto gives the command line\'s --shape=auto: ' + status);
  status = await setBox('#shape', 'pickle,java');
  check((await shownStrings()) ===
            cli(['--strings', '--shape=pickle,java', level]).toString(),
        'a class file: a format\'s name gives the command line\'s --shape=pickle,java');
  status = await setBox('#shape', 'u24:ascii');
  check(status === 'Unknown shape (no shape is named \'u24:ascii\').', 'a shape that is none: ' + status);
  await page.$eval('#shape', (box) => {
    box.value = '';
  });

  // Random dumps, pasted, with the shortest string listed changed too.
  for (let seed = 1; seed <= 6; ++seed) {
    const dump = randomDump(seed, 200 + seed * 700);
    status = await paste(dump);
    check(status.startsWith('Done'), `random dump ${seed}: ${status}`);
    check((await shownListing()) === inLines(cli(['--stdout'], dump).toString()),
          `random dump ${seed}: the listing is the command line's`);
    const min = seed % 3 === 0 ? 1 : 4;
    if (min !== 4) status = await setMin(min);
    check((await shownStrings()) === cli([`--strings=${min}`], dump).toString(),
          `random dump ${seed}: the strings are the command line's --strings=${min}`);
    if (min !== 4) await setMin(4);
  }

  // Never stale: in rounds of paste a large dump, change the shortest string listed, paste a small
  // one, with seeded pauses between (any moment may come), every "Done" the status says is for the
  // dump in the box and the setting in its field, with that dump's strings in the table.
  await page.evaluate(() => {
    window.hexnoteDone = [];
    const said = document.querySelector('#status');
    new MutationObserver(() => {
      if (!said.textContent.startsWith('Done')) return;
      window.hexnoteDone.push({
        text: said.textContent,
        box: document.querySelector('#dump').value,
        min: document.querySelector('#min').value,
        rows: Array.from(document.querySelectorAll('#strings tbody tr'),
                         (row) => Array.from(row.cells, (cell) => cell.textContent)
                             .filter((_, k) => k !== 3).join('\t') + '\n')
                  .join(''),
      });
    }).observe(said, {childList: true, characterData: true, subtree: true});
  });
  let pause = 7;
  const nextPause = () => (pause = (pause * 1103515245 + 12345) % 2147483648) % 250;
  // A dump's bytes, as its listing shows them: one "0x" each before any annotation.
  const bytesOf = (text) => cli(['--stdout'], text).toString().split('\n')
      .reduce((sum, line) => sum + (line.split('  # ')[0].match(/0x/g) || []).length, 0);
  const setNow = (id, value) => page.$eval(id, (box, v) => {
    box.value = v;
    box.dispatchEvent(new Event('input'));
  }, value);
  for (let round = 1; round <= 25; ++round) {
    const large = randomDump(round, 160000);
    const small = randomDump(1000 + round, 300 + round);
    await setNow('#dump', large);
    await new Promise((done) => setTimeout(done, nextPause()));
    await setNow('#min', String(1 + round % 3));
    await new Promise((done) => setTimeout(done, nextPause()));
    await markStatus();
    await setNow('#dump', small);
    await page.waitForFunction(() => {
      const said = document.querySelector('#status').textContent;
      return said.startsWith('Done') && window.hexnoteDone.length > 0 &&
             window.hexnoteDone[window.hexnoteDone.length - 1].box === document.querySelector('#dump').value;
    }, {timeout: 60000});
  }
  const dones = await page.evaluate(() => window.hexnoteDone);
  const stale = dones.filter((done) =>
      !done.text.startsWith(`Done: ${bytesOf(done.box).toLocaleString('en-US')} bytes`) ||
      done.rows !== cli([`--strings=${done.min}`], done.box).toString());
  check(dones.length >= 25 && stale.length === 0,
        `never stale: ${stale.length} of ${dones.length} "Done" for another input or setting: ` +
            JSON.stringify(stale.slice(0, 2).map((done) => ({text: done.text, min: done.min}))));
  await setMin(4);

  // Bad input: a NUL in pasted text is refused with a message, not a blank page.
  status = await paste('41 42\u0000 43');
  check(status.startsWith('This is not a text hex dump'), 'a NUL pasted: ' + status);
  // Nothing found: the status says how the text was read, what was searched and what to try.
  status = await paste('00 01 02 03 04\n');
  check(status === 'Done: 5 bytes, 0 strings (read as loose hex pairs). No string of 4 ' +
                   'characters or more in the shapes narrow,wide: try a shorter length, or other ' +
                   'shapes (auto, to find them; a format\'s name such as java; all; or one the ' +
                   'shapes box lists).',
        'nothing found: ' + status);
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
  check(status.startsWith('Done') && status.includes('(read as a dump of xxd).') &&
            (await shownStrings()) === cli(['--strings=4'], Buffer.from(noted)).toString(),
        'a tool\'s dump with a note: ' + status);

  // A real program, chosen: read as its bytes, as `xxd -p` would dump them; its last string, far
  // past the first part of the listing, comes into view marked when chosen, at its offset.
  const binary = ['/usr/bin/python3', '/usr/bin/perl', '/usr/bin/bash']
                     .map((path) => realpathSync(path)).find((path) => statSync(path).size >= 490e3);
  status = await choose(binary);
  check(status.startsWith('Done') && status.includes('binary'), 'a program: ' + status);
  const binaryListing = cli(['--stdout'], execFileSync('xxd', ['-p', binary], {maxBuffer: 1 << 30}));
  check(binaryListing.toString('latin1').startsWith(await shownListing()),
        'a program: the listing shown is that of its xxd -p dump');
  const saved = await downloaded(basename(binary) + '.listing');
  check(saved !== null && Buffer.compare(saved, binaryListing) === 0,
        'a program: the download is the listing');
  const lastRow = await page.$eval('#strings tbody tr:last-child', (row) => row.cells[0].textContent);
  chosen = await chooseRow('#strings tbody tr:last-child');
  check(markedOffset(chosen) === parseInt(lastRow, 16) && chosen.visible,
        `a program: its last string comes into view marked at ${lastRow}: ` + JSON.stringify(chosen));

  // A 3 MB binary with no string: one run of bytes, its listing one line of 18 million characters
  // past its 89th byte. The view shows it as lines of 16 bytes at most, scrolls, and scrolled to
  // its end shows its last byte, at the offset the gutter gives.
  const noStrings = Buffer.alloc(3e6);
  let noise = 11;
  for (let k = 1; k < noStrings.length; ++k) {
    noise = (noise * 1103515245 + 12345) % 2147483648;
    noStrings[k] = 0x80 | (noise >> 16) & 0x7f;  // never printable: no string anywhere
  }
  writeFileSync(join(workDir, 'run.bin'), noStrings);
  status = await choose(join(workDir, 'run.bin'));
  check(status.startsWith('Done: 3,000,000 bytes, 0 strings'), 'a 3 MB run: ' + status);
  const viewLines = () => page.evaluate(() => Array.from(document.querySelectorAll('#listing .line'),
      (line) => ({
        at: parseInt(line.querySelector('.at').textContent, 16),
        bytes: (line.querySelector('.pairs').textContent.match(/0x/g) || []).length,
      })));
  let lines = await viewLines();
  const scrolls = await page.$eval('#listing', (view) => view.scrollHeight > view.clientHeight);
  let reachedEnd = false;
  let narrowLines = lines.every((line) => line.bytes <= 16);
  for (let step = 0; step < 400 && !reachedEnd; ++step) {
    const before = lines[lines.length - 1].at;
    await page.$eval('#listing', (view) => {
      view.scrollTop = view.scrollHeight;
      view.dispatchEvent(new Event('scroll'));
    });
    await page.waitForFunction((at) => {
      const all = document.querySelectorAll('#listing .line .at');
      return parseInt(all[all.length - 1].textContent, 16) !== at ||
             /^Part ([0-9,]+) of \1 /.test(document.querySelector('#listing-note').textContent);
    }, {timeout: 30000}, before);
    lines = await viewLines();
    const last = lines[lines.length - 1];
    reachedEnd = last.at + last.bytes === 3e6;
    narrowLines = narrowLines && lines.every((line) => line.bytes <= 16);
  }
  check(scrolls && reachedEnd && narrowLines,
        'a 3 MB run: the view, 16 bytes a line at most, scrolls to its last byte: ' +
            JSON.stringify({scrolls, narrowLines, last: lines.slice(-2)}));
  // An offset typed in: the byte there comes into view, marked, at that offset; one past the end
  // is refused, saying where the bytes are.
  for (const typed of ['0x2dc6bf', '1500000', '0x0']) {
    const at = typed.startsWith('0x') ? parseInt(typed, 16) : Number(typed);
    chosen = await chooseRow(null, async () => {
      await page.$eval('#goto', (box, value) => {
        box.value = value;
      }, typed);
      await page.focus('#goto');
      await page.keyboard.press('Enter');
    });
    check(markedOffset(chosen) === at && chosen.marked.length === 1 &&
              chosen.marked[0] === '0x' + noStrings[at].toString(16).padStart(2, '0') && chosen.visible,
          `offset ${typed} typed in: its byte marked in view: ` + JSON.stringify(chosen));
  }
  await page.$eval('#goto', (box) => {
    box.value = '3000000';
  });
  await page.focus('#goto');
  await page.keyboard.press('Enter');
  status = await page.$eval('#status', (said) => said.textContent);
  check(status === 'No byte is at 3000000: the dump\'s bytes are at 0x00000000 to 0x002dc6bf.',
        'an offset past the end: ' + status);

  // At 390 pixels wide nothing overflows sideways, and the table shows its five columns.
  await page.setViewport({width: 390, height: 844});
  const narrow = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth,
    width: window.innerWidth,
    headers: Array.from(document.querySelectorAll('#strings th'), (th) => {
      const box = th.getBoundingClientRect();
      return box.width > 0 && box.left >= 0 && box.right <= window.innerWidth;
    }),
  }));
  check(narrow.scroll <= narrow.width && narrow.headers.length === 5 && narrow.headers.every(Boolean),
        'at 390 pixels: ' + JSON.stringify(narrow));
  await page.setViewport({width: 1280, height: 900});

  // A large dump: the page answers while it works, shows progress, and saves the whole listing.
  // (HEXNOTE_PAGE_MB sets its size: 100 MB by default, 1000 for a gigabyte.)
  const large = join(workDir, 'large.txt');
  const largeFd = openSync(large, 'w');
  let size = 0;
  for (let seed = 1; size < Number(process.env.HEXNOTE_PAGE_MB || 100) * 1e6; ++seed) {
    const piece = randomDump(seed, 40000) + '\n';
    writeSync(largeFd, piece);
    size += piece.length;
  }
  // A string near its end, to be found with the filter and chosen.
  const needle = Buffer.from('needle near the end');
  writeSync(largeFd, Buffer.concat([Buffer.from([needle.length, 0]), needle]).toString('hex'));
  closeSync(largeFd);
  const largeListing = join(workDir, 'large.listing');
  const listingFd = openSync(largeListing, 'w');
  execFileSync(tool, ['--stdout', large], {stdio: ['ignore', listingFd, 'inherit']});
  closeSync(listingFd);
  await markStatus();
  const started = Date.now();
  await (await page.$('#file')).uploadFile(large);
  let slowest = 0;
  let slowestAt = '';
  const answers = [];
  let progressSeen = false;
  let firstShown = 0;  // seconds from choosing the file to the first lines of its listing in view
  for (;;) {
    const asked = Date.now();
    const text = await page.$eval('#status', (s) => s.textContent);
    answers.push(Date.now() - asked);
    if (!firstShown && await page.$('#listing .line')) firstShown = (Date.now() - started) / 1000;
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
  check((await page.$eval('#listing-note', (n) => n.textContent)).startsWith('Part 1 of'),
        'a large dump: the listing says which part of it is in view');
  await page.$eval('#filter', (box) => {
    box.value = 'needle near';
    box.dispatchEvent(new Event('input'));
  });
  await page.waitForFunction(() => document.querySelectorAll('#strings tbody tr').length === 1);
  const needleAt = parseInt(execFileSync('bash', ['-c', '"$0" --strings "$1" | grep "needle near the end$"',
                                                  tool, large]).toString(), 16);
  const choosing = Date.now();
  chosen = await chooseRow('#strings tbody tr');
  const chooseSeconds = (Date.now() - choosing) / 1000;
  check(markedOffset(chosen) === needleAt && chosen.visible,
        'a large dump: a string near its end comes into view marked: ' + JSON.stringify(chosen));
  await page.$eval('#filter', (box) => {
    box.value = '';
    box.dispatchEvent(new Event('input'));
  });
  const largeSaved = await downloadedFile('large.txt.listing');
  check(largeSaved !== null && digestOf(largeSaved) === digestOf(largeListing),
        'a large dump: the download is the command line\'s listing');
  const memory = await page.evaluate(() => window.hexnoteMemory || 0);
  const passes2 = await page.evaluate(() => window.hexnoteSeconds || []);
  console.log(`large dump: ${(size / 1e6).toFixed(1)} MB of text, listing and strings in ` +
              `${seconds.toFixed(1)} s (${(size / 1e6 / seconds).toFixed(1)} MB/s; its first lines ` +
              `shown in ${firstShown.toFixed(1)} s, the listing made in ` +
              `${(passes2[0] || 0).toFixed(1)} s), the page answering in ` +
              `${median} ms (median), within ${slowest} ms, a string near the end chosen and ` +
              `marked in ${chooseSeconds.toFixed(2)} s` +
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
