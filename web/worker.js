// The page's worker: runs the engine (hexnote.js, hexnote.wasm) on the input the page sends,
// reading a file a piece at a time. The listing is made once and kept in a file of the origin's
// private file system, in parts with how many bytes each shows: the page asks for the part that
// holds any byte, and the download is the file. The strings come as the report's text.
'use strict';

importScripts('hexnote.js');

// The listing is kept in parts of about this much text, each ending with a line, or, inside a line
// longer than that (a long run of bytes has no line end after its 89th byte), after a byte.
const kPart = 256 << 10;
// The most bytes a line of the view shows: a longer line of the listing is shown as lines of this
// many, each after its first byte's offset, so that no line is too long to paint or to read.
const kViewBytes = 16;

// An input as text read at any offset: a pasted text, or a file. copy(offset, count, target, at)
// puts up to `count` characters from `offset` into the array `target` at `at`, and says how many
// (0 at the end).
function pastedText(text) {
  const bytes = new TextEncoder().encode(text);
  return {
    size: bytes.length,
    copy(offset, count, target, at) {
      const piece = bytes.subarray(offset, offset + count);
      target.set(piece, at);
      return piece.length;
    },
  };
}

// A file read in large pieces: each read of a slice costs about as much whatever its size, and the
// engine reads at two or three places at once (the text, the count of its bytes, a look ahead). A
// few pieces are kept, the least recently used dropped. They are read as strings of one byte a
// character: an ArrayBuffer from a read is memory the garbage collector does not see growing, and
// reading a large file left gigabytes of them to collect; strings it sees, and collects in time.
const kPiece = 4 << 20;
const kPiecesKept = 4;

function filePieces(file) {
  const reader = new FileReaderSync();
  const kept = new Map();
  return (index) => {
    let piece = kept.get(index);
    if (piece !== undefined) {
      kept.delete(index);
    } else {
      const text = reader.readAsBinaryString(file.slice(index * kPiece, (index + 1) * kPiece));
      // A piece of ASCII alone, as nearly every dump is, is copied by the encoder in one go.
      piece = {text, ascii: !/[^\x00-\x7f]/.test(text)};
      if (kept.size >= kPiecesKept) kept.delete(kept.keys().next().value);
    }
    kept.set(index, piece);
    return piece;
  };
}

const encoder = new TextEncoder();

function textFile(file) {
  const piece = filePieces(file);
  return {
    size: file.size,
    // Up to `count` bytes of the file from `offset`, within one piece.
    copy(offset, count, target, at) {
      const index = Math.floor(offset / kPiece);
      const from = offset - index * kPiece;
      const {text, ascii} = piece(index);
      const n = Math.max(0, Math.min(count, text.length - from));
      if (ascii) {
        encoder.encodeInto(text.substring(from, from + n), target.subarray(at, at + n));
      } else {
        for (let k = 0; k < n; ++k) target[at + k] = text.charCodeAt(from + k);
      }
      return n;
    },
  };
}

const engineReady = createHexnote({
  readText(offset, buffer, size) {
    try {
      return current.input.copy(offset, size, this.HEAPU8, buffer);
    } catch (error) {
      current.readError = String(error);
      return -1;
    }
  },
  takeOutput(data, size) {
    current.take(this.HEAPU8.subarray(data, data + size));
    return 1;
  },
  progress(done, total) {
    const now = Date.now();
    if (now - current.reported < 100) return;
    current.reported = now;
    postMessage({id: current.id, type: 'progress', pass: current.pass, done, total});
  },
});

let current = null;

// The name the engine gives the outcome of a call ("ReadError"); 'Shape' for a name that is no
// shape's.
function outcomeName(engine, code) {
  return code === -1 ? 'Shape' : engine.UTF8ToString(engine._hexnoteOutcomeName(code));
}

// What a failure's message adds: the engine's words for a layout (the line and what was expected
// there) and for a shape (the name that is none); for a read, the browser's reason.
function failureDetail(engine) {
  return engine.UTF8ToString(engine._hexnoteFailure()) || current.readError;
}

function fail(engine, id, reason) {
  postMessage({id, type: 'failed', reason, detail: failureDetail(engine)});
}

// Calls `use` with a copy of `bytes` in the engine's memory, and gives what it gives.
function inEngine(engine, bytes, use) {
  const at = engine._malloc(Math.max(1, bytes.length));
  if (!at) throw new RangeError('out of memory');
  try {
    engine.HEAPU8.set(bytes, at);
    return use(at);
  } finally {
    engine._free(at);
  }
}

