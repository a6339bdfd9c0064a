#include "engine/read_ahead.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "core/dump/char_classes.h"
#include "core/dump/pair_value.h"

namespace hexnote {

bool ReadAhead::reach(std::uint64_t i) {
  assert(i >= first_);
  for (;;) {
    if (i < first_ + values_.size()) return true;
    if (stream_.ended() || failed_) return false;
    // What is settled has its values; the digits after it wait for more text.
    const std::size_t settled = stream_.settled(end_);
    std::memmove(&digits_[0], digits_.data() + settled, end_ - settled);
    end_ -= settled;
    stream_.forget(settled);
    first_ += values_.size();
    // The buffers keep their size from one block to the next, so that nothing is cleared anew.
    const std::size_t room = end_ + stream_.blockSize() + 8;
    if (digits_.size() < room) digits_.resize(room);
    if (!stream_.read(&digits_[0], end_)) {
      failed_ = true;
      status_.fail(Outcome::ReadError, stream_.error());
    }
    const std::size_t count = stream_.settled(end_) / 2;
    values_.resize(count);
    pairValues(digits_.data(), count, &values_[0]);
  }
}

int ReadAhead::value(std::uint64_t i) {
  if (!reach(i)) return kMissing;
  return static_cast<std::uint8_t>(values_[static_cast<std::size_t>(i - first_)]);
}

std::size_t ReadAhead::values(std::uint64_t from, std::uint64_t stride, std::size_t count,
                              char* out) {
  std::size_t done = 0;
  // What is at hand in one go: a long string's characters can run for megabytes.
  for (std::uint64_t i = from; done < count && reach(i);) {
    const std::uint64_t held = first_ + values_.size();
    const auto here = static_cast<std::size_t>(
        std::min<std::uint64_t>(count - done, (held - i - 1) / stride + 1));
    const char* const at = values_.data() + (i - first_);
    for (std::size_t k = 0; k < here; ++k) out[done + k] = at[stride * k];
    done += here;
    i += here * stride;
  }
  return done;
}

namespace {

// The first of the values at `values`, `values` + kStride, ... below `count` that is not
// printable, or the first at or past `count`. The stride is a constant, so that the loop, which
// runs through megabytes for a long string, is as tight as the compiler can make it.
template <std::uint64_t kStride>
std::uint64_t firstNotPrintableValue(const char* values, std::uint64_t count) {
  std::uint64_t k = 0;
  for (; k < count; k += kStride) {
    if (!isPrintable(static_cast<std::uint8_t>(values[k]))) return k;
  }
  return k;
}

}  // namespace

std::uint64_t ReadAhead::firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                           std::uint64_t stride) {
  std::uint64_t i = from;
  while (i < limit) {
    if (!reach(i)) return i;
    const std::uint64_t stop = std::min(limit, first_ + values_.size());
    const char* const values = values_.data() + (i - first_);
    const std::uint64_t found = stride == 2 ? firstNotPrintableValue<2>(values, stop - i)
                                            : firstNotPrintableValue<1>(values, stop - i);
    if (i + found < stop) return i + found;
    i += found;
  }
  return i;
}

}  // namespace hexnote
