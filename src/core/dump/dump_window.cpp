#include "core/dump/dump_window.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace hexnote {

namespace {

constexpr std::uint64_t kEveryOther = 0x5555555555555555u;  // bits 0, 2, 4, ...

}  // namespace

DumpWindow::DumpWindow(DumpSource& source, std::size_t holds, bool pairs)
    : source_(source), pairs_(pairs) {
  if (pairs_) digits_.reserve(2 * holds);
  marks_.reserve(holds);
  values_.reserve(holds);
  printable_.reserve(holds / 64 + 3);
  zero_.reserve(holds / 64 + 3);
}

std::uint64_t DumpWindow::firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                            std::uint64_t stride) const {
  assert(from >= first_ && (stride == 1 || stride == 2));
  const std::uint64_t count = marks_.size();
  const std::uint64_t start = from - first_;
  const std::uint64_t stop = limit > from ? limit - first_ : start;
  // Word starts are even, so the bits of the sequence are every bit, or every other one from the
  // parity of `from`.
  const std::uint64_t parity = stride == 2 ? start % 2 : 0;
  const std::uint64_t sequence = stride == 1 ? ~std::uint64_t{0} : kEveryOther << parity;
  const std::uint64_t pastStop = stop + (stop - start) % stride;  // the first in the sequence
  for (std::uint64_t k = start; k < stop; k = (k | 63) + 1 + parity) {
    if (k >= count) return first_ + k;
    const std::uint64_t bad = ~printable_[k / 64] & sequence & (~std::uint64_t{0} << (k % 64));
    if (bad != 0) {
      const std::uint64_t at =
          (k & ~std::uint64_t{63}) + static_cast<std::uint64_t>(__builtin_ctzll(bad));
      return first_ + (at < stop ? at : pastStop);
    }
  }
  return first_ + pastStop;
}

bool DumpWindow::load() {
  if (!source_.next(pairs_ ? &digits_ : nullptr, values_)) return false;
  const std::size_t count = values_.size();
  if (aheadMark_ != ByteMark::Plain && end() <= aheadLast_) {
    const std::uint64_t upTo = aheadLast_ + 1 - first_;
    marks_.resize(upTo < count ? static_cast<std::size_t>(upTo) : count, aheadMark_);
  }
  const std::size_t loaded = marks_.size();
  marks_.resize(count, ByteMark::Plain);
  printable_.resize(count / 64 + 3, 0);
  zero_.resize(count / 64 + 3, 0);
  std::size_t k = loaded;
  const auto put = [](std::vector<std::uint64_t>& bitmap, std::size_t at, std::uint64_t bits,
                      std::size_t width) {
    const std::size_t shift = at % 64;
    bitmap[at / 64] |= bits << shift;
    if (shift > 64 - width) bitmap[at / 64 + 1] |= bits >> (64 - shift);
  };
#ifdef __SSE2__
  // Sixteen at a time: signed compares, so that values from 0x80 up fail the first.
  const __m128i belowSpace = _mm_set1_epi8(0x1F);
  const __m128i delete_ = _mm_set1_epi8(0x7F);
  for (; k + 16 <= count; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values_.data() + k));
    put(printable_, k,
        static_cast<std::uint64_t>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(v, belowSpace), _mm_cmplt_epi8(v, delete_)))),
        16);
    put(zero_, k,
        static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))), 16);
  }
#endif
  for (; k < count; ++k) {
    const auto value = static_cast<std::uint8_t>(values_[k]);
    put(printable_, k, isPrintable(value), 1);
    put(zero_, k, value == 0, 1);
  }
  return true;
}

void DumpWindow::copyTo(ByteStretch& stretch, std::uint64_t from, std::uint64_t to) const {
  assert(first_ <= from && from <= to && to <= end() && pairs_);
  const auto at = static_cast<std::size_t>(from - first_);
  const auto count = static_cast<std::size_t>(to - from);
  stretch.first = from;
  stretch.digits.assign(digits_, 2 * at, 2 * count);
  stretch.values.assign(values_, at, count);
  stretch.marks.assign(marks_.begin() + static_cast<std::ptrdiff_t>(at),
                       marks_.begin() + static_cast<std::ptrdiff_t>(at + count));
  stretch.ended = to == end() && ended();
  stretch.resume.reset();
  if (to == end() && !ended()) stretch.resume = source_.endPoint();
}

void DumpWindow::dropBefore(std::uint64_t index) {
  assert(index <= end());
  // Whole words, so that the bits keep their places in them.
  const auto drop = static_cast<std::size_t>(index - first_) & ~std::size_t{63};
  // Moving what is left to the front costs as much as what is left: only worth it once the dropped
  // part is at least as large.
  if (drop < (std::size_t{16} << 10) || drop < marks_.size() - drop) return;
  if (pairs_) digits_.erase(0, 2 * drop);
  values_.erase(0, drop);
  printable_.erase(printable_.begin(), printable_.begin() + static_cast<std::ptrdiff_t>(drop / 64));
  zero_.erase(zero_.begin(), zero_.begin() + static_cast<std::ptrdiff_t>(drop / 64));
  marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(drop));
  first_ += drop;
}

}  // namespace hexnote
