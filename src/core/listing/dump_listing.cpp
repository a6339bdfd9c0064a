/*
 * Alternates walking and loading on one thread: each round copies the bytes whose marks have
 * settled, renders them into the block buffer, then drops them and loads the next block.
 */
#include "core/listing/dump_listing.h"

#include <algorithm>
#include <memory>

#include "core/dump/byte_stretch.h"
#include "core/dump/dump_window.h"
#include "core/listing/listing_format.h"

namespace hexnote {

bool writeListing(DumpSource& source, const BlockSink& sink, std::size_t blockSize,
                  std::uint64_t reach) {
  BlockBuffer out(sink, blockSize);
  DumpWindow window(source, 1024);
  if (!window.load()) return false;
  StringFinder finder(window, reach);
  ListingFormat format;
  ByteStretch stretch;
  std::uint64_t written = 0;
  for (;;) {
    const std::uint64_t settled = std::min(finder.walk(), window.end());
    window.copyForListing(stretch, written, settled);
    // Opened only when an annotation runs past the copied bytes, then reused for the rest of this
    // round.
    std::unique_ptr<BytesAhead> beyond;
    const bool rendered = format.render(stretch, written, settled, out, [&](std::uint64_t i) {
      if (!stretch.resume) return BytesAhead::kMissing;
      if (!beyond) beyond = stretch.resume->readOn();
      return beyond->value(i);
    });
    if (!rendered) return false;
    written = settled;
    if (finder.done()) return out.finish();
    // A wide count has 4 bytes, and its annotation is written at the last one, so up to 3 rendered
    // bytes are read again.
    window.dropBefore(written < 3 ? 0 : written - 3);
    if (!window.load()) return false;
  }
}

}  // namespace hexnote
