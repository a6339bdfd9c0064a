#include "core/dump/dump_window.h"

#include "core/dump/char_classes.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace hexnote {

namespace {

constexpr std::uint64_t kEveryOther = 0x5555555555555555u;  // bits 0, 2, 4, ...

// Words of bits past the last loaded byte's: the one it is in, and those up to kPastEnd bytes and
// 64 bits further.
constexpr std::size_t kSpareWords = DumpWindow::kPastEnd / 64 + 3;

}  // namespace

DumpWindow::DumpWindow(DumpSource& source, std::size_t holds, bool pairs, ByteClasses classes)
    : source_(source),
      pairs_(pairs),
      kept_(classes | classBit(ByteClass::Printable) | classBit(ByteClass::Zero)) {
  if (pairs_) digits_.reserve(2 * holds);
  marks_.reserve(holds);
  values_.reserve(holds);
  for (unsigned kind = 0; kind < kByteClasses; ++kind) {
    if ((kept_ & 1u << kind) == 0) continue;
    classes_[kind].reserve(holds / 64 + kSpareWords);
    classes_[kind].assign(kSpareWords, 0);
  }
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
    const std::uint64_t bad = ~classes_[static_cast<unsigned>(ByteClass::Printable)][k / 64] &
                              sequence & (~std::uint64_t{0} << (k % 64));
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
  classify(loaded);
  return true;
}

void DumpWindow::classify(std::size_t from) {
  const std::size_t count = values_.size();
  for (unsigned kind = 0; kind < kByteClasses; ++kind) {
    if ((kept_ & 1u << kind) != 0) classes_[kind].resize(count / 64 + kSpareWords, 0);
  }
  const auto put = [this](ByteClass kind, std::size_t at, std::uint64_t bits, std::size_t width) {
    if ((kept_ & classBit(kind)) == 0) return;
    std::vector<std::uint64_t>& bitmap = classes_[static_cast<unsigned>(kind)];
    const std::size_t shift = at % 64;
    bitmap[at / 64] |= bits << shift;
    if (shift > 64 - width) bitmap[at / 64 + 1] |= bits >> (64 - shift);
  };
  std::size_t k = from;
#ifdef __SSE2__
  // Sixteen at a time: signed compares, so that values from 0x80 up fail the first.
  const __m128i belowSpace = _mm_set1_epi8(0x1F);
  const __m128i delete_ = _mm_set1_epi8(0x7F);
  const __m128i zero = _mm_setzero_si128();
  const auto movemask = [](__m128i flags) {
    return static_cast<std::uint64_t>(_mm_movemask_epi8(flags));
  };
  // Whether all but the low bits are clear.
  const auto below = [&](__m128i v, char lowBits) {
    return movemask(_mm_cmpeq_epi8(_mm_andnot_si128(_mm_set1_epi8(lowBits), v), zero));
  };
  const bool small = (kept_ & (classBit(ByteClass::Below2) | classBit(ByteClass::Below4) |
                               classBit(ByteClass::Below8) | classBit(ByteClass::Below32) |
                               classBit(ByteClass::Below64))) != 0;
  for (; k + 16 <= count; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values_.data() + k));
    put(ByteClass::Printable, k,
        movemask(_mm_and_si128(_mm_cmpgt_epi8(v, belowSpace), _mm_cmplt_epi8(v, delete_))), 16);
    put(ByteClass::Zero, k, movemask(_mm_cmpeq_epi8(v, zero)), 16);
    if (small) {
      put(ByteClass::Below2, k, below(v, 1), 16);
      put(ByteClass::Below4, k, below(v, 3), 16);
      put(ByteClass::Below8, k, below(v, 7), 16);
      put(ByteClass::Below32, k, below(v, 31), 16);
      put(ByteClass::Below64, k, below(v, 63), 16);
    }
  }
#endif
  for (; k < count; ++k) {
    const auto value = static_cast<std::uint8_t>(values_[k]);
    put(ByteClass::Printable, k, isPrintable(value), 1);
    put(ByteClass::Zero, k, value == 0, 1);
    put(ByteClass::Below2, k, value < 2, 1);
    put(ByteClass::Below4, k, value < 4, 1);
    put(ByteClass::Below8, k, value < 8, 1);
    put(ByteClass::Below32, k, value < 32, 1);
    put(ByteClass::Below64, k, value < 64, 1);
  }
  if ((kept_ & classBit(ByteClass::Utf8)) != 0) classifyUtf8();
}

void DumpWindow::classifyUtf8() {
  // Character by character from where the last load left off, each character once all its bytes
  // are loaded; a byte that starts no character it can be part of, or a stray continuation, has
  // no bit.
  std::vector<std::uint64_t>& bitmap = classes_[static_cast<unsigned>(ByteClass::Utf8)];
  const std::vector<std::uint64_t>& printable =
      classes_[static_cast<unsigned>(ByteClass::Printable)];
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(values_.data());
  const std::size_t count = values_.size();
  const bool whole = ended();
  std::size_t k = static_cast<std::size_t>(utf8Next_ - first_);
  while (k < count) {
    // Plain ASCII, as nearly all text is, eight bytes at a time.
    if (k % 8 == 0 && k + 8 <= count) {
      std::uint64_t eight;
      std::memcpy(&eight, bytes + k, 8);
      if ((eight & 0x8080808080808080u) == 0) {
        bitmap[k / 64] |= printable[k / 64] & std::uint64_t{0xFF} << (k % 64);
        k += 8;
        continue;
      }
    }
    if (bytes[k] < 0x80) {
      bitmap[k / 64] |= printable[k / 64] & std::uint64_t{1} << (k % 64);
      ++k;
      continue;
    }
    // A continuation byte no lead has taken, or a byte no character starts with.
    if (bytes[k] < 0xC2 || bytes[k] > 0xF4) {
      ++k;
      continue;
    }
    const std::size_t available = count - k < 4 ? count - k : 4;
    const std::size_t length = utf8CharLength(bytes + k, available);
    // A lead whose character runs on past the bytes loaded waits for the next load.
    if (length == 0 && available < 4 && !whole && bytes[k] >= 0xC0) break;
    if (length == 0) {
      ++k;
      continue;
    }
    for (std::size_t b = k; b < k + length; ++b) bitmap[b / 64] |= std::uint64_t{1} << (b % 64);
    k += length;
  }
  utf8Next_ = first_ + k;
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
  for (std::vector<std::uint64_t>& bitmap : classes_) {
    if (!bitmap.empty()) {
      bitmap.erase(bitmap.begin(), bitmap.begin() + static_cast<std::ptrdiff_t>(drop / 64));
    }
  }
  marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(drop));
  first_ += drop;
}

}  // namespace hexnote
