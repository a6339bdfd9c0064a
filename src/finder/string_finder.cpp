#include "finder/string_finder.h"

#include <algorithm>
#include <cstddef>

namespace hexnote {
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
    if (bad_ >= pos && scanned_) return bad_;
    const std::size_t count = dump_.byteCount();
    std::size_t j = pos;
    while (j < count && isPrintable(dump_.byteValue(static_cast<std::int64_t>(j)))) j += stride_;
    bad_ = j;
    scanned_ = true;
    return bad_;
  }

 private:
  const HexDump& dump_;
  std::size_t stride_;
  std::size_t bad_ = 0;
  bool scanned_ = false;
};

void setMarks(HexDump& dump, std::size_t first, std::size_t last, ByteMark mark) {
  std::fill(dump.marks.begin() + static_cast<std::ptrdiff_t>(first),
            dump.marks.begin() + static_cast<std::ptrdiff_t>(last) + 1, mark);
}

}  // namespace

void findStrings(HexDump& dump) {
  const std::size_t count = dump.byteCount();
  BadByteTrack narrowTrack(dump, 1);
  // A wide string's characters are every other byte: one track for each parity.
  BadByteTrack wideTracks[2] = {BadByteTrack(dump, 2), BadByteTrack(dump, 2)};

  std::size_t i = 0;
  while (i < count) {
    const std::size_t left = count - i;  // byte i and all after it
    if (i >= 3) {
      const std::uint64_t units = dump.readU32(static_cast<std::int64_t>(i - 3));
      if (units < left) {
        // A plausible wide count decides this position alone, even when the string is rejected.
        const std::size_t end =
            i + 2 * static_cast<std::size_t>(units);  // high byte of the last unit
        if (units != 0 && end <= count && wideTracks[(i + 1) % 2].from(i + 1) > end - 1) {
          // When the string ends the dump, the last unit's high byte may be missing.
          setMarks(dump, i - 3, std::min(end, count - 1), ByteMark::WideString);
          i = end + 1;
        }
        ++i;
        continue;
      }
    }
    if (i >= 1) {
      const std::size_t chars = dump.readU16(static_cast<std::int64_t>(i - 1));
      if (chars != 0 && chars < left && narrowTrack.from(i + 1) > i + chars) {
        setMarks(dump, i - 1, i + chars, ByteMark::NarrowString);
        i += chars;
      }
    }
    ++i;
  }
}

std::string extractWide(const HexDump& dump, std::int64_t start, std::uint32_t n) {
  std::string chars;
  const auto count = static_cast<std::int64_t>(dump.byteCount());
  if (start < 0) return chars;
  for (std::int64_t k = 0, at = start; k < n && at < count; ++k, at += 2) {
    chars.push_back(static_cast<char>(dump.byteValue(at)));
  }
  return chars;
}

std::string extractNarrow(const HexDump& dump, std::int64_t start, std::uint16_t n) {
  std::string chars;
  const auto count = static_cast<std::int64_t>(dump.byteCount());
  if (start < 0) return chars;
  for (std::int64_t k = 0, at = start; k < n && at < count; ++k, ++at) {
    chars.push_back(static_cast<char>(dump.byteValue(at)));
  }
  return chars;
}

}  // namespace hexnote
