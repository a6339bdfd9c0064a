#include "engine/read_ahead.h"

#include <algorithm>
#include <cassert>

#include "core/dump/hex_dump.h"

namespace hexnote {

bool ReadAhead::reach(std::uint64_t i) {
  assert(i >= first_);
  for (;;) {
    const std::size_t settled = stream_.settled(digits_);
    if (i < first_ + settled / 2) return true;
    if (stream_.ended() || failed_) return false;
    digits_.erase(0, settled);
    stream_.forget(settled);
    first_ += settled / 2;
    if (!stream_.read(digits_)) {
      failed_ = true;
      status_.fail(Outcome::ReadError);
    }
  }
}

int ReadAhead::value(std::uint64_t i) {
  if (!reach(i)) return kMissing;
  const char* pair = digits_.data() + 2 * (i - first_);
  return pairValue(pair[0], pair[1]);
}

std::uint64_t ReadAhead::firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                           std::uint64_t stride) {
  std::uint64_t i = from;
  while (i < limit) {
    if (!reach(i)) return i;
    // Through what is at hand in one go: a long string's characters can run for megabytes.
    const std::uint64_t stop = std::min(limit, first_ + stream_.settled(digits_) / 2);
    const char* const digits = digits_.data();
    for (; i < stop; i += stride) {
      const char* const pair = digits + 2 * (i - first_);
      if (!isPrintable(pairValue(pair[0], pair[1]))) return i;
    }
  }
  return i;
}

}  // namespace hexnote
