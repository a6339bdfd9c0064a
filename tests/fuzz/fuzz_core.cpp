// Fuzz target over the core alone, on one thread: the input rules, the window, the walk and the
// format, fed from memory in blocks as small as one byte, with no engine, thread or file behind
// them. Many times faster than the pipeline's target, so that the walk's and the format's edges
// are reached far more often. It checks that:
//  - every way of classifying characters keeps what the reference loader keeps, however the text
//    is split;
//  - the walk settles exactly the reference's marks, and the listing is exactly the reference's,
//    whatever the window's blocks, the reach and the output blocks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/dump/dump_window.h"
#include "core/dump/hex_dump.h"
#include "core/dump/line_filter.h"
#include "core/finder/string_finder.h"
#include "core/listing/dump_listing.h"
#include "fuzz/require.h"
#include "memory_dump.h"
#include "reference/reference_dump.h"
#include "reference/reference_finder.h"
#include "reference/reference_listing.h"

namespace {

using hexnote::ByteMark;
using hexnote::HexDump;

using hexnote::fuzz::require;

// The marks the walk settles, streaming through a window loaded `blockBytes` at a time.
std::string walkMarks(std::string_view text, std::size_t blockBytes, std::uint64_t reach) {
  hexnote::test::MemoryDump source(text, blockBytes);
  hexnote::DumpWindow window(source, 64);
  window.load();
  hexnote::StringFinder finder(window, reach);
  std::string marks;
  for (;;) {
    const std::uint64_t settled = std::min(finder.walk(), window.end());
    for (std::uint64_t i = marks.size(); i < settled; ++i) {
      marks += static_cast<char>(window.mark(i));
    }
    if (finder.done()) return marks;
    window.dropBefore(settled < 3 ? 0 : settled - 3);
    window.load();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HexDump dump = hexnote::reference::loadText(text);
  hexnote::reference::findStrings(dump);
  const std::string listing = hexnote::reference::listingText(dump);

  // The text split at a piece size the input chooses.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 97;
  for (const hexnote::FilterPath path :
       {hexnote::FilterPath::Fastest, hexnote::FilterPath::Chunks16,
        hexnote::FilterPath::OneByOne}) {
    hexnote::DigitFilter filter(path);
    std::string digits;
    for (std::size_t at = 0; at < size; at += piece)
      filter.feedText(text.substr(at, piece), digits);
    filter.endLine(digits);
    require(digits == dump.digits, "every filter path keeps what the reference keeps");
  }

  const std::size_t blockBytes = size < 2 ? 1 : 1 + data[1] % 200;
  const std::uint64_t reach = std::uint64_t{1} << 16;
  std::string marks;
  for (const ByteMark mark : dump.marks) marks += static_cast<char>(mark);
  require(walkMarks(text, blockBytes, reach) == marks, "the walk settles the reference's marks");

  hexnote::test::MemoryDump source(text, blockBytes);
  std::string written;
  const bool done = hexnote::writeListing(
      source,
      [&written](std::string_view block) {
        written.append(block);
        return true;
      },
      size < 3 ? 1 : 1 + data[2] % 300, reach);
  require(done && written == listing, "the core gives the reference's listing");
  return 0;
}