// How many bytes each line of a part of the listing shows, as the engine reads its lines.
function lineBytes(engine, bytes) {
  let lines = 1;
  for (const c of bytes) lines += c === 10 ? 1 : 0;
  return inEngine(engine, bytes, (text) => {
    const counts = engine._malloc(4 * lines);
    if (!counts) throw new RangeError('out of memory');
    try {
      const n = engine._hexnoteLineBytes(text, bytes.length, counts, lines);
      if (n < 0) throw new RangeError('out of memory');
      return Array.from(engine.HEAP32.subarray(counts >> 2, (counts >> 2) + Math.min(n, lines)));
    } finally {
      engine._free(counts);
    }
  });
}

// The [first, end) characters of each byte of a line.
function pairSpans(engine, line) {
  const bytes = encoder.encode(line);
  return inEngine(engine, bytes, (text) => {
    const spans = engine._malloc(8 * Math.max(1, bytes.length));
    if (!spans) throw new RangeError('out of memory');
    try {
      const n = engine._hexnotePairSpans(text, bytes.length, spans, bytes.length);
      if (n < 0) throw new RangeError('out of memory');
      return Array.from(engine.HEAP32.subarray(spans >> 2, (spans >> 2) + 2 * n));
    } finally {
      engine._free(spans);
    }
  });
}

function withString(engine, text, use) {
  const size = engine.lengthBytesUTF8(text) + 1;
  const at = engine._malloc(size);
  if (!at) throw new RangeError('out of memory');
  try {
    engine.stringToUTF8(text, at, size);
    return use(at);
  } finally {
    engine._free(at);
  }
}

// Where the listing of the input numbered `id` is kept: a file of the origin's private file system,
// written as it comes, so that a listing of any size waits on disk rather than in memory; null
// where the browser has none (the parts are then Blobs in memory). The files of earlier inputs are
// removed.
async function listingFile(id) {
  let root;
  let handle;
  let access;
  try {
    root = await navigator.storage.getDirectory();
    const name = 'listing-' + id;
    const earlier = [];
    for await (const entry of root.keys()) {
      if (entry.startsWith('listing-') && entry !== name) earlier.push(entry);
    }
    for (const entry of earlier) await root.removeEntry(entry).catch(() => {});
    handle = await root.getFileHandle(name, {create: true});
    access = await handle.createSyncAccessHandle();
    access.truncate(0);
  } catch (error) {
    return null;
  }
  let size = 0;
  return {
    // Appends `bytes`: where they start.
    put(bytes) {
      const start = size;
      for (let at = 0; at < bytes.length;) at += access.write(bytes.subarray(at), {at: start + at});
      size += bytes.length;
      return start;
    },
    // The listing is complete: each part becomes a slice of the file.
    async finish(parts) {
      access.flush();
      access.close();
      const file = await handle.getFile();
      for (const part of parts) part.blob = file.slice(part.textStart, part.textStart + part.textLength);
    },
    // The listing failed: the file is left for the next input to remove.
    close() {
      try {
        access.close();
      } catch (error) {
        // closed already
      }
    },
  };
}

// Keeps the listing as it comes, in parts that end with a line: a part is taken when it reaches
// kPart characters, and the rest at the end. In `file` when there is one (see listingFile); the
// first part is also kept in memory, to be shown while the rest is made.
function listingKeeper(engine, file) {
  const parts = [];
  let pending = [];
  let pendingSize = 0;
  let bytesSoFar = 0;
  const keep = (bytes) => {
    const counts = lineBytes(engine, bytes);
    const shown = counts.reduce((sum, n) => sum + n, 0);
    const part = {byteStart: bytesSoFar, bytes: shown, lines: counts.length};
    if (file) {
      part.textStart = file.put(bytes);
      part.textLength = bytes.length;
    }
    if (!file || parts.length === 0) part.blob = new Blob([bytes]);
    parts.push(part);
    bytesSoFar += shown;
  };
  const joined = () => {
    const all = new Uint8Array(pendingSize);
    let at = 0;
    for (const piece of pending) {
      all.set(piece, at);
      at += piece.length;
    }
    return all;
  };
  return {
    parts,
    take(block) {
      pending.push(block.slice());
      pendingSize += block.length;
      if (pendingSize < kPart) return;
      const all = joined();
      let from = 0;
      while (all.length - from >= kPart) {
        const cut = cutIn(all, from, from + kPart);
        if (cut <= from) break;  // one annotation longer than a part: it waits for its line end
        keep(all.subarray(from, cut));
        from = cut;
      }
      pending = [all.slice(from)];
      pendingSize = all.length - from;
    },
    finish() {
      if (pendingSize > 0 || parts.length === 0) keep(joined());
      pending = [];
      pendingSize = 0;
    },
  };
}

