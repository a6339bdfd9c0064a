#include "listing/listing_format.h"

#include <algorithm>
#include <cstring>
#include <string>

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
  for (std::uint32_t k = 0; k < count; ++k, at += step) {
    const int value = at < bytes.end() ? bytes.value(at) : bytes.ended ? -1 : beyond(at);
    if (value < 0) break;
    out.put(static_cast<char>(value));
    if (!out.settle()) return false;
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
// ends of a narrow count (1) and of a wide count (3).
constexpr std::uint64_t kSpecialSpan = 90;
struct SpecialPositions {
  bool at[kSpecialSpan]{};
  constexpr SpecialPositions() {
    for (std::uint64_t p = 0; p < kSpecialSpan; ++p) at[p] = p == 1 || p == 3 || endsLine(p);
  }
};
constexpr SpecialPositions kSpecial;

// Writes the bytes at `pairs`, `count` of them, as "0x", their pair and ", ". Returns where the
// text ends. REQUIRES: room for 7 characters a byte, and 2 more
char* putBytes(char* dst, const char* pairs, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    const char hi = pairs[2 * k];
    const char lo = pairs[2 * k + 1];
    if (hi == '0' && lo == 'x') {
      // Written as "0x0x" it would read back as two prefixes and lose the byte; the blank keeps
      // the x from being taken for one.
      std::memcpy(dst, "0x0 x, ", 7);
      dst += 7;
      continue;
    }
    // One eight-byte store (the value is laid out for a little-endian machine); the two bytes past
    // the six are overwritten by the next.
    const std::uint64_t text = std::uint64_t{'0'} | std::uint64_t{'x'} << 8 |
                               std::uint64_t{static_cast<unsigned char>(hi)} << 16 |
                               std::uint64_t{static_cast<unsigned char>(lo)} << 24 |
                               std::uint64_t{','} << 32 | std::uint64_t{' '} << 40;
    std::memcpy(dst, &text, 8);
    dst += 6;
  }
  return dst;
}

}  // namespace

bool ListingFormat::render(const ByteStretch& bytes, std::uint64_t from, std::uint64_t to,
                           BlockBuffer& out, const ReadBeyond& beyond) {
  if (from >= to) return true;
  const char* pairs = bytes.pairData(from);
  const ByteMark* marks = bytes.markData(from);
  if (!started_) {  // the first byte opens its run without an empty line
    started_ = true;
    previous_ = marks[0];
    position_ = ~std::uint64_t{0};
  }
  const std::uint64_t count = to - from;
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
    out.advance(static_cast<std::size_t>(putBytes(out.cursor(), pairs + 2 * k, 1) - out.cursor()));
    if (position_ < kSpecialSpan && kSpecial.at[position_]) {
      const std::uint64_t i = from + k;
      if (mark == ByteMark::WideString && position_ == 3) {
        const std::uint32_t units =
            std::uint32_t{bytes.value(i - 3)} | std::uint32_t{bytes.value(i - 2)} << 8 |
            std::uint32_t{bytes.value(i - 1)} << 16 | std::uint32_t{bytes.value(i)} << 24;
        if (!putAnnotation(out, bytes, beyond, units, i + 1, 2)) return false;
      } else if (mark == ByteMark::NarrowString && position_ == 1) {
        const std::uint32_t chars =
            std::uint32_t{bytes.value(i - 1)} | std::uint32_t{bytes.value(i)} << 8;
        if (!putAnnotation(out, bytes, beyond, chars, i + 1, 1)) return false;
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
    if (position_ + 1 < kSpecialSpan) {
      std::uint64_t next = position_ + 1;
      while (next < kSpecialSpan && !kSpecial.at[next]) ++next;
      if (next < kSpecialSpan) last = std::min(last, k + (next - position_ - 1));
    }
    std::uint64_t end = k;
    while (end < last && marks[end] == mark) ++end;
    while (k < end) {
      const std::uint64_t fits = (out.room() - 2) / 7;
      const std::uint64_t batch = std::min(end - k, fits);
      char* const start = out.cursor();
      out.advance(static_cast<std::size_t>(putBytes(start, pairs + 2 * k, batch) - start));
      position_ += batch;
      k += batch;
      if (!out.settle()) return false;
    }
  }
  return true;
}

}  // namespace hexnote
