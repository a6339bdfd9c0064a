// Loading a dump exactly as its input rules are stated, one line and one character at a time, into
// a HexDump held whole: the measure that the streaming filter is held to.
#ifndef HEXNOTE_TESTS_REFERENCE_REFERENCE_DUMP_H_
#define HEXNOTE_TESTS_REFERENCE_REFERENCE_DUMP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexnote::reference {

// What a byte belongs to: no string, a narrow string or a wide string.
enum class Mark : std::uint8_t { Plain, Narrow, Wide };

// A whole dump: the digit characters as typed, two per byte, and one mark per byte.
struct HexDump {
  std::string digits;
  std::vector<Mark> marks;
  std::size_t byteCount() const { return digits.size() / 2; }
};

// Byte i is the pair of characters 2i and 2i+1 of the digits. Indexes outside the dump read as ""
// or 0, as the rules of the walk and the listing want them.

// The two characters of byte i, or "" when i is outside the dump.
std::string_view pairText(const HexDump& dump, std::int64_t i);

// REQUIRES: 0 <= i < byteCount()
std::uint8_t byteValue(const HexDump& dump, std::int64_t i);

// Little-endian values of bytes i, i+1 (and i+2, i+3); 0 when any of them is outside the dump.
std::uint16_t readU16(const HexDump& dump, std::int64_t i);
std::uint32_t readU32(const HexDump& dump, std::int64_t i);

// The kept characters of one line, already cut at its first '#': its ASCII letters and digits, a 0
// directly followed by a lower-case x dropped together with the x.
std::string filterDigits(std::string_view line);

// Appends one line, already cut at its first '#': its kept characters, paired from the start of
// the line (an odd last one dropped), and one Plain mark per new byte.
void appendLine(HexDump& dump, std::string_view line);

// The dump of a whole file's text: read line by line, each cut at its first '#'.
HexDump loadText(std::string_view text);

}  // namespace hexnote::reference

#endif  // HEXNOTE_TESTS_REFERENCE_REFERENCE_DUMP_H_
