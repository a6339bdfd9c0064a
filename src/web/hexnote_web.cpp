// The browser page's engine: the listing and the report of the strings of a text the page reads
// for it, piece by piece, on the one thread of a Web Worker. The engine runs as it does on the
// command line, its threads falling back to the caller's, so that the page gives byte for byte
// what `hexnote --stdout` and `hexnote --strings` give.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/dump_text.h"
#include "engine/pipeline.h"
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

// The offset of the first byte as the last input's dump numbers it (xxd -s, say).
std::uint64_t gFirstOffset = 0;

// How many bytes the last listing holds: a comma each, outside the annotations, which run from a
// '#' to the end of their line.
class ByteCount {
 public:
  void feed(std::string_view block) {
    for (const char c : block) {
      if (inComment_) {
        inComment_ = c != '\n';
      } else {
        inComment_ = c == '#';
        count_ += c == ',';
      }
    }
  }
  std::uint64_t count() const { return count_; }

 private:
  bool inComment_ = false;
  std::uint64_t count_ = 0;
};
ByteCount gListed;
bool gListedWhole = false;  // gListed counts the whole dump of the current input

// The page's current input, read through the worker's script: -1 when it could not be read.
class PageText : public TextSource {
 public:
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    const int chunk = size < (std::size_t{1} << 24) ? static_cast<int>(size) : 1 << 24;
    return pageReadText(static_cast<double>(offset), buffer, chunk);
  }
};

// How a run ended, for the page: the engine's outcome.
int run(std::uint64_t textSize, std::uint32_t minCount, bool strings) {
  if (!strings) {
    gListed = ByteCount();
    gListedWhole = false;
  }
  try {
    PageText original;
    DumpText dump;
    switch (dump.inspect(original)) {
      case TextKind::Text:
        break;
      case TextKind::Binary:
        return static_cast<int>(Outcome::NotText);
      case TextKind::Unreadable:
        return static_cast<int>(Outcome::ReadError);
    }
    const BlockSink sink = [strings](std::string_view block) {
      if (!strings) gListed.feed(block);
      return block.empty() || pageTakeOutput(block.data(), static_cast<int>(block.size())) != 0;
    };
    const ProgressReport progress = [](std::uint64_t done, std::uint64_t total) {
      pageProgress(static_cast<double>(done), static_cast<double>(total));
    };
    gFirstOffset = dump.firstOffset();
    PipelineSettings settings;
    settings.readOnThread = settings.countOnThread = settings.renderOnThread = false;
    // The listing of the same text has counted its bytes: the report need not count them again.
    if (strings && gListedWhole) settings.dumpBytes = gListed.count();
    const Outcome outcome =
        strings ? renderStrings(dump.text(), sink, minCount, textSize, dump.firstOffset(), progress,
                                settings)
                : renderListing(dump.text(), sink, textSize, {}, progress, settings);
    if (!strings) gListedWhole = outcome == Outcome::Done;
    return static_cast<int>(outcome);
  } catch (const std::exception&) {  // out of memory
    return static_cast<int>(Outcome::ReadError);
  }
}

}  // namespace
}  // namespace hexnote

extern "C" {

// Renders the listing of the page's input, of `textSize` characters, into the output: the
// engine's outcome (0 when done).
EMSCRIPTEN_KEEPALIVE int hexnoteListing(double textSize) {
  return hexnote::run(static_cast<std::uint64_t>(textSize), 0, false);
}

// Renders the report of the strings of at least `minCount` characters.
EMSCRIPTEN_KEEPALIVE int hexnoteStrings(double textSize, unsigned minCount) {
  return hexnote::run(static_cast<std::uint64_t>(textSize), minCount, true);
}

// How many bytes the last listing holds.
EMSCRIPTEN_KEEPALIVE double hexnoteListedBytes() {
  return static_cast<double>(hexnote::gListed.count());
}

// The offset of the first byte as the last input's dump numbers it, 0 for a loose dump.
EMSCRIPTEN_KEEPALIVE double hexnoteFirstOffset() {
  return static_cast<double>(hexnote::gFirstOffset);
}

}  // extern "C"
