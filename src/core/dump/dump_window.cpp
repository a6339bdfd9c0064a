#include "core/dump/dump_window.h"

#include <algorithm>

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
      kept_(classes | classBit(ByteClass::Printable) | classBit(ByteClass::Zero) |
            ((classes & classBit(ByteClass::Utf8)) != 0 ? classBit(ByteClass::Text) : 0)) {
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
    const std::uint64_t bad =
        ~classes_[static_cast<unsigned>(ByteClass::Printable)][static_cast<std::size_t>(k / 64)] &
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
  const PairCase before = letters_;
  const std::size_t had = values_.size();
  if (!source_.next(pairs_ ? &digits_ : nullptr, values_, letters_)) return false;
  if (pairs_ && before != PairCase::Typed && letters_ == PairCase::Typed) {
    // Pairs in another case than before: those loaded before are written out in theirs.
    std::string earlier(2 * had, '\0');
    writePairs(values_.data(), had, before, earlier.data());
    digits_.insert(0, earlier);
  }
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
  const auto one = [this, &put](std::size_t at) {
    const auto value = static_cast<std::uint8_t>(values_[at]);
    put(ByteClass::Printable, at, isPrintable(value), 1);
    put(ByteClass::Text, at, isTextByte(value), 1);
    put(ByteClass::Zero, at, value == 0, 1);
    put(ByteClass::Below2, at, value < 2, 1);
    put(ByteClass::Below4, at, value < 4, 1);
    put(ByteClass::Below8, at, value < 8, 1);
    put(ByteClass::Below32, at, value < 32, 1);
    put(ByteClass::Below64, at, value < 64, 1);
  };
#ifdef __SSE2__
  // A whole word of each bitmap at a time, from sixteen bytes at a time: signed compares, so that
  // values from 0x80 up fail the first. Up to the next whole word one at a time.
  for (; k % 64 != 0 && k < count; ++k) one(k);
  {
    const __m128i belowSpace = _mm_set1_epi8(0x1F);
    const __m128i delete_ = _mm_set1_epi8(0x7F);
    const __m128i zero = _mm_setzero_si128();
    const bool small = (kept_ & (classBit(ByteClass::Below2) | classBit(ByteClass::Below4) |
                                 classBit(ByteClass::Below8) | classBit(ByteClass::Below32) |
                                 classBit(ByteClass::Below64))) != 0;
    const bool text = (kept_ & classBit(ByteClass::Text)) != 0;
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    std::uint64_t* const printable = classes_[static_cast<unsigned>(ByteClass::Printable)].data();
    std::uint64_t* const zeros = classes_[static_cast<unsigned>(ByteClass::Zero)].data();
    for (; k + 64 <= count; k += 64) {
      std::uint64_t words[8] = {};
      for (std::size_t part = 0; part < 4; ++part) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(values_.data() + k + 16 * part));
        const auto mask = [part](__m128i flags) {
          return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags)))
                 << (16 * part);
        };
        words[0] |= mask(_mm_and_si128(_mm_cmpgt_epi8(v, belowSpace), _mm_cmplt_epi8(v, delete_)));
        words[1] |= mask(_mm_cmpeq_epi8(v, zero));
        if (text) {
          words[7] |= mask(_mm_or_si128(
              _mm_cmpeq_epi8(v, tab),
              _mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn))));
        }
        if (small) {
          // Whether all but the low bits are clear.
          int which = 2;
          for (const int lowBits : {1, 3, 7, 31, 63}) {
            const __m128i low = _mm_set1_epi8(static_cast<char>(lowBits));
            words[which++] |= mask(_mm_cmpeq_epi8(_mm_andnot_si128(low, v), zero));
          }
        }
      }
      printable[k / 64] |= words[0];
      zeros[k / 64] |= words[1];
      if (text) classes_[static_cast<unsigned>(ByteClass::Text)][k / 64] |= words[0] | words[7];
      if (small) {
        int which = 2;
        for (const ByteClass kind : {ByteClass::Below2, ByteClass::Below4, ByteClass::Below8,
                                     ByteClass::Below32, ByteClass::Below64}) {
          if ((kept_ & classBit(kind)) != 0) {
            classes_[static_cast<unsigned>(kind)][k / 64] |= words[which];
          }
          ++which;
        }
      }
    }
  }
#endif
  for (; k < count; ++k) one(k);
  if ((kept_ & classBit(ByteClass::Utf8)) != 0) classifyUtf8();
}

