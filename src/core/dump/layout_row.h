// One line of a tool's dump, read and written from the form its tool writes every line in: the
// offset column, the groups of the bytes, the text column. Written out again, a line read must be
// that line to the character: that is what makes a text a tool's dump and not a loose one.
#ifndef HEXNOTE_CORE_DUMP_LAYOUT_ROW_H_
#define HEXNOTE_CORE_DUMP_LAYOUT_ROW_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace hexnote::layout {

// How a text column shows the bytes.
enum class Glyphs {
  None,     // there is no text column
  Dots,     // printable ASCII as itself, the rest as '.'
  Hexyl,    // hexyl's: 0 for NUL, _ for white space, a bullet for other controls, a cross above
  AnyMark,  // printable ASCII as itself, the rest as any one character ('.', '?', U+FFFD)
};

// How a tool writes a line of bytes.
struct RowStyle {
  std::string_view prefix;       // before the offset: tcpdump's "0x", hexyl's border
  unsigned base = 16;            // the offset's radix; 0 for lines without one (od -A n)
  int width = 8;                 // the offset's digits, at least
  bool upperOffset = false;      // the offset's letters in capitals (Format-Hex)
  std::string_view afterOffset;  // between the offset and the first group
  unsigned columns = 16;         // bytes on a full line
  unsigned group = 1;            // bytes in a group
  bool littleEndian = false;     // a group written as a little-endian number
  bool wholeWords = false;       // a short last group filled up with bytes of 0 (od, hexdump)
  bool octal = false;            // a group of two bytes as six octal digits (od's own)
  std::string_view gap = " ";    // between groups
  std::string_view middle;       // between the halves of a line, where it is not the gap
  // The text column, after the groups padded to a full line's width: what stands before it, around
  // it and between its halves, and whether a short line's is padded too.
  Glyphs glyphs = Glyphs::None;
  std::string_view beforeText = "  ";
  std::string_view textOpen;
  std::string_view textMiddle;
  std::string_view textClose;
  bool padText = false;
  bool blankShown = true;  // a blank byte shown as a blank in the text column (tcpdump shows '.')
  bool framedEnd = false;  // the end line has the columns of a line, empty (hexyl)
};

// A line of a dump as read: its offset (0 where it has none), and the pairs it shows, as typed, in
// the order of the bytes; or the end line, an offset alone.
struct Line {
  std::uint64_t offset = 0;
  bool end = false;
  std::string pairs;
};

// What a rendered line holds where its tool writes one of several characters for a byte.
constexpr char kAnyGlyph = '\x01';

// Writes `line` as a tool of `style` does, trailing blanks dropped.
void renderRow(const RowStyle& style, const Line& line, std::string& out);
// Whether a text is a rendered line, kAnyGlyph standing for any one character.
bool sameLine(std::string_view rendered, std::string_view text);
// Reads the offset and pairs of a line of `style`, its indentation already dropped; false when it
// has not the fields of one. Whether it is written as the tool writes it is told by renderRow.
bool readRow(const RowStyle& style, std::string_view text, Line& line);

// Reads a line of a table of offsets and pairs that no one tool writes: an offset of four
// hexadecimal digits or more (or 0x and any), maybe a colon, then pairs apart by blanks or
// dashes, then, when the table has a `textColumn`, after two blanks or more the text of exactly
// those pairs, bare or between | or > and <.
bool readTableLine(std::string_view text, bool textColumn, Line& line);

}  // namespace hexnote::layout

#endif  // HEXNOTE_CORE_DUMP_LAYOUT_ROW_H_
