// The browser page's engine: the listing and the report of the strings of a text the page reads
// for it, piece by piece, on the one thread of a Web Worker. It goes through the engine's front
// door as the command line does, its threads falling back to the caller's, so that the page gives
// byte for byte what `hexnote --stdout` and `hexnote --strings` give.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hexnote.h"

// What the worker's script gives the engine (see web/worker.js).
// clang-format off
EM_JS(int, pageReadText, (double offset, char* buffer, int size), {
  return Module.readText(offset, buffer, size);
});
EM_JS(int, pageTakeOutput, (const char* data, int size), {
  return Module.takeOutput(data, size);
});
EM_JS(void, pageProgress, (double done, double total), {
  Module.progress(done, total);
});
// clang-format on

namespace hexnote {
namespace {

// The page's current input, read through the worker's script: -1 when it could not be read.
std::int64_t readPageText(std::uint64_t offset, char* buffer, std::size_t size) {
  const int chunk = size < (std::size_t{1} << 24) ? static_cast<int>(size) : 1 << 24;
  return pageReadText(static_cast<double>(offset), buffer, chunk);
}

bool takeOutput(std::string_view block) {
  return block.empty() || pageTakeOutput(block.data(), static_cast<int>(block.size())) != 0;
}

void progress(std::uint64_t done, std::uint64_t total) {
  pageProgress(static_cast<double>(done), static_cast<double>(total));
}

// What the page's message about the last request adds to its own words: the engine's reason for a
// layout that does not fit (the line and what was expected there), or for a shape's name that is
// none; empty otherwise.
std::string& detail() {
  static std::string words;
  return words;
}

int outcomeOf(const Result& result) {
  detail() = result.outcome == Outcome::LayoutError ? describe(result).reason : std::string();
  return static_cast<int>(result.outcome);
}

}  // namespace
}  // namespace hexnote

