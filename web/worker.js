// The page's worker: runs the engine (hexnote.js, hexnote.wasm) on the input the page sends, reading
// a file a piece at a time, and sends back progress, the beginning of the listing and the strings;
// asked for the download, it makes the whole listing again, as a Blob.
'use strict';

importScripts('hexnote.js');

// How much of the listing the page shows; the download has all of it.
const kShownListing = 256 << 10;
// The first characters of a file that tell binary data (a NUL among them) from text.
const kSniffSize = 64 << 10;
// Bytes per line of `xxd -p`, whose text a binary file is read as.
const kXxdBytes = 30;
const kXxdLine = 2 * kXxdBytes + 1;
const kHex = '0123456789abcdef';

// An input as text read at any offset: a pasted text, a text file, or a binary file as `xxd -p`
// shows it. copy(offset, count, target, at) puts up to `count` characters from `offset` into the
// array `target` at `at`, and says how many (0 at the end).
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

// Copies up to `count` bytes of the file from `offset`, within one piece, into `target` at `at`.
function fileCopier(file) {
  const piece = filePieces(file);
  return (offset, count, target, at) => {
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
  };
}

// All `count` bytes from `offset`, or those up to the end of the file.
function fileRange(file) {
  const copy = fileCopier(file);
  return (offset, count) => {
    const out = new Uint8Array(Math.max(0, Math.min(file.size, offset + count) - offset));
    for (let at = 0; at < out.length;) at += copy(offset + at, out.length - at, out, at);
    return out;
  };
}

function textFile(file) {
  return {size: file.size, copy: fileCopier(file)};
}

function xxdText(file) {
  const readBytes = fileRange(file);
  const whole = Math.floor(file.size / kXxdBytes);
  const rest = file.size % kXxdBytes;
  const size = whole * kXxdLine + (rest > 0 ? 2 * rest + 1 : 0);
  const copy = (offset, count, target, at) => {
    const end = Math.min(size, offset + count, offset + kPiece);
    if (offset >= end) return 0;
    const firstLine = Math.floor(offset / kXxdLine);
    const lastLine = Math.floor((end - 1) / kXxdLine);
    const bytes = readBytes(firstLine * kXxdBytes, (lastLine - firstLine + 1) * kXxdBytes);
    for (let c = offset; c < end; ++c) {
      const line = Math.floor(c / kXxdLine);
      const column = c - line * kXxdLine;
      const lineBytes = line < whole ? kXxdBytes : rest;
      let character;
      if (column === 2 * lineBytes) {
        character = 10;
      } else {
        const value = bytes[(line - firstLine) * kXxdBytes + (column >> 1)];
        character = kHex.charCodeAt(column & 1 ? value & 15 : value >> 4);
      }
      target[at + c - offset] = character;
    }
    return end - offset;
  };
  return {size, copy};
}

// Whether a file is binary data: a NUL among its first characters.
function isBinary(file) {
  return fileRange(file)(0, kSniffSize).includes(0);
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

// The engine's outcomes, in the order of its Outcome.
const kOutcomes = ['Done', 'CannotOpen', 'ReadError', 'WriteError', 'OutputError', 'SpoolError',
                   'NoMemory', 'Changed', 'Differs', 'NotText', 'LayoutError'];

function outcomeName(code) {
  return kOutcomes[code] || 'ReadError';
}

// What a failure's message adds: for a layout, the line and what was expected there; for a read,
// the browser's reason.
function failureDetail(engine) {
  const reason = engine.UTF8ToString(engine._hexnoteFailure());
  if (reason) {
    const line = engine._hexnoteFailedLine();
    return (line > 0 ? 'line ' + line + ': ' : '') + reason;
  }
  return current.readError;
}

// Opens the current input in the engine: its handle, or the outcome that kept it from opening.
function openInput(engine) {
  if (current.dump) engine._hexnoteClose(current.dump);
  current.dump = engine._hexnoteOpen(current.input.size);
  if (!current.dump) return 'NoMemory';
  return outcomeName(engine._hexnoteOpened(current.dump));
}

function runPass(engine, pass, take) {
  current.pass = pass;
  current.take = take;
  current.reported = 0;
  const outcome = pass === 'strings' ? engine._hexnoteStrings(current.dump, current.min)
                                     : engine._hexnoteListing(current.dump);
  return outcomeName(outcome);
}

// Runs the engine on a new input: the beginning of the listing for the page, and the strings.
function annotate(engine, request) {
  if (current && current.dump) engine._hexnoteClose(current.dump);
  current = {id: request.id, min: request.min, readError: null, binary: false, dump: 0};
  if (request.file) {
    current.binary = isBinary(request.file);
    current.input = current.binary ? xxdText(request.file) : textFile(request.file);
  } else {
    current.input = pastedText(request.text);
  }

  const opened = openInput(engine);
  if (opened !== 'Done') {
    postMessage({id: request.id, type: 'failed', reason: opened, detail: failureDetail(engine)});
    return;
  }
  const decoder = new TextDecoder();
  const startedAt = performance.now();
  let shown = '';
  let shownBytes = 0;
  let truncated = false;
  const listed = runPass(engine, 'listing', (block) => {
    if (shownBytes < kShownListing) {
      const part = block.subarray(0, kShownListing - shownBytes);
      shown += decoder.decode(part, {stream: true});
      shownBytes += part.length;
      truncated = truncated || part.length < block.length;
    } else {
      truncated = true;
    }
  });
  if (listed !== 'Done') {
    postMessage({id: request.id, type: 'failed', reason: listed, detail: failureDetail(engine)});
    return;
  }
  shown += decoder.decode();
  const listedAt = performance.now();

  // The strings, as `hexnote --strings=MIN` prints them.
  let report = '';
  const reportDecoder = new TextDecoder();
  const reported = runPass(engine, 'strings', (block) => {
    report += reportDecoder.decode(block, {stream: true});
  });
  if (reported !== 'Done') {
    postMessage({id: request.id, type: 'failed', reason: reported, detail: failureDetail(engine)});
    return;
  }
  report += reportDecoder.decode();
  postMessage({
    id: request.id,
    type: 'done',
    binary: current.binary,
    bytes: engine._hexnoteBytes(current.dump),
    listing: shown,
    truncated,
    report,
    firstOffset: engine._hexnoteFirstOffset(current.dump),
    memory: engine.HEAPU8.length,
    seconds: [(listedAt - startedAt) / 1000, (performance.now() - listedAt) / 1000],
  });
}

// Makes the whole listing of the current input again, for the download, in Blob parts that the
// browser may keep on disk: the listing is never held here, nor in one string.
function listForDownload(engine, request) {
  if (!current || current.id !== request.id) return;
  current.readError = null;
  const parts = [];
  const listed = runPass(engine, 'download', (block) => parts.push(new Blob([block.slice()])));
  if (listed !== 'Done') {
    postMessage({id: request.id, type: 'failed', reason: listed, detail: failureDetail(engine)});
    return;
  }
  postMessage({id: request.id, type: 'download', listing: new Blob(parts, {type: 'text/plain'})});
}

onmessage = async (event) => {
  const request = event.data;
  let engine;
  try {
    engine = await engineReady;
  } catch (error) {
    postMessage({id: request.id, type: 'failed', reason: 'start', detail: String(error)});
    return;
  }
  try {
    if (request.type === 'download') {
      listForDownload(engine, request);
    } else {
      annotate(engine, request);
    }
  } catch (error) {
    postMessage({id: request.id, type: 'failed', reason: 'ReadError', detail: String(error)});
  }
};