// Where to end a part of the listing that starts at `from` in `all`, at most at `limit`: after its
// last line, unless that leaves it under half a part (a long run of bytes is one line); then
// after the last whole byte ("0xNN, ") of the line it ends in, before any annotation; 0 for
// nowhere.
function cutIn(all, from, limit) {
  const lastLine = all.lastIndexOf(10, limit - 1);
  if (lastLine >= from + (kPart >> 1)) return lastLine + 1;
  const lineStart = Math.max(from, lastLine + 1);
  let bound = all.indexOf(0x23, lineStart);  // '#': bytes never hold one
  if (bound < 0 || bound > limit) bound = limit;
  for (let k = bound - 2; k >= lineStart; --k) {
    if (all[k] === 0x2c && all[k + 1] === 0x20) return k + 2;  // ", "
  }
  return lastLine >= from ? lastLine + 1 : 0;
}

// The lines of a part of the listing, each with the offset of its first byte (as the dump counts
// them), and the characters of the bytes [from, to) marked where they fall in it.
function partView(engine, index, from, to) {
  const part = current.parts[index];
  const text = new FileReaderSync().readAsText(part.blob);
  const lines = text.split('\n');
  if (index + 1 < current.parts.length || lines[lines.length - 1] === '') {
    if (lines.length > part.lines) lines.pop();  // after the part's last line feed
  }
  const counts = lineBytes(engine, encoder.encode(text));
  const wrapped = wrap(engine, lines, counts);
  let offset = part.byteStart;
  const shown = wrapped.lines.map((line, k) => {
    const view = {offset: offset + current.firstOffset, text: line};
    if (wrapped.wraps[k]) view.wraps = true;
    const count = wrapped.counts[k] || 0;
    if (from < offset + count && to > offset) {
      const spans = pairSpans(engine, line);
      const first = Math.max(from, offset) - offset;
      const last = Math.min(to, offset + count) - offset - 1;
      // The first byte's "0x" is marked with it.
      const start = spans[2 * first];
      view.mark = [line.slice(start - 2, start) === '0x' ? start - 2 : start, spans[2 * last + 1]];
    }
    offset += count;
    return view;
  });
  // A part cut inside a line: its last line goes on in the next part.
  if (index + 1 < current.parts.length && !text.endsWith('\n') && shown.length > 0) {
    shown[shown.length - 1].wraps = true;
  }
  return {part: index, parts: current.parts.length, lines: shown};
}

// The lines of the view for the listing's `lines`, which show `counts` bytes: a line of more than
// kViewBytes bytes becomes lines of kViewBytes; how many bytes each shows, and whether the
// listing's line goes on in the next (the view's line wraps).
function wrap(engine, lines, counts) {
  const out = {lines: [], counts: [], wraps: []};
  lines.forEach((line, k) => {
    const count = counts[k] || 0;
    if (count <= kViewBytes) {
      out.lines.push(line);
      out.counts.push(count);
      out.wraps.push(false);
      return;
    }
    const spans = pairSpans(engine, line);
    // A piece starts at its first byte's "0x", or at the start of the line for the first.
    const startOf = (b) => (b === 0 ? 0 : spans[2 * b] - (line.slice(spans[2 * b] - 2, spans[2 * b]) === '0x' ? 2 : 0));
    for (let b = 0; b < count; b += kViewBytes) {
      const end = b + kViewBytes < count ? startOf(b + kViewBytes) : line.length;
      out.lines.push(line.slice(startOf(b), end));
      out.counts.push(Math.min(kViewBytes, count - b));
      out.wraps.push(b + kViewBytes < count);
    }
  });
  return out;
}

// The part that holds byte `offset` of the dump.
function partOf(offset) {
  const parts = current.parts;
  let low = 0;
  let high = parts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (parts[middle].byteStart <= offset) low = middle; else high = middle - 1;
  }
  return low;
}

function runPass(engine, pass, take) {
  current.pass = pass;
  current.take = take;
  current.reported = 0;
  if (pass !== 'strings') return outcomeName(engine, engine._hexnoteListing(current.dump));
  return outcomeName(engine, withString(engine, current.shape,
                                (shape) => engine._hexnoteStrings(current.dump, current.min, shape)));
}

// The report of the strings of the current input, as the page asked for them.
function reportStrings(engine, id) {
  let report = '';
  const decoder = new TextDecoder();
  const startedAt = performance.now();
  const reported = runPass(engine, 'strings', (block) => {
    report += decoder.decode(block, {stream: true});
  });
  if (reported !== 'Done') {
    fail(engine, id, reported);
    return;
  }
  report += decoder.decode();
  postMessage({
    id,
    type: 'strings',
    asked: current.asked,
    report,
    firstOffset: current.firstOffset,
    bytes: engine._hexnoteBytes(current.dump),
    binary: current.binary,
    layout: current.layout,
    min: current.min,
    shape: current.shape,
    choice: engine.UTF8ToString(engine._hexnoteChoice(current.dump)),
    memory: engine.HEAPU8.length,
    seconds: (performance.now() - startedAt) / 1000,
  });
}

