#include "core/listing/listing_format.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace hexnote {
namespace {

// " # String[count]: \"chars\"" and a line end; the characters are the values of bytes first,
// first+step, ..., at most `count` of them, stopping at the end of the dump.
bool putAnnotation(BlockBuffer& out, const ByteStretch& bytes,
                   const ListingFormat::ReadBeyond& beyond, std::uint32_t count,
                   std::uint64_t first, std::uint64_t step) {
  out.put(" # String[");
  out.put(std::to_string(count));
  out.put("]: \"");
  std::uint64_t at = first;
  std::uint64_t left = count;
  for (; left > 0 && at < bytes.end(); --left, at += step) {
    out.put(static_cast<char>(bytes.value(at)));
    if (!out.settle()) return false;
  }
  // Past the bytes at hand, as many at a time as the block has room for.
  while (left > 0 && !bytes.ended) {
    const auto fits = static_cast<std::size_t>(std::min<std::uint64_t>(left, out.room()));
    const std::size_t got = beyond(at, step, fits, out.cursor());
    out.advance(got);
    if (!out.settle()) return false;
    if (got < fits) break;  // the end of the dump
    left -= got;
    at += got * step;
  }
  out.put('"');
  out.put(kLineEnd);
  return true;
}

// Long runs break after the positions 12, 23, ..., 89 within the run, and past 89 not at all.
constexpr bool endsLine(std::uint64_t position) {
  return position >= 12 && position <= 89 && (position - 1) % 11 == 0;
}

// The positions within a run after which more than the byte may follow: the line breaks, and the
// last byte of the count of each shape the listing marks. For each position, the next such
// position after it, or kSpecialSpan when there is none.
constexpr std::uint64_t kSpecialSpan = 90;
struct SpecialPositions {
  bool at[kSpecialSpan]{};
  std::uint8_t next[kSpecialSpan]{};
  SpecialPositions() {
    for (std::uint64_t p = 0; p < kSpecialSpan; ++p) at[p] = endsLine(p);
    for (const StringShape* shape : pairedShapes()) at[shape->countWidth() - 1] = true;
    std::uint8_t after = kSpecialSpan;
    for (std::uint64_t p = kSpecialSpan; p-- > 0;) {
      next[p] = after;
      if (at[p]) after = static_cast<std::uint8_t>(p);
    }
  }
};

const SpecialPositions& specialPositions() {
  static const SpecialPositions made;
  return made;
}

// Bytes whose pair is "0x": written as "0x0x" they would read back as two prefixes and lose the
// byte, so they are written "0x0 x, ", the blank keeping the x from being taken for one.
bool isPrefixPair(const char* pair) { return pair[0] == '0' && pair[1] == 'x'; }

// Writes one byte as "0x", its pair and ", ". Returns where the text ends. REQUIRES: room for 8
// characters
char* putByte(char* dst, const char* pair) {
  if (isPrefixPair(pair)) {
    std::memcpy(dst, "0x0 x, ", 7);
    return dst + 7;
  }
  // One eight-byte store (the value is laid out for a little-endian machine); the two bytes past
  // the six are overwritten by the next.
  const std::uint64_t text = std::uint64_t{'0'} | std::uint64_t{'x'} << 8 |
                             std::uint64_t{static_cast<unsigned char>(pair[0])} << 16 |
                             std::uint64_t{static_cast<unsigned char>(pair[1])} << 24 |
                             std::uint64_t{','} << 32 | std::uint64_t{' '} << 40;
  std::memcpy(dst, &text, 8);
  return dst + 6;
}

char* putBytesOneByOne(char* dst, const char* pairs, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) dst = putByte(dst, pairs + 2 * k);
  return dst;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight bytes at a time: their sixteen pair characters are shuffled into the 48 characters of
// their text, and the fixed characters put around them. Eight with a "0x" pair among them go one
// by one.
struct TextShuffles {
  std::uint8_t from[48]{};   // which pair character goes to each place, 0x80 for none
  std::uint8_t fixed[48]{};  // the fixed character in each place, 0 for a pair character's
  constexpr TextShuffles() {
    for (int k = 0; k < 8; ++k) {
      const char text[6] = {'0', 'x', 0, 0, ',', ' '};
      for (int c = 0; c < 6; ++c) {
        from[6 * k + c] = c == 2 || c == 3 ? static_cast<std::uint8_t>(2 * k + c - 2) : 0x80;
        fixed[6 * k + c] = static_cast<std::uint8_t>(text[c]);
      }
    }
  }
};
constexpr TextShuffles kShuffles;

__attribute__((target("ssse3"))) char* putBytesInEights(char* dst, const char* pairs,
                                                        std::size_t count) {
  const auto load = [](const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  const __m128i from[3] = {load(kShuffles.from), load(kShuffles.from + 16),
                           load(kShuffles.from + 32)};
  const __m128i fixed[3] = {load(kShuffles.fixed), load(kShuffles.fixed + 16),
                            load(kShuffles.fixed + 32)};
  const __m128i prefix = _mm_set1_epi16(static_cast<short>('0' | 'x' << 8));
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 2 * k));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, prefix)) != 0) {
      dst = putBytesOneByOne(dst, pairs + 2 * k, 8);
      continue;
    }
    for (int part = 0; part < 3; ++part) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * part),
                       _mm_or_si128(_mm_shuffle_epi8(v, from[part]), fixed[part]));
    }
    dst += 48;
  }
  return putBytesOneByOne(dst, pairs + 2 * k, count - k);
}
#endif

