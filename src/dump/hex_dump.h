// A stretch of a dump: the digit characters as they were typed, two per byte, and one mark per byte
// saying which kind of string, if any, the byte belongs to.
//
// Bytes are never stored decoded: a byte's value is derived from its pair of characters when it is
// read, so the listing can write the characters back exactly as they were, case included.
#ifndef HEXNOTE_DUMP_HEX_DUMP_H_
#define HEXNOTE_DUMP_HEX_DUMP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexnote {

// What a byte belongs to. Only equality between marks matters; the numbers are never written out.
enum class ByteMark : std::uint8_t {
  Plain = 0,          // not part of an accepted string
  NarrowString = 32,  // part of a string behind a 2-byte count, count included
  WideString = 64,    // part of a UTF-16LE string behind a 4-byte count, count included
};

// The value of the pair of characters (hi, lo), as reading them as one hexadecimal number gives it:
// two hexadecimal digits give 0x00 to 0xFF; a digit followed by a non-digit gives that digit alone;
// a pair that does not convert (a non-digit first, or a 0 followed by x or X) gives 0.
std::uint8_t pairValue(char hi, char lo);

class HexDump {
 public:
  // Kept characters, letters and digits only; always an even number of them.
  std::string digits;
  // One mark per byte; Plain until the finder sets it.
  std::vector<ByteMark> marks;

  std::size_t byteCount() const { return digits.size() / 2; }

  // The two characters of byte i, or "" when i is outside the dump.
  std::string_view pairText(std::int64_t i) const;

  // REQUIRES: 0 <= i < byteCount()
  std::uint8_t byteValue(std::int64_t i) const {
    return pairValue(digits[static_cast<std::size_t>(2 * i)],
                     digits[static_cast<std::size_t>(2 * i + 1)]);
  }

  // Little-endian values of bytes i, i+1 (and i+2, i+3); 0 when any of them is outside the dump.
  std::uint16_t readU16(std::int64_t i) const;
  std::uint32_t readU32(std::int64_t i) const;
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_HEX_DUMP_H_
