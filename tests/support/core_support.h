// Shorthands for the tests of the core alone: the marks the walk settles for a text, and the
// reference's marks and listing.
#ifndef HEXNOTE_TESTS_CORE_SUPPORT_H_
#define HEXNOTE_TESTS_CORE_SUPPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dump/dump_window.h"
#include "core/finder/string_finder.h"
#include "core/finder/string_shape.h"
#include "core/finder/walk_loop.h"
#include "core/listing/report_printer.h"
#include "core/listing/string_report.h"
#include "reference/reference_dump.h"
#include "reference/reference_finder.h"
#include "reference/reference_listing.h"
#include "support/memory_dump.h"

namespace hexnote {

using reference::HexDump;

namespace test {

// The report of the strings as lines, appended to `text`: the printer, and the report that feeds
// it, which the walk takes.
struct ReportLines {
  ReportLines(std::string& text, std::uint32_t minCount, std::uint64_t firstOffset = 0,
              std::vector<const StringShape*> shapes = pairedShapes(), std::size_t blockSize = 4096)
      : printer(
            [&text](std::string_view block) {
              text.append(block);
              return true;
            },
            blockSize),
        report(printer, minCount, firstOffset, std::move(shapes)) {}

  ReportPrinter printer;
  StringReport report;
};

// '.' for no string, 'n' for a narrow string, 'w' for a wide string.
inline char markChar(ByteMark mark) {
  const StringShape* shape = shapeOfMark(mark);
  return shape == nullptr ? '.' : shape->name[0];
}
inline char markChar(reference::Mark mark) {
  return mark == reference::Mark::Plain ? '.' : mark == reference::Mark::Narrow ? 'n' : 'w';
}

inline std::string markString(const HexDump& dump) {
  std::string out;
  for (const reference::Mark mark : dump.marks) out += markChar(mark);
  return out;
}

inline HexDump dumpOf(std::string_view text) { return reference::loadText(text); }

// Collects the marks of the bytes as they settle, one character a byte.
class MarkCollector : public WalkReceiver {
 public:
  bool take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>&) override {
    for (std::uint64_t i = from; i < to; ++i) marks += markChar(window.mark(i));
    return true;
  }
  bool finish() override { return true; }

  std::string marks;
};

// The marks the walk settles for `text`, one character a byte, the window loaded `blockBytes`
// bytes at a time.
inline std::string streamMarks(std::string_view text, std::size_t blockBytes = 1 << 15,
                               std::uint64_t reach = StringFinder::kDefaultReach) {
  MemoryDump source(text, blockBytes);
  MarkCollector collector;
  walkDump(source, collector, {reach, 1024});
  return collector.marks;
}

// The reference's listing for `text`: loaded whole, walked and written rule by rule.
inline std::string referenceListing(std::string_view text) {
  HexDump dump = reference::loadText(text);
  reference::findStrings(dump);
  return reference::listingText(dump);
}

}  // namespace test
}  // namespace hexnote

#endif  // HEXNOTE_TESTS_CORE_SUPPORT_H_