// Writes the bytes at `pairs`, `count` of them, as "0x", their pair and ", ". Returns where the
// text ends. REQUIRES: room for 7 characters a byte, and 2 more
char* putBytes(char* dst, const char* pairs, std::size_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool inEights = __builtin_cpu_supports("ssse3");
  if (inEights && count >= 8) return putBytesInEights(dst, pairs, count);
#endif
  return putBytesOneByOne(dst, pairs, count);
}

// How many of the marks from `marks` on, at most `limit`, are `mark`: eight compared at a time.
std::size_t sameMarks(const ByteMark* marks, std::size_t limit, ByteMark mark) {
  const std::uint64_t all = 0x0101010101010101u * static_cast<std::uint8_t>(mark);
  std::size_t k = 0;
  for (; k + 8 <= limit; k += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, marks + k, 8);
    if (eight != all) {
      // The lowest differing byte is the first in memory on a little-endian machine.
      return k + static_cast<std::size_t>(__builtin_ctzll(eight ^ all)) / 8;
    }
  }
  while (k < limit && marks[k] == mark) ++k;
  return k;
}

}  // namespace

bool ListingFormat::render(const ByteStretch& bytes, std::uint64_t from, std::uint64_t to,
                           const std::vector<FoundString>& strings, BlockBuffer& out,
                           const ReadBeyond& beyond) {
  if (from >= to) return true;
  const std::uint64_t count = to - from;
  const char* pairs = nullptr;
  if (bytes.letters == PairCase::Typed) {
    pairs = bytes.pairData(from);
  } else {
    if (pairs_.size() < 2 * count) pairs_.resize(static_cast<std::size_t>(2 * count));
    writePairs(bytes.values.data() + (from - bytes.first), static_cast<std::size_t>(count),
               bytes.letters, pairs_.data());
    pairs = pairs_.data();
  }
  const ByteMark* marks = bytes.markData(from);
  if (!started_) {  // the first byte opens its run without an empty line
    started_ = true;
    previous_ = marks[0];
    position_ = ~std::uint64_t{0};
  }
  const SpecialPositions& special = specialPositions();
  std::size_t next = 0;  // the first of `strings` that may begin a run still to come
  for (std::uint64_t k = 0; k < count;) {
    const ByteMark mark = marks[k];
    if (mark != previous_) {
      out.put(kLineEnd);
      out.put(kLineEnd);
      previous_ = mark;
      position_ = 0;
    } else {
      ++position_;
    }
    if (position_ == 0 && mark != ByteMark::Plain) {
      // The string that begins the run, the one annotated: the others in the run go on in it.
      // (The walk accepts one string at a byte, the one whose shape the mark is.)
      const std::uint64_t start = from + k;
      while (next < strings.size() && strings[next].offset < start) ++next;
      annotated_.reset();
      if (next < strings.size() && strings[next].offset == start) annotated_ = strings[next];
    }
    out.advance(static_cast<std::size_t>(putByte(out.cursor(), pairs + 2 * k) - out.cursor()));
    if (position_ < kSpecialSpan && special.at[position_]) {
      const StringShape* shape = shapeOfMark(mark);
      if (shape != nullptr && position_ + 1 == shape->countWidth()) {
        // A run of string bytes begins with a string the walk accepted: its record is had since.
        assert(annotated_ && annotated_->shape == shape);
        if (annotated_ && !putAnnotation(out, bytes, beyond, annotated_->count, annotated_->first,
                                         shape->unitWidth())) {
          return false;
        }
      } else if (endsLine(position_)) {
        out.put(kLineEnd);
      }
    }
    if (!out.settle()) return false;
    ++k;

    // The bytes after it that go on in the same run at ordinary positions need nothing but their
    // own text: up to the next position where more may follow, the end of the run, or of the
    // bytes at hand.
    std::uint64_t last = count;
    if (position_ < kSpecialSpan && special.next[position_] < kSpecialSpan) {
      last = std::min(last, k + (special.next[position_] - position_ - 1));
    }
    const std::uint64_t end = k + sameMarks(marks + k, static_cast<std::size_t>(last - k), mark);
    while (k < end) {
      const std::uint64_t fits = (out.room() - 2) / 7;
      const std::uint64_t batch = std::min(end - k, fits);
      char* const start = out.cursor();
      out.advance(static_cast<std::size_t>(
          putBytes(start, pairs + 2 * k, static_cast<std::size_t>(batch)) - start));
      position_ += batch;
      k += batch;
      if (!out.settle()) return false;
    }
  }
  return true;
}

}  // namespace hexnote
