// The listing of a dump on the caller's thread alone: the window, the walk and the format, with no
// thread, file or system behind them. For a test, a fuzzer or a build with no threads; the engine
// runs the same stages with reading, rendering and writing on threads of their own.
#ifndef HEXNOTE_CORE_LISTING_DUMP_LISTING_H_
#define HEXNOTE_CORE_LISTING_DUMP_LISTING_H_

#include <cstdint>

#include "core/dump/dump_source.h"
#include "core/finder/string_finder.h"
#include "core/listing/block_buffer.h"

namespace hexnote {

// Writes the listing of the dump in `source` into `sink`, in blocks of up to `blockSize`. `reach`
// is how far ahead of the walk the window holds bytes (see StringFinder). False when the source
// failed to give a block or the sink refused text; what the sink got until then is a beginning of
// the listing.
bool writeListing(DumpSource& source, const BlockSink& sink,
                  std::size_t blockSize = BlockBuffer::kBlockSize,
                  std::uint64_t reach = StringFinder::kDefaultReach);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_DUMP_LISTING_H_