extern "C" {

// Opens the page's input, of `textSize` characters, a file or pasted text: a handle for the calls
// below, null when there was no memory for it. Its opening's outcome is hexnoteOpened's.
EMSCRIPTEN_KEEPALIVE hexnote::Dump* hexnoteOpen(double textSize, int file) {
  try {
    // A file that is binary (a NUL near its start) is read as its bytes, as --stdout and --strings
    // read one; pasted text is text.
    return new hexnote::Dump(
        hexnote::Dump::ofText(hexnote::readPageText, static_cast<std::uint64_t>(textSize),
                              file != 0 ? hexnote::ReadAs::DumpOrBinary : hexnote::ReadAs::Dump));
  } catch (const std::exception&) {
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE void hexnoteClose(hexnote::Dump* dump) { delete dump; }

// The outcome of the opening (0 when it opened).
EMSCRIPTEN_KEEPALIVE int hexnoteOpened(hexnote::Dump* dump) {
  return hexnote::outcomeOf(dump->opened());
}

// Renders the listing into the output: the engine's outcome (0 when done).
EMSCRIPTEN_KEEPALIVE int hexnoteListing(hexnote::Dump* dump) {
  return hexnote::outcomeOf(dump->listing(hexnote::takeOutput, hexnote::progress));
}

// Renders the report of the strings of at least `minCount` characters of the shapes `shapes` names
// as --shape does (empty: narrow and wide; "auto": those found), each line with the string's score
// and reasons before its text; -1 when a name is no shape's (hexnoteFailure says which).
EMSCRIPTEN_KEEPALIVE int hexnoteStrings(hexnote::Dump* dump, unsigned minCount,
                                        const char* shapes) {
  hexnote::StringQuery query;
  query.minCount = minCount;
  query.form = hexnote::ReportForm::ScoredLines;
  if (*shapes != '\0' && !hexnote::askForShapes(shapes, query, hexnote::detail())) return -1;
  return hexnote::outcomeOf(dump->strings(query, hexnote::takeOutput, hexnote::progress));
}

// What the last report that asked for "auto" chose and why, in a sentence; empty for another.
EMSCRIPTEN_KEEPALIVE const char* hexnoteChoice(hexnote::Dump* dump) {
  static std::string why;
  const std::optional<hexnote::ShapeChoice>& chosen = dump->facts().chosen;
  why = chosen ? chosen->why() : std::string();
  return why.c_str();
}

// Whether the input was read as the bytes themselves (a binary).
EMSCRIPTEN_KEEPALIVE int hexnoteBinary(hexnote::Dump* dump) { return dump->facts().binary ? 1 : 0; }

// How many bytes each line of a text of the listing shows, into `counts` (room for `capacity`):
// how many lines there are, a last one without a line feed counted; -1 without the memory for it.
// The page numbers its lines so.
EMSCRIPTEN_KEEPALIVE int hexnoteLineBytes(const char* text, int size, int* counts, int capacity) {
  const std::string_view all(text, static_cast<std::size_t>(size));
  int lines = 0;
  try {
    for (std::size_t start = 0; start <= all.size();) {
      std::size_t end = all.find('\n', start);
      if (end == std::string_view::npos) {
        if (start == all.size() && start != 0) break;  // after the last line feed: no line
        end = all.size();
      }
      if (lines < capacity) {
        counts[lines] =
            static_cast<int>(hexnote::bytePlaces(all.substr(start, end - start)).size());
      }
      ++lines;
      start = end + 1;
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return lines;
}

// Where each byte of a line stands in it, as [first, end) character pairs into `spans` (room for
// `capacity` bytes): how many bytes it shows; -1 without the memory for it.
EMSCRIPTEN_KEEPALIVE int hexnotePairSpans(const char* line, int size, int* spans, int capacity) {
  std::vector<hexnote::BytePlace> pairs;
  try {
    pairs = hexnote::bytePlaces(std::string_view(line, static_cast<std::size_t>(size)));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (std::size_t k = 0; k < pairs.size() && static_cast<int>(k) < capacity; ++k) {
    spans[2 * k] = static_cast<int>(pairs[k].first);
    spans[2 * k + 1] = static_cast<int>(pairs[k].end);
  }
  return static_cast<int>(pairs.size());
}

// The bytes a string of the shape named `shape` with the count `count` takes, from its count on; -1
// for a name that is no shape's.
EMSCRIPTEN_KEEPALIVE double hexnoteStringBytes(const char* shape, double count) {
  const std::optional<hexnote::Shape> named = hexnote::Shape::named(shape);
  return named ? static_cast<double>(named->bytesOf(static_cast<std::uint64_t>(count))) : -1;
}

// The names of every shape, apart by commas, for the page's suggestions.
EMSCRIPTEN_KEEPALIVE const char* hexnoteShapeNames() {
  static const std::string names = [] {
    std::string all;
    for (const hexnote::Shape shape : hexnote::allShapes()) {
      if (!all.empty()) all += ',';
      all += shape.name();
    }
    return all;
  }();
  return names.c_str();
}

// The names of the formats' presets, apart by commas, for the page's suggestions.
EMSCRIPTEN_KEEPALIVE const char* hexnotePresetNames() {
  static const std::string names = [] {
    std::string all;
    for (const std::string& preset : hexnote::presetNames()) {
      if (!all.empty()) all += ',';
      all += preset;
    }
    return all;
  }();
  return names.c_str();
}

// What a message about the last call adds (see detail()).
EMSCRIPTEN_KEEPALIVE const char* hexnoteFailure() { return hexnote::detail().c_str(); }

// The name of an outcome the calls above give ("ReadError"), which the page's messages are keyed
// by.
EMSCRIPTEN_KEEPALIVE const char* hexnoteOutcomeName(int code) {
  return hexnote::nameOf(static_cast<hexnote::Outcome>(code));
}

// How many bytes the dump has, once a request has read it all; -1 before.
EMSCRIPTEN_KEEPALIVE double hexnoteBytes(hexnote::Dump* dump) {
  const std::optional<std::uint64_t>& bytes = dump->facts().bytes;
  return bytes ? static_cast<double>(*bytes) : -1;
}

// The offset the dump gives its first byte, 0 for a loose dump.
EMSCRIPTEN_KEEPALIVE double hexnoteFirstOffset(hexnote::Dump* dump) {
  return static_cast<double>(dump->facts().firstOffset);
}

// The tool whose layout the text was read in ("xxd -g 1", "od -t x2", ...), or "" for loose pairs
// and binary data; valid while the dump is open.
EMSCRIPTEN_KEEPALIVE const char* hexnoteLayout(hexnote::Dump* dump) {
  return dump->facts().layout.c_str();
}

}  // extern "C"
