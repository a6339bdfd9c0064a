// The page's worker: runs the engine (hexnote.js, hexnote.wasm) on the input the page sends, reading
// a file a piece at a time, and sends back progress, the beginning of the listing, the whole
// listing as a Blob for the download, and the strings.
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
// shows it.
function pastedText(text) {
  const bytes = new TextEncoder().encode(text);
  return {size: bytes.length, read: (offset, count) => bytes.subarray(offset, offset + count)};
}

// A file's bytes, read in large pieces: each read of a slice costs about as much whatever its size,
// and the engine reads in smaller blocks at two or three places at once (the text, the count of
// its bytes, a look ahead). A few pieces are kept, the least recently used dropped.
const kPiece = 4 << 20;
const kPiecesKept = 4;

function filePieces(file) {
  const reader = new FileReaderSync();
  const kept = new Map();
  return (index) => {
    let piece = kept.get(index);
    if (piece) {
      kept.delete(index);
    } else {
      piece = new Uint8Array(reader.readAsArrayBuffer(file.slice(index * kPiece, (index + 1) * kPiece)));
      if (kept.size >= kPiecesKept) kept.delete(kept.keys().next().value);
    }
    kept.set(index, piece);
    return piece;
  };
}

// Up to `count` bytes from `offset`, within one piece: fewer at a piece's end, as a read may give.
function fileBytes(file) {
  const piece = filePieces(file);
  return (offset, count) => {
    const index = Math.floor(offset / kPiece);
    const at = offset - index * kPiece;
    return piece(index).subarray(at, at + count);
  };
}

// All `count` bytes from `offset`, or those up to the end of the file.
function fileRange(file) {
  const some = fileBytes(file);
  return (offset, count) => {
    const end = Math.min(file.size, offset + count);
    if (offset >= end) return new Uint8Array(0);
    const first = some(offset, end - offset);
    if (first.length === end - offset) return first;
    const out = new Uint8Array(end - offset);
    for (let at = offset; at < end;) {
      const part = some(at, end - at);
      out.set(part, at - offset);
      at += part.length;
    }
    return out;
  };
}

function textFile(file) {
  return {size: file.size, read: fileBytes(file)};
}

function xxdText(file) {
  const readBytes = fileRange(file);
  const whole = Math.floor(file.size / kXxdBytes);
  const rest = file.size % kXxdBytes;
  const size = whole * kXxdLine + (rest > 0 ? 2 * rest + 1 : 0);
  const read = (offset, count) => {
    const end = Math.min(size, offset + count);
    if (offset >= end) return new Uint8Array(0);
    const firstLine = Math.floor(offset / kXxdLine);
    const lastLine = Math.floor((end - 1) / kXxdLine);
    const bytes = readBytes(firstLine * kXxdBytes, (lastLine - firstLine + 1) * kXxdBytes);
    const out = new Uint8Array(end - offset);
    for (let at = offset; at < end; ++at) {
      const line = Math.floor(at / kXxdLine);
      const column = at - line * kXxdLine;
      const lineBytes = line < whole ? kXxdBytes : rest;
      let c;
      if (column === 2 * lineBytes) {
        c = 10;
      } else {
        const value = bytes[(line - firstLine) * kXxdBytes + (column >> 1)];
        c = kHex.charCodeAt(column & 1 ? value & 15 : value >> 4);
      }
      out[at - offset] = c;
    }
    return out;
  };
  return {size, read};
}

// Whether a file is binary data: a NUL among its first characters.
function isBinary(file) {
  return fileRange(file)(0, kSniffSize).includes(0);
}

const engineReady = createHexnote({
  readText(offset, buffer, size) {
    try {
      const piece = current.input.read(offset, size);
      this.HEAPU8.set(piece, buffer);
      return piece.length;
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

const kOutcomes = ['Done', 'CannotOpen', 'ReadError', 'WriteError', 'Changed', 'Differs', 'NotText'];

function runPass(engine, pass, take) {
  current.pass = pass;
  current.take = take;
  current.reported = 0;
  const outcome = pass === 'listing' ? engine._hexnoteListing(current.input.size)
                                     : engine._hexnoteStrings(current.input.size, current.min);
  return kOutcomes[outcome] || 'ReadError';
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
  current = {id: request.id, min: request.min, readError: null};
  try {
    let binary = false;
    if (request.file) {
      binary = isBinary(request.file);
      current.input = binary ? xxdText(request.file) : textFile(request.file);
    } else {
      current.input = pastedText(request.text);
    }

    // The listing: its beginning as text for the page, all of it in Blob parts for the download.
    const decoder = new TextDecoder();
    const parts = [];
    const startedAt = performance.now();
    let shown = '';
    let shownBytes = 0;
    let truncated = false;
    const listed = runPass(engine, 'listing', (block) => {
      parts.push(new Blob([block.slice()]));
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
      postMessage({id: request.id, type: 'failed', reason: listed, detail: current.readError});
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
      postMessage({id: request.id, type: 'failed', reason: reported, detail: current.readError});
      return;
    }
    report += reportDecoder.decode();
    postMessage({
      id: request.id,
      type: 'done',
      binary,
      bytes: engine._hexnoteListedBytes(),
      listing: shown,
      truncated,
      download: new Blob(parts, {type: 'text/plain'}),
      firstOffset: engine._hexnoteFirstOffset(),
      memory: engine.HEAPU8.length,
      seconds: [(listedAt - startedAt) / 1000, (performance.now() - listedAt) / 1000],
      report,
    });
  } catch (error) {
    postMessage({id: request.id, type: 'failed', reason: 'ReadError', detail: String(error)});
  }
};
