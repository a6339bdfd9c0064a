// The listing made from settled stretches of a dump: the format, the blocks it fills for a sink,
// and the reader for the characters of a string that runs on past the stretch at hand.
#ifndef HEXNOTE_CORE_LISTING_LISTING_WRITER_H_
#define HEXNOTE_CORE_LISTING_LISTING_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/dump/byte_stretch.h"
#include "core/finder/string_finder.h"
#include "core/listing/block_buffer.h"
#include "core/listing/listing_format.h"

namespace hexnote {

class ListingWriter {
 public:
  // Blocks of up to `blockSize` characters go to `sink`.
  ListingWriter(BlockSink sink, std::size_t blockSize) : out_(std::move(sink), blockSize) {}

  // Renders bytes [from, to) of `bytes`, which hold the strings `strings`, after those rendered
  // before (see ListingFormat::render). False once the sink has refused text.
  bool render(const ByteStretch& bytes, std::uint64_t from, std::uint64_t to,
              const std::vector<FoundString>& strings);

  // Hands on the rest of the listing, then the sink's last call.
  bool finish() { return out_.finish(); }

 private:
  ListingFormat format_;
  BlockBuffer out_;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_LISTING_WRITER_H_
