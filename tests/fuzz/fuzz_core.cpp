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

#include "core/dump/digit_filter.h"
#include "core/finder/walk_loop.h"
#include "fuzz/require.h"
#include "reference/reference_dump.h"
#include "reference/reference_finder.h"
#include "reference/reference_listing.h"
#include "support/core_support.h"
#include "support/listing_receiver.h"
#include "support/memory_dump.h"

namespace {

using hexnote::reference::HexDump;

using hexnote::fuzz::require;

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
  require(hexnote::test::streamMarks(text, blockBytes, reach) == hexnote::test::markString(dump),
          "the walk settles the reference's marks");

  // The product's own loop, with the listing rendered on the walk's thread.
  hexnote::test::MemoryDump source(text, blockBytes);
  std::string written;
  hexnote::test::ListingReceiver receiver(
      [&written](std::string_view block) {
        written.append(block);
        return true;
      },
      size < 3 ? 1u : 1u + data[2] % 300u);
  const bool done = hexnote::walkDump(source, receiver, {reach, 64}).has_value();
  require(done && written == listing, "the core gives the reference's listing");
  return 0;
}
