// Which bytes can be a string's characters, by how the characters are coded. Narrow and wide
// strings take printable ASCII alone; the other shapes take TAB, LF and CR too, as the formats'
// text holds them (docstrings, licences, keys), and the report writes those as escapes so that
// every string stays one line. No coding takes another control character.
#ifndef HEXNOTE_CORE_DUMP_CHAR_CLASSES_H_
#define HEXNOTE_CORE_DUMP_CHAR_CLASSES_H_

#include <cstddef>
#include <cstdint>

namespace hexnote {

// Whether a byte can be a string's character: printable ASCII.
constexpr bool isPrintable(std::uint8_t value) { return value >= 0x20 && value <= 0x7E; }

// Whether a byte is TAB, LF or CR: the controls that text holds between its words and lines.
constexpr bool isTextSpace(std::uint8_t value) {
  return value == 0x09 || value == 0x0A || value == 0x0D;
}

// Whether a byte can be an ASCII character of a string of the shapes other than narrow and wide:
// printable, or TAB, LF or CR.
constexpr bool isTextByte(std::uint8_t value) { return isPrintable(value) || isTextSpace(value); }

// Whether a 16-bit unit can be a character of a UTF-16 string: printable ASCII, or TAB, LF or CR,
// as the units of names and text in the formats that store UTF-16 nearly always are (a wider set
// takes random pairs of bytes for characters far more often than it finds more strings).
constexpr bool isTextUnit(std::uint16_t unit) {
  return unit < 0x100 && isTextByte(static_cast<std::uint8_t>(unit));
}

// Whether a byte continues a UTF-8 sequence (10xxxxxx).
constexpr bool isContinuation(std::uint8_t value) { return (value & 0xC0) == 0x80; }

// The length of the UTF-8 character that `bytes` (`available` of them) starts with, when it is
// well formed, in its shortest form, not a surrogate, at most U+10FFFF and not a control character
// (C0 but TAB, LF and CR, DEL or C1); otherwise 0. A character cut short by `available` is 0 too.
std::size_t utf8CharLength(const std::uint8_t* bytes, std::size_t available);

// Whether a character would make what a terminal shows of a line differ from what it holds: one
// that turns the direction of the text around it (a name ending "\u202Etxt.exe" shows as
// "exe.txt") or one that shows as nothing (zero-width spaces and joiners, the byte order mark).
constexpr bool isHiddenOrTurning(std::uint32_t code) {
  return code == 0x061C || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2060 && code <= 0x2064) ||
         (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// Whether a code point is a combining mark of one of the alphabets from U+0370 to U+07FF
// (Cyrillic, Hebrew, Arabic, Syriac, Thaana, NKo). Such a mark belongs to a letter of its own
// alphabet: real text never puts one directly after an ASCII character.
bool isScriptMark(std::uint32_t codePoint);

// Writes the UTF-8 of `unit` (REQUIRES isTextUnit) at `out`; returns how many bytes.
inline std::size_t putUnitAsUtf8(std::uint16_t unit, char* out) {
  out[0] = static_cast<char>(unit);
  return 1;
}

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_CHAR_CLASSES_H_
