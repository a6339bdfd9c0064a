// The rules a line of a tool's dump is looked at by before any layout reads it: digits and
// numbers, blanks as they arrive from elsewhere, the notes and marks set aside, and the tell-tales
// of an offset or of a line that holds no bytes at all.
#ifndef HEXNOTE_CORE_DUMP_LAYOUT_TEXT_H_
#define HEXNOTE_CORE_DUMP_LAYOUT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexnote::layout {

inline bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline int hexValue(char c) { return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10; }

std::string_view trimRight(std::string_view text);
std::string_view trimLeft(std::string_view text);

// `value` in `base`, at least `width` digits, as printf's %0*llx, %0*llo or %0*llu.
void putNumber(std::string& out, std::uint64_t value, unsigned base, int width, bool upper = false);
// The number at the start of `text` in `base` (lower-case digits, as the tools write offsets, or
// capitals), and how many digits it took; false when there is none or it does not fit.
bool readNumber(std::string_view text, unsigned base, std::uint64_t& value, std::size_t& digits,
                bool upper = false);
// The value of byte `k` of a string of pairs.
inline std::uint8_t byteAt(std::string_view pairs, std::size_t k) {
  return static_cast<std::uint8_t>(hexValue(pairs[2 * k]) * 16 + hexValue(pairs[2 * k + 1]));
}

// A line without the marks an editor or a copy leaves: a byte-order mark at its start (where files
// were joined, anywhere) and the CR of a CR LF line end.
std::string_view withoutMarks(std::string_view line);
// A line as the tools write it: a terminal's colour sequences (hexyl) dropped, a tab (an editor,
// unexpand) as the blanks up to the next column of eight, NBSP and the other Unicode spaces (text
// copied from a web page) as one blank each. Other lines are given back as they are; `buffer`
// holds a line that changed.
std::string_view plainLine(std::string_view line, std::string& buffer);

// A line set aside wherever it stands: blank, or a `#` comment.
bool setAside(std::string_view line);
// The ways a line with a comment at its end may read without it: cut at each '#' that follows a
// blank, the blanks before it dropped.
std::vector<std::string_view> withoutComments(std::string_view line);

// Whether a line starts with an offset followed by a colon and a pair: "00000010: 05", "0x1000:
// 05", "0010: 05". A loose dump never writes a colon there.
bool offsetWithColon(std::string_view line);
// Whether a line starts with an offset of six to sixteen digits (four or five, then two blanks)
// followed by blanks and a pair or a word of four or six digits standing apart, as hexdump, od,
// the packet tools and tables write it: "0000010 05 00", "00000010  6568"; and that offset. False
// for anything else, a line of 8-digit groups among them.
bool offsetWithBlanks(std::string_view line, std::uint64_t& offset);
// Whether a line starts with an offset between borders, as hexyl draws them: "│00000010│",
// "|00000010|".
bool offsetInBorders(std::string_view line);
// Whether a line starts as tcpdump's offset does, but for its first two characters: "Ox0020:".
// After the tab that tcpdump starts its lines of bytes with, such a line is a damaged one.
bool damagedOffset(std::string_view line);
// Whether a line holds no bytes of a dump: a title, a shell prompt, a Markdown fence, a border.
// It has no letter or digit at all, or a letter that no pair has (beyond f; the x of a 0x aside),
// and neither starts like a line of bytes (an offset, a `*`) nor holds several groups of digits,
// as a damaged line of bytes would; nor is it made of digits, x, commas and blanks alone ("00x42"
// is a mistyped 0x42, never a title).
bool isFraming(std::string_view line);

}  // namespace hexnote::layout

#endif  // HEXNOTE_CORE_DUMP_LAYOUT_TEXT_H_