// Runs the engine on a new input: its listing, kept, with the first part shown, then its strings.
async function annotate(engine, request) {
  if (current && current.dump) engine._hexnoteClose(current.dump);
  current = {id: request.id, asked: request.asked, min: request.min, shape: request.shape || '',
             readError: null, dump: 0, parts: []};
  current.input = request.file ? textFile(request.file) : pastedText(request.text);
  current.dump = engine._hexnoteOpen(current.input.size, request.file ? 1 : 0);
  if (!current.dump) {
    postMessage({id: request.id, type: 'failed', reason: 'NoMemory'});
    return;
  }
  const opened = outcomeName(engine, engine._hexnoteOpened(current.dump));
  if (opened !== 'Done') {
    fail(engine, request.id, opened);
    return;
  }
  current.binary = engine._hexnoteBinary(current.dump) === 1;
  current.firstOffset = engine._hexnoteFirstOffset(current.dump);
  current.layout = engine.UTF8ToString(engine._hexnoteLayout(current.dump));
  const startedAt = performance.now();
  const file = await listingFile(request.id);
  const keeper = listingKeeper(engine, file);
  current.parts = keeper.parts;
  // The first part is shown as soon as it is kept, so that a large dump shows its start at once.
  let firstShown = false;
  let listed;
  try {
    listed = runPass(engine, 'listing', (block) => {
      keeper.take(block);
      if (!firstShown && keeper.parts.length > 0) {
        firstShown = true;
        postMessage({id: request.id, type: 'first', view: partView(engine, 0, -1, -1)});
      }
    });
    if (listed === 'Done') keeper.finish();
  } finally {
    if (file && listed !== 'Done') file.close();
  }
  if (listed !== 'Done') {
    fail(engine, request.id, listed);
    return;
  }
  if (file) await file.finish(current.parts);
  postMessage({id: request.id, type: 'listed', parts: current.parts.length,
               view: firstShown ? undefined : partView(engine, 0, -1, -1),
               seconds: (performance.now() - startedAt) / 1000});
  reportStrings(engine, request.id);
}

// The part of the listing the page asks for: by its number, or the one that holds a string, the
// string's bytes marked.
function view(engine, request) {
  if (!current || current.id !== request.id || current.parts.length === 0) return;
  if (request.part !== undefined) {
    postMessage({id: request.id, type: 'view', view: partView(engine, request.part, -1, -1)});
    return;
  }
  const from = request.offset - current.firstOffset;
  // A string's bytes, or the one byte at an offset typed in.
  const length = request.shape === '' ? 1 : withString(engine, request.shape,
                            (shape) => engine._hexnoteStringBytes(shape, request.count));
  const to = from + Math.max(1, length);
  const shown = partView(engine, partOf(from), from, to);
  shown.chosen = request.offset;
  postMessage({id: request.id, type: 'view', view: shown});
}

// One message at a time, in order: a run waits for the file it keeps its listing in.
let handled = Promise.resolve();
onmessage = (event) => {
  handled = handled.then(() => handle(event.data));
};

async function handle(request) {
  let engine;
  try {
    engine = await engineReady;
  } catch (error) {
    postMessage({id: request.id, type: 'failed', reason: 'start', detail: String(error)});
    return;
  }
  try {
    switch (request.type) {
      case 'run':
        await annotate(engine, request);
        break;
      case 'strings':
        if (!current || current.id !== request.id) return;
        current.asked = request.asked;
        current.min = request.min;
        current.shape = request.shape || '';
        reportStrings(engine, request.id);
        break;
      case 'view':
        view(engine, request);
        break;
      case 'download':
        if (current && current.id === request.id) {
          postMessage({id: request.id, type: 'download',
                       listing: new Blob(current.parts.map((part) => part.blob),
                                         {type: 'text/plain'})});
        }
        break;
      case 'shapes':
        postMessage({type: 'shapes', names: engine.UTF8ToString(engine._hexnoteShapeNames()),
                     presets: engine.UTF8ToString(engine._hexnotePresetNames())});
        break;
    }
  } catch (error) {
    // The browser's allocations failing (a RangeError) are running out of memory; anything else
    // is a read that failed.
    const memory = error instanceof RangeError || error.name === 'QuotaExceededError';
    postMessage({id: request.id, type: 'failed', reason: memory ? 'NoMemory' : 'ReadError',
                 detail: String(error)});
  }
}