void DumpWindow::classifyUtf8() {
  // Character by character from where the last load left off, each character once all its bytes
  // are loaded; a byte that starts no character it can be part of, or a stray continuation, has
  // no bit. A character's bytes after its lead are continuations, which are neither ASCII nor
  // leads: only leads and ASCII bytes need a look.
  std::vector<std::uint64_t>& bitmap = classes_[static_cast<unsigned>(ByteClass::Utf8)];
  const std::vector<std::uint64_t>& printable = classes_[static_cast<unsigned>(ByteClass::Text)];
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(values_.data());
  const std::size_t count = values_.size();
  const bool whole = ended();
  // Marks the character that starts at `at`, if one does; false when one may, once more is loaded.
  const auto character = [&](std::size_t at) {
    // Most leads in data are followed by no continuation: no character, at once.
    if (at + 1 < count && (bytes[at + 1] & 0xC0) != 0x80) return true;
    const std::size_t available = count - at < 4 ? count - at : 4;
    const std::size_t length = utf8CharLength(bytes + at, available);
    if (length == 0) return !(available < 4 && !whole);
    for (std::size_t b = at; b < at + length; ++b) bitmap[b / 64] |= std::uint64_t{1} << (b % 64);
    return true;
  };
  // One byte: ASCII, a lead, or a continuation (of a character marked already, or of none).
  const auto one = [&](std::size_t at) {
    if (bytes[at] < 0x80) {
      bitmap[at / 64] |= printable[at / 64] & std::uint64_t{1} << (at % 64);
      return true;
    }
    return bytes[at] < 0xC2 || bytes[at] > 0xF4 || character(at);
  };
  std::size_t k = static_cast<std::size_t>(utf8Next_ - first_);
  for (; k < count && k % 64 != 0; ++k) {
    if (!one(k)) {
      utf8Next_ = first_ + k;  // waits for the next load
      return;
    }
  }
#ifdef __SSE2__
  const __m128i leadLow = _mm_set1_epi8(static_cast<char>(0xC2));
  const __m128i leadSpan = _mm_set1_epi8(static_cast<char>(0xF4 - 0xC2));
  const __m128i belowContinuations = _mm_set1_epi8(-64);  // 0x80 to 0xBF are -128 to -65
  for (; k + 64 <= count; k += 64) {
    std::uint64_t high = 0;
    std::uint64_t leads = 0;
    std::uint64_t continuations = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k + 16 * part));
      const __m128i off = _mm_sub_epi8(v, leadLow);
      const __m128i inSpan = _mm_cmpeq_epi8(_mm_min_epu8(off, leadSpan), off);
      const auto mask = [part](__m128i flags) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags)))
               << (16 * part);
      };
      high |= mask(v);
      leads |= mask(inSpan);
      continuations |= mask(_mm_cmplt_epi8(v, belowContinuations));
    }
    bitmap[k / 64] |= printable[k / 64] & ~high;
    // Only a lead followed by a continuation can start a character of more than one byte (the
    // last lead's next byte is in the next word: it is looked at).
    leads &= continuations >> 1 | std::uint64_t{1} << 63;
    for (; leads != 0; leads &= leads - 1) {
      const std::size_t at = k + static_cast<std::size_t>(__builtin_ctzll(leads));
      if (!character(at)) {
        utf8Next_ = first_ + at;
        return;
      }
    }
  }
#endif
  for (; k < count && one(k); ++k) {
  }
  utf8Next_ = first_ + k;
}

void DumpWindow::copyTo(ByteStretch& stretch, std::uint64_t from, std::uint64_t to) const {
  assert(first_ <= from && from <= to && to <= end() && pairs_);
  const auto at = static_cast<std::size_t>(from - first_);
  const auto count = static_cast<std::size_t>(to - from);
  stretch.first = from;
  stretch.letters = letters_;
  if (letters_ == PairCase::Typed) {
    stretch.digits.assign(digits_, 2 * at, 2 * count);
  } else {
    stretch.digits.clear();
  }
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
  if (pairs_ && letters_ == PairCase::Typed) digits_.erase(0, 2 * drop);
  values_.erase(0, drop);
  for (std::vector<std::uint64_t>& bitmap : classes_) {
    if (!bitmap.empty()) {
      bitmap.erase(bitmap.begin(), bitmap.begin() + static_cast<std::ptrdiff_t>(drop / 64));
    }
  }
  marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(drop));
  first_ += drop;
}

std::uint64_t DumpWindow::rangeBits(std::uint64_t i, std::uint8_t low, std::uint8_t high) const {
  const std::uint64_t loaded = i < end() ? std::min<std::uint64_t>(64, end() - i) : 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(values_.data()) + (i - first_);
  std::uint64_t in = 0;
  std::uint64_t k = 0;
#ifdef __SSE2__
  if (loaded == 64) {
    const __m128i from = _mm_set1_epi8(static_cast<char>(low));
    const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
    for (; k < 64; k += 16) {
      const __m128i off =
          _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k)), from);
      const __m128i inSpan = _mm_cmpeq_epi8(_mm_min_epu8(off, span), off);
      in |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(inSpan))) << k;
    }
  }
#endif
  for (; k < loaded; ++k) {
    in |= std::uint64_t{bytes[k] >= low && bytes[k] <= high} << k;
  }
  return in;
}

}  // namespace hexnote
