// The listing rendered on the walk's own thread, as the bytes settle: the core's loop and the
// listing with no engine around them, for the core's fuzzer.
#ifndef HEXNOTE_TESTS_LISTING_RECEIVER_H_
#define HEXNOTE_TESTS_LISTING_RECEIVER_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/dump/byte_stretch.h"
#include "core/dump/dump_window.h"
#include "core/finder/walk_loop.h"
#include "core/listing/listing_writer.h"

namespace hexnote::test {

class ListingReceiver : public WalkReceiver {
 public:
  ListingReceiver(BlockSink sink, std::size_t blockSize) : writer_(std::move(sink), blockSize) {}

  bool takesFound() const override { return true; }
  bool take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>& found) override {
    window.copyForListing(stretch_, from, to);
    return writer_.render(stretch_, from, to, found);
  }
  bool finish() override { return writer_.finish(); }

 private:
  ListingWriter writer_;
  ByteStretch stretch_;  // kept for its room
};

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_LISTING_RECEIVER_H_
