/*
 * Serves byte values going forward only, replacing the current block with the next until it holds
 * byte i.
 */
#include "dump/read_ahead.h"

#include <cassert>

namespace hexnote {

int ReadAhead::value(std::uint64_t i) {
  assert(i >= first_);
  for (;;) {
    const std::size_t settled = stream_.settled(digits_);
    if (i < first_ + settled / 2) {
      const char* pair = digits_.data() + 2 * (i - first_);
      return pairValue(pair[0], pair[1]);
    }
    if (stream_.ended() || failed_) return kMissing;
    // Characters past `settled` stay and begin the next block.
    digits_.erase(0, settled);
    stream_.forget(settled);
    first_ += settled / 2;
    if (!stream_.read(digits_)) failed_ = true;
  }
}

}  // namespace hexnote
