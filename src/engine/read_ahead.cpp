#include "engine/read_ahead.h"

#include <algorithm>
#include <cassert>

#include "core/dump/char_classes.h"
#include "core/dump/pair_value.h"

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
      status_.fail(Outcome::ReadError, stream_.error());
    }
  }
}

int ReadAhead::value(std::uint64_t i) {
  if (!reach(i)) return kMissing;
  const char* pair = digits_.data() + 2 * (i - first_);
  return pairValue(pair[0], pair[1]);
}

std::size_t ReadAhead::values(std::uint64_t from, std::uint64_t stride, std::size_t count,
                              char* out) {
  std::size_t done = 0;
  // What is at hand in one go: a long string's characters can run for megabytes.
  for (std::uint64_t i = from; done < count && reach(i);) {
    const std::uint64_t held = first_ + stream_.settled(digits_) / 2;
    const auto here = static_cast<std::size_t>(
        std::min<std::uint64_t>(count - done, (held - i - 1) / stride + 1));
    const char* const pairs = digits_.data() + 2 * (i - first_);
    for (std::size_t k = 0; k < here; ++k) {
      out[done + k] =
          static_cast<char>(pairValue(pairs[2 * stride * k], pairs[2 * stride * k + 1]));
    }
    done += here;
    i += here * stride;
  }
  return done;
}

namespace {

// The first of the pairs at `digits`, `digits` + 2 * kStride, ... below `count` pairs whose value
// is not printable, or the first at or past `count`. The stride is a constant, so that the loop,
// which runs through megabytes for a long string, is as tight as the compiler can make it.
template <std::uint64_t kStride>
std::uint64_t firstNotPrintablePair(const char* digits, std::uint64_t count) {
  std::uint64_t k = 0;
  for (; k < count; k += kStride) {
    if (!isPrintable(pairValue(digits[2 * k], digits[2 * k + 1]))) return k;
  }
  return k;
}

}  // namespace

std::uint64_t ReadAhead::firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                           std::uint64_t stride) {
  std::uint64_t i = from;
  while (i < limit) {
    if (!reach(i)) return i;
    // Through what is at hand in one go: a long string's characters can run for megabytes.
    const std::uint64_t stop = std::min(limit, first_ + stream_.settled(digits_) / 2);
    if (i >= stop) continue;
    const char* const digits = digits_.data() + 2 * (i - first_);
    const std::uint64_t found = stride == 2 ? firstNotPrintablePair<2>(digits, stop - i)
                                            : firstNotPrintablePair<1>(digits, stop - i);
    if (i + found < stop) return i + found;
    i += found;
  }
  return i;
}

}  // namespace hexnote
