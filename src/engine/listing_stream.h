// The run behind a ListingStream (see engine/hexnote.h): the listing made on the engine's threads,
// each block copied out and handed over as it is made.
#ifndef HEXNOTE_ENGINE_LISTING_STREAM_H_
#define HEXNOTE_ENGINE_LISTING_STREAM_H_

#include <string>

#include "engine/hexnote.h"
#include "engine/piece_stream.h"
#include "engine/work_queue.h"

namespace hexnote {

struct ListingStream::Run {
  // Blocks of the listing (a MiB or so each) made ahead of the caller: enough that the caller's
  // writes and the making of the listing go on side by side.
  Run() : blocks(4) {}
  explicit Run(Result failed) : blocks(std::move(failed)) {}

  // Blocks the caller is done with, whose room the next copies reuse: taking fresh memory for
  // each would cost more than the copy.
  WorkQueue<std::string> spares{6};
  // Last: the request's thread, which takes from the spares, is joined before they go.
  PieceStream<std::string> blocks;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_LISTING_STREAM_H_
