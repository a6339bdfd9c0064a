#include "reference/reference_finder.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>

#include "reference/reference_dump.h"

namespace hexnote::reference {
namespace {

bool isPrintable(std::uint8_t value) { return value >= 0x20 && value <= 0x7E; }

// Answers "where is the first non-printable byte at or after pos?" among the bytes pos, pos+stride,
// pos+2*stride, ... A candidate string is then checked in constant time instead of by reading its
// characters. Positions asked for never decrease, so every byte is read at most once per track.
class BadByteTrack {
 public:
  BadByteTrack(const HexDump& dump, std::size_t stride) : dump_(dump), stride_(stride) {}

  // The first non-printable byte in the sequence from pos, or a position past the end when there is
  // none. REQUIRES: pos is not below any earlier pos of this track, and has the track's alignment.
  std::size_t from(std::size_t pos) {
    if (bad_ < pos) bad_ = scan(pos);
    return bad_;
  }

 private:
  std::size_t scan(std::size_t j) const {
    const std::size_t count = dump_.byteCount();
    while (j < count && isPrintable(byteValue(dump_, static_cast<std::int64_t>(j)))) j += stride_;
    return j;
  }

  const HexDump& dump_;
  std::size_t stride_;
  std::size_t bad_ = 0;
};

// What the walk needs to know at the cursor, kept up to date as the cursor moves so that each step
// reads two new bytes: the four bytes that end at the cursor (the counts), and which of the 64
// bytes after it are not printable (the characters of most candidates).
class Lookahead {
 public:
  static constexpr std::size_t kSpan = 64;

  explicit Lookahead(const HexDump& dump) : dump_(dump), count_(dump.byteCount()) {
    if (count_ > 0) rebuild(0);
  }

  // REQUIRES: i >= the cursor's current position, i < byteCount().
  void moveTo(std::size_t i) {
    if (i - at_ > kSpan) {
      rebuild(i);
      return;
    }
    while (at_ < i) {
      ++at_;
      last4_ = last4_ >> 8 | static_cast<std::uint32_t>(value(at_)) << 24;
      bad_ = bad_ >> 1 | static_cast<std::uint64_t>(isBad(at_ + kSpan)) << (kSpan - 1);
    }
  }

  // The little-endian value of bytes i-3 to i, bytes before the dump counting as 0.
  std::uint32_t last4() const { return last4_; }
  // Bit b is set when byte i+1+b is not printable or is past the end of the dump.
  std::uint64_t bad() const { return bad_; }

 private:
  void rebuild(std::size_t i) {
    at_ = i;
    last4_ = 0;
    for (std::size_t k = i < 3 ? 0 : i - 3; k <= i; ++k) {
      last4_ = last4_ >> 8 | static_cast<std::uint32_t>(value(k)) << 24;
    }
    bad_ = 0;
    for (std::size_t b = 0; b < kSpan; ++b) {
      bad_ |= static_cast<std::uint64_t>(isBad(i + 1 + b)) << b;
    }
  }

  std::uint8_t value(std::size_t k) const { return byteValue(dump_, static_cast<std::int64_t>(k)); }
  bool isBad(std::size_t k) const { return k >= count_ || !isPrintable(value(k)); }

  const HexDump& dump_;
  std::size_t count_;
  std::size_t at_ = 0;
  std::uint32_t last4_ = 0;
  std::uint64_t bad_ = 0;
};

// The low `bits` bits set, for 1 <= bits <= 64.
std::uint64_t lowBits(std::size_t bits) { return ~std::uint64_t{0} >> (64 - bits); }

constexpr std::uint64_t kEveryOther = 0x5555555555555555u;  // bits 0, 2, 4, ...

void setMarks(HexDump& dump, std::size_t first, std::size_t last, Mark mark) {
  std::fill(dump.marks.begin() + static_cast<std::ptrdiff_t>(first),
            dump.marks.begin() + static_cast<std::ptrdiff_t>(last) + 1, mark);
}

}  // namespace

// Everything the walk carries from one position to the next.
struct StringFinder::Walk {
  Walk(HexDump& d, std::vector<Accepted>* a)
      : dump(d), accepted(a), count(d.byteCount()), ahead(d) {}

