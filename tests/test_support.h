// Shorthands for the tests: text as a TextSource, the streaming engine's listing and marks of a
// text, and the reference's.
#ifndef HEXNOTE_TESTS_TEST_SUPPORT_H_
#define HEXNOTE_TESTS_TEST_SUPPORT_H_

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/dump/dump_window.h"
#include "core/dump/hex_dump.h"
#include "core/finder/string_finder.h"
#include "engine/pipeline.h"
#include "memory_dump.h"
#include "platform/text_source.h"
#include "reference/reference_dump.h"
#include "reference/reference_finder.h"
#include "reference/reference_listing.h"

namespace hexnote::test {

// Text held in memory; `failAt`, when set, makes every read from that offset on fail.
class StringText : public TextSource {
 public:
  explicit StringText(std::string text, std::uint64_t failAt = UINT64_MAX)
      : text_(std::move(text)), failAt_(failAt) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= failAt_) return -1;
    if (offset >= text_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, text_.size() - offset);
    std::memcpy(buffer, text_.data() + offset, n);
    return static_cast<std::int64_t>(n);
  }

 private:
  std::string text_;
  std::uint64_t failAt_;
};

// '.' for Plain, 'n' for NarrowString, 'w' for WideString.
inline char markChar(ByteMark mark) {
  return mark == ByteMark::Plain ? '.' : mark == ByteMark::NarrowString ? 'n' : 'w';
}

inline std::string markString(const HexDump& dump) {
  std::string out;
  for (const ByteMark mark : dump.marks) out += markChar(mark);
  return out;
}

inline HexDump dumpOf(std::string_view text) { return reference::loadText(text); }

// The listing the streaming engine renders for `text`.
inline std::string streamListing(std::string_view text, const PipelineSettings& settings = {},
                                 Outcome* outcome = nullptr) {
  StringText source{std::string(text)};
  std::string listing;
  const Outcome result = renderListing(
      source,
      [&listing](std::string_view block) {
        listing.append(block);
        return true;
      },
      text.size(), {}, {}, settings);
  if (outcome != nullptr) *outcome = result;
  return listing;
}

// The report of the strings with at least `minCount` characters that the streaming engine renders
// for `text`.
inline std::string streamReport(std::string_view text, std::uint32_t minCount,
                                const PipelineSettings& settings = {}, Outcome* outcome = nullptr) {
  StringText source{std::string(text)};
  std::string report;
  const Outcome result = renderStrings(
      source,
      [&report](std::string_view block) {
        report.append(block);
        return true;
      },
      minCount, text.size(), 0, {}, settings);
  if (outcome != nullptr) *outcome = result;
  return report;
}

// The marks the streaming walk settles for `text`, one character a byte, the window loaded
// `blockBytes` bytes at a time.
inline std::string streamMarks(std::string_view text, std::size_t blockBytes = 1 << 15,
                               std::uint64_t reach = StringFinder::kDefaultReach) {
  MemoryDump source(text, blockBytes);
  DumpWindow window(source, 1024);
  window.load();
  StringFinder finder(window, reach);
  std::string marks;
  for (;;) {
    const std::uint64_t settled = std::min(finder.walk(), window.end());
    for (std::uint64_t i = marks.size(); i < settled; ++i) marks += markChar(window.mark(i));
    if (finder.done()) return marks;
    window.dropBefore(settled < 3 ? 0 : settled - 3);
    window.load();
  }
}

// The reference's listing for `text`: loaded whole, walked and written rule by rule.
inline std::string referenceListing(std::string_view text) {
  HexDump dump = reference::loadText(text);
  reference::findStrings(dump);
  return reference::listingText(dump);
}

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_TEST_SUPPORT_H_
