// The browser page's engine: the listing and the report of the strings of a text the page reads
// for it, piece by piece, on the one thread of a Web Worker. It goes through the engine's front
// door as the command line does, its threads falling back to the caller's, so that the page gives
// byte for byte what `hexnote --stdout` and `hexnote --strings` give.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "engine/hexnote.h"
#include "platform/text_source.h"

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
class PageText : public TextSource {
 public:
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    const int chunk = size < (std::size_t{1} << 24) ? static_cast<int>(size) : 1 << 24;
    return pageReadText(static_cast<double>(offset), buffer, chunk);
  }
};

bool takeOutput(std::string_view block) {
  return block.empty() || pageTakeOutput(block.data(), static_cast<int>(block.size())) != 0;
}

void progress(std::uint64_t done, std::uint64_t total) {
  pageProgress(static_cast<double>(done), static_cast<double>(total));
}

// The last request's result, for what a message about it needs: the line of a layout that does
// not fit, and why.
Result& last() {
  static Result result;
  return result;
}

int outcomeOf(const Result& result) {
  last() = result;
  return static_cast<int>(result.outcome);
}

}  // namespace
}  // namespace hexnote

extern "C" {

// Opens the page's input, of `textSize` characters: a handle for the calls below, null when there
// was no memory for it. Its opening's outcome is hexnoteOpened's.
EMSCRIPTEN_KEEPALIVE hexnote::Dump* hexnoteOpen(double textSize) {
  try {
    return new hexnote::Dump(hexnote::Dump::ofText(std::make_unique<hexnote::PageText>(),
                                                   static_cast<std::uint64_t>(textSize)));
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

// Renders the report of the strings of at least `minCount` characters.
EMSCRIPTEN_KEEPALIVE int hexnoteStrings(hexnote::Dump* dump, unsigned minCount) {
  hexnote::StringQuery query;
  query.minCount = minCount;
  return hexnote::outcomeOf(dump->strings(query, hexnote::takeOutput, hexnote::progress));
}

// For a LayoutError: the line that does not fit, from 1 (0 when not one line's fault), and what
// was expected there.
EMSCRIPTEN_KEEPALIVE double hexnoteFailedLine() {
  return static_cast<double>(hexnote::last().line);
}
EMSCRIPTEN_KEEPALIVE const char* hexnoteFailure() { return hexnote::last().reason.c_str(); }

// How many bytes the dump has, once a request has read it all; -1 before.
EMSCRIPTEN_KEEPALIVE double hexnoteBytes(hexnote::Dump* dump) {
  const std::optional<std::uint64_t>& bytes = dump->facts().bytes;
  return bytes ? static_cast<double>(*bytes) : -1;
}

// The offset the dump gives its first byte, 0 for a loose dump.
EMSCRIPTEN_KEEPALIVE double hexnoteFirstOffset(hexnote::Dump* dump) {
  return static_cast<double>(dump->facts().firstOffset);
}

}  // extern "C"
