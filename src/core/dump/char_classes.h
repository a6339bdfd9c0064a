// Which bytes can be a string's characters, by how the characters are coded. No coding takes a
// control character, so that every string shows as one line of plain text.
#ifndef HEXNOTE_CORE_DUMP_CHAR_CLASSES_H_
#define HEXNOTE_CORE_DUMP_CHAR_CLASSES_H_

#include <cstddef>
#include <cstdint>

namespace hexnote {

// Whether a byte can be a string's character: printable ASCII.
constexpr bool isPrintable(std::uint8_t value) { return value >= 0x20 && value <= 0x7E; }

// Whether a 16-bit unit can be a character of a UTF-16 string: printable ASCII, as the units of
// names and text in the formats that store UTF-16 nearly always are (a wider set takes random
// pairs of bytes for characters far more often than it finds more strings).
constexpr bool isPrintableUnit(std::uint16_t unit) {
  return unit < 0x100 && isPrintable(static_cast<std::uint8_t>(unit));
}

// Whether a byte continues a UTF-8 sequence (10xxxxxx).
constexpr bool isContinuation(std::uint8_t value) { return (value & 0xC0) == 0x80; }

// The length of the UTF-8 character that `bytes` (`available` of them) starts with, when it is
// well formed, in its shortest form, not a surrogate, at most U+10FFFF and not a control character
// (C0, DEL or C1); otherwise 0. A character cut short by `available` is 0 too.
std::size_t utf8CharLength(const std::uint8_t* bytes, std::size_t available);

// Whether a code point is a combining mark of one of the alphabets from U+0370 to U+07FF
// (Cyrillic, Hebrew, Arabic, Syriac, Thaana, NKo). Such a mark belongs to a letter of its own
// alphabet: real text never puts one directly after an ASCII character.
bool isScriptMark(std::uint32_t codePoint);

// Writes the UTF-8 of `unit` (a printable unit: REQUIRES isPrintableUnit) at `out`; returns how
// many bytes.
inline std::size_t putUnitAsUtf8(std::uint16_t unit, char* out) {
  out[0] = static_cast<char>(unit);
  return 1;
}

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_CHAR_CLASSES_H_
