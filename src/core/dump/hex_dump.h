// A stretch of a dump: the digit characters as they were typed, two per byte, and one mark per byte
// saying which kind of string, if any, the byte belongs to.
//
// The characters are kept as they were typed, so that the listing writes them back exactly, case
// included; a byte's value is derived from them (pairValue).
#ifndef HEXNOTE_CORE_DUMP_HEX_DUMP_H_
#define HEXNOTE_CORE_DUMP_HEX_DUMP_H_

#include <cstddef>
#include <cstdint>
#include <string>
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

// The values of the `count` pairs at `digits` into `values`, as pairValue gives them.
void pairValues(const char* digits, std::size_t count, char* values);

// Whether a byte can be a string's character: printable ASCII.
constexpr bool isPrintable(std::uint8_t value) { return value >= 0x20 && value <= 0x7E; }

class HexDump {
 public:
  // Kept characters, letters and digits only; always an even number of them.
  std::string digits;
  // One mark per byte; Plain until the finder sets it.
  std::vector<ByteMark> marks;

  std::size_t byteCount() const { return digits.size() / 2; }
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_HEX_DUMP_H_