  HexDump& dump;
  std::vector<Accepted>* accepted;
  std::size_t count;
  std::size_t cursor = 0;
  Lookahead ahead;
  // For characters beyond the lookahead: one track for narrow strings, and one for each parity for
  // wide strings, whose characters are every other byte.
  BadByteTrack narrowTrack{dump, 1};
  BadByteTrack wideTracks[2] = {BadByteTrack(dump, 2), BadByteTrack(dump, 2)};
};

StringFinder::StringFinder(HexDump& dump, std::vector<Accepted>* accepted)
    : walk_(std::make_unique<Walk>(dump, accepted)) {}

StringFinder::~StringFinder() = default;

std::size_t StringFinder::walkTo(std::size_t limit) {
  Walk& w = *walk_;
  const std::size_t count = w.count;
  const std::size_t stop = std::min(limit, count);
  constexpr std::size_t kSpan = Lookahead::kSpan;
  std::size_t i = w.cursor;
  while (i < stop) {
    w.ahead.moveTo(i);
    const std::size_t left = count - i;  // byte i and all after it
    const std::uint32_t last4 = w.ahead.last4();
    if (i >= 3 && last4 < left) {
      // A plausible wide count decides this position alone, even when the string is rejected.
      const std::size_t units = last4;
      const std::size_t end = i + 2 * units;  // the high byte of the last unit
      if (units != 0 && end <= count) {
        // Characters at bits 0, 2, ..., 2 * (units - 1) of the lookahead, and beyond it.
        const bool printable = units <= kSpan / 2
                                   ? (w.ahead.bad() & kEveryOther & lowBits(2 * units - 1)) == 0
                                   : (w.ahead.bad() & kEveryOther) == 0 &&
                                         w.wideTracks[(i + 1) % 2].from(i + 1 + kSpan) > end - 1;
        if (printable) {
          // When the string ends the dump, the last unit's high byte may be missing.
          setMarks(w.dump, i - 3, std::min(end, count - 1), Mark::Wide);
          if (w.accepted) w.accepted->push_back({i - 3, true, last4});
          i = end + 1;
        }
      }
    } else if (i >= 1) {
      const std::size_t chars = last4 >> 16;
      if (chars != 0 && chars < left) {
        const bool printable =
            chars <= kSpan ? (w.ahead.bad() & lowBits(chars)) == 0
                           : w.ahead.bad() == 0 && w.narrowTrack.from(i + 1 + kSpan) > i + chars;
        if (printable) {
          setMarks(w.dump, i - 1, i + chars, Mark::Narrow);
          if (w.accepted) {
            w.accepted->push_back({i - 1, false, static_cast<std::uint32_t>(chars)});
          }
          i += chars;
        }
      }
    }
    ++i;
  }
  w.cursor = i;
  // A string found at position i marks from byte i - 3 on, so the bytes before that are settled.
  if (i >= count) return count;
  return i > 3 ? i - 3 : 0;
}

void findStrings(HexDump& dump) { StringFinder(dump).walkTo(dump.byteCount()); }

std::vector<Accepted> acceptedStrings(HexDump& dump) {
  std::vector<Accepted> accepted;
  StringFinder(dump, &accepted).walkTo(dump.byteCount());
  return accepted;
}

// A string's characters as the report writes them: a backslash doubled (narrow and wide strings
// hold no other character that is written as an escape).
static std::string reportText(const std::string& chars) {
  std::string written;
  for (const char c : chars) {
    if (c == '\\') written += '\\';
    written += c;
  }
  return written;
}

std::string stringReport(const HexDump& dump, const std::vector<Accepted>& accepted,
                         std::uint32_t minCount) {
  std::string report;
  for (const Accepted& found : accepted) {
    if (found.count < minCount) continue;
    const bool wide = found.wide;
    char offset[32];
    std::snprintf(offset, sizeof offset, "0x%08llx", static_cast<unsigned long long>(found.offset));
    const auto start = static_cast<std::int64_t>(found.offset + (wide ? 4 : 2));
    report +=
        std::string(offset) + (wide ? "\twide\t" : "\tnarrow\t") + std::to_string(found.count) +
        "\t" +
        reportText(wide ? extractWide(dump, start, found.count)
                        : extractNarrow(dump, start, static_cast<std::uint16_t>(found.count))) +
        "\n";
  }
  return report;
}

std::string extractWide(const HexDump& dump, std::int64_t start, std::uint32_t n) {
  std::string chars;
  const auto count = static_cast<std::int64_t>(dump.byteCount());
  if (start < 0) return chars;
  for (std::int64_t k = 0, at = start; k < n && at < count; ++k, at += 2) {
    chars.push_back(static_cast<char>(byteValue(dump, at)));
  }
  return chars;
}

std::string extractNarrow(const HexDump& dump, std::int64_t start, std::uint16_t n) {
  std::string chars;
  const auto count = static_cast<std::int64_t>(dump.byteCount());
  if (start < 0) return chars;
  for (std::int64_t k = 0, at = start; k < n && at < count; ++k, ++at) {
    chars.push_back(static_cast<char>(byteValue(dump, at)));
  }
  return chars;
}

}  // namespace hexnote::reference
