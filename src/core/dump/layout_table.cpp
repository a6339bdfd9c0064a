/*
 * Turns each known dump format into data that the generic row code can work with. A format's
 * settings function looks at one line and appends to `tries` the layouts that line could belong
 * to, often several, since one line rarely settles every option. rowStyle then translates a Layout
 * into the RowStyle that readRow and renderRow take. lineFits joins the two ways: a line belongs
 * to a layout when it can be read and, rendered again, gives the same characters. Offset tables
 * are the exception, judged by readTableLine alone.
 */
#include "core/dump/layout_table.h"

#include <algorithm>

#include "core/dump/layout_text.h"

namespace hexnote::layout {
namespace {

// The most bytes a line of od -w may show here.
constexpr unsigned kWidestOd = 1024;

// OdRadix::None falls to 16 here, a value rowStyle replaces with 0 so that no offset is read or
// written.
unsigned radixBase(OdRadix radix) {
  return radix == OdRadix::Octal ? 8 : radix == OdRadix::Decimal ? 10 : 16;
}

// xxd: how many bytes a full line holds and how they are grouped show in the width of the area of
// digits, which two blanks and the text column follow (unless the column is all blanks, gone with
// the line's trailing blanks), and in the spacing of the groups.
void xxdSettings(std::string_view line, std::vector<Layout>& tries) {
  line = trimLeft(line);
  const std::size_t colon = line.find(": ");
  // An offset has at least eight digits, so a colon found earlier cannot end one.
  if (colon == std::string_view::npos || colon < 8) return;
  const std::string_view rest = line.substr(colon + 2);
  // The first group; xxd -e stands a short one right.
  const std::string_view groupsOn = trimLeft(rest);
  std::size_t first = 0;
  while (first < groupsOn.size() && isHexDigit(groupsOn[first])) ++first;
  // Two digits make a byte, so an odd run is no group of pairs.
  if (first == 0 || first % 2 != 0) return;
  const bool several =
      first + 1 < groupsOn.size() && groupsOn[first] == ' ' && isHexDigit(groupsOn[first + 1]);
  // No line can hold fewer bytes than its first group shows, so the widths tried start there.
  for (unsigned columns = static_cast<unsigned>(first / 2); columns <= 256; ++columns) {
    // A line of several groups tells their size; a line of one, only that it is at least that.
    std::vector<unsigned> groups;
    if (several) {
      groups.push_back(static_cast<unsigned>(first / 2));
    } else {
      // `columns` itself stands for a line written as one single group. A lone group of 4 digits
      // with 8 columns allows groups of 8, 2 and 4 bytes, but not 16, which is wider than the
      // line.
      for (const unsigned group : {columns, 2u, 4u, 8u, 16u}) {
        if (2 * group >= first && group <= columns) groups.push_back(group);
      }
    }
    for (const unsigned group : groups) {
      // Two digits a byte and one blank between groups, the count of groups rounded up: 6 columns
      // in groups of 2 give 12 + 3 - 1 = 14, the length of "6865 6c6c 6f0a".
      const std::size_t width = 2 * columns + (columns + group - 1) / group - 1;
      // A line that ends within the width passes, since its text column may be gone; a longer one
      // must have the two blanks right there. Several widths can pass, and the candidates are told
      // apart only by lineFits.
      if (rest.size() > width && rest.substr(width, 2) != "  ") continue;
      // Neither the byte order nor the offset's radix is worked out from this line, so all four
      // combinations are offered.
      for (const bool swapped : {false, true}) {
        for (const bool decimal : {false, true}) {
          Layout layout;
          layout.kind = LayoutKind::Xxd;
          layout.columns = columns;
          layout.group = group;
          layout.swapped = swapped;
          layout.decimal = decimal;
          tries.push_back(layout);
        }
      }
    }
  }
}

void hexdumpSettings(std::string_view, std::vector<Layout>& tries) {
  Layout layout;
  layout.kind = LayoutKind::HexdumpCanonical;
  tries.push_back(layout);
}

void wordsSettings(std::string_view, std::vector<Layout>& tries) {
  Layout layout;
  layout.kind = LayoutKind::HexdumpWords;
  // One layout is changed and copied into `tries` at each turn; hexdumpSettings needs no such
  // loop, its format having no options here.
  for (const bool padded : {false, true}) {
    layout.paddedWords = padded;
    tries.push_back(layout);
  }
}

// od: any radix and unit; the first line shows how many bytes a full one holds (-w), or, if it is
// the last, at most that many; 16 unless told.
void odSettings(std::string_view line, std::vector<Layout>& tries) {
  Layout layout;
  layout.kind = LayoutKind::Od;
  Line read;
  for (const OdRadix radix : {OdRadix::Octal, OdRadix::Decimal, OdRadix::Hex, OdRadix::None}) {
    for (const OdUnit unit : {OdUnit::Byte, OdUnit::ByteText, OdUnit::Word, OdUnit::OctalWord,
                              OdUnit::Word4, OdUnit::Word8}) {
      layout.radix = radix;
      layout.unit = unit;
      // How many bytes the line shows, read as wide as od may write, its text column cut off.
      Layout probe = layout;
      // readLine refuses a line with more bytes than the layout's columns, so the probe gets the
      // widest limit while the real count is still unknown.
      probe.columns = kWidestOd;
      std::string_view bytes = trimLeft(line);
      if (unit == OdUnit::ByteText) {
        // Read as plain bytes, the line must lose its text column first, or the column's letters
        // would be taken for groups. The cut falls at the last two blanks before '>', so the
        // padding of a short line stays in `bytes` and can be measured below.
        probe.unit = OdUnit::Byte;
        bytes = bytes.substr(0, bytes.find("  >"));
      }
      const std::size_t shown = readLine(probe, bytes, read) ? read.pairs.size() / 2 : 0;
      // No bytes read means that the line does not have this radix and unit.
      if (shown == 0) continue;
      // A short line's text column stands where a full line's does: that tells the width.
      std::size_t columns = shown;
      if (unit == OdUnit::ByteText) {
        // The digits start after the blank that follows the offset; without an offset, trimLeft
        // has already brought them to the front.
        const std::size_t start = radix == OdRadix::None ? 0 : bytes.find(' ') + 1;
        // n bytes take 3n - 1 characters, two digits each and a blank between. A line of 6 bytes
        // padded to 47 characters gives (47 + 1) / 3 = 16 columns.
        columns = (bytes.size() - start + 1) / 3;
      }
      // A short line may be the last of a dump of 16 columns, so that width is offered before the
      // line's own. Where the line's own is 16 too, the push below adds it, once.
      if (shown <= 16 && columns != 16) {
        layout.columns = 16;
        tries.push_back(layout);
      }
      // Fails only where the measured width is smaller than the bytes read, which no padded line
      // can have.
      if (columns >= shown) {
        layout.columns = static_cast<unsigned>(columns);
        tries.push_back(layout);
      }
    }
  }
}

void arraySettings(std::string_view line, std::vector<Layout>& tries) {
  Layout layout;
  layout.kind = LayoutKind::CArray;
  // The head carries the array's name into the layout; a line that is no head adds no candidate.
  if (readArrayHead(line, layout.name)) tries.push_back(layout);
}

void hexylSettings(std::string_view, std::vector<Layout>& tries) {
  Layout layout;
  layout.kind = LayoutKind::Hexyl;
  for (const Border border : {Border::Unicode, Border::Ascii, Border::None}) {
    layout.border = border;
    tries.push_back(layout);
  }
}

void formatHexSettings(std::string_view, std::vector<Layout>& tries) {
  Layout layout;
  layout.kind = LayoutKind::FormatHex;
  for (const unsigned version : {7u, 5u}) {
    layout.version = version;
    tries.push_back(layout);
  }
}

// Format-Hex's own lines: what it dumps ("Path:", "Label:"), the heads of its columns and the rule
// under them.
bool formatHexHeading(std::string_view line) {
  // The test for an empty line is needed by the last case: find_first_not_of finds nothing in an
  // empty line either, which would make it a rule of dashes.
  return line.substr(0, 5) == "Path:" || line.substr(0, 6) == "Label:" ||
         line.substr(0, 12) == "Offset Bytes" ||
         line == "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F" ||
         (!line.empty() && line.find_first_not_of("- ") == std::string_view::npos);
}

// hexyl's borders: what stands before, between and after its columns.
struct HexylBorder {
  std::string_view left, afterOffset, middle, beforeText, inText;
};
// The views point at string literals and stay valid after the return. The borders of Border::None
// are blanks, as many characters wide as the drawn ones, so the columns keep their places.
HexylBorder hexylBorder(Border border) {
  switch (border) {
    case Border::Unicode:
      return {"\xE2\x94\x82", "\xE2\x94\x82 ", " \xE2\x94\x8A ", " \xE2\x94\x82", "\xE2\x94\x8A"};
    case Border::Ascii:
      return {"|", "| ", " | ", " |", "|"};
    case Border::None:
      break;
  }
  return {" ", "  ", "   ", "  ", " "};
}

void tsharkSettings(std::string_view, std::vector<Layout>& tries) {
  Layout layout;
  layout.kind = LayoutKind::Tshark;
  tries.push_back(layout);
}

// tcpdump -x and -xx, and -X and -XX with their text column; a table with one or without.
void textColumnSettings(LayoutKind kind, std::vector<Layout>& tries) {
  // Both variants are offered, the one without a text column first; tcpdump and the offset tables
  // differ here only in `kind`.
  Layout layout;
  layout.kind = kind;
  for (const bool text : {false, true}) {
    layout.textColumn = text;
    tries.push_back(layout);
  }
}
void tcpdumpSettings(std::string_view, std::vector<Layout>& tries) {
  textColumnSettings(LayoutKind::Tcpdump, tries);
}
void tableSettings(std::string_view, std::vector<Layout>& tries) {
  textColumnSettings(LayoutKind::Offsets, tries);
}

}  // namespace

// Built at the first call and shared from then on, so the references entryOf returns stay valid.
const std::vector<LayoutEntry>& layoutTable() {
  static const std::vector<LayoutEntry> table = {
      {LayoutKind::CArray, Form::Array, arraySettings},
      {LayoutKind::Xxd, Form::Rows, xxdSettings},
      {LayoutKind::HexdumpCanonical, Form::Rows, hexdumpSettings},
      {LayoutKind::HexdumpWords, Form::Rows, wordsSettings},
      {LayoutKind::Od, Form::Rows, odSettings},
      {LayoutKind::Tshark, Form::Packets, tsharkSettings},
      {LayoutKind::Tcpdump, Form::Packets, tcpdumpSettings},
      {LayoutKind::Hexyl, Form::Rows, hexylSettings},
      {LayoutKind::FormatHex, Form::Rows, formatHexSettings, formatHexHeading},
      {LayoutKind::Offsets, Form::Table, tableSettings},
  };
  return table;
}

// Each kind needs a row in the table: the result of the search is dereferenced as it is, and a
// kind without a row would give the end iterator.
const LayoutEntry& entryOf(LayoutKind kind) {
  const std::vector<LayoutEntry>& table = layoutTable();
  return *std::find_if(table.begin(), table.end(),
                       [kind](const LayoutEntry& entry) { return entry.kind == kind; });
}

// Starts from the defaults of RowStyle and sets only what a tool does differently. All the views
// it stores point at literals, so the style may outlive `layout`.
RowStyle rowStyle(const Layout& layout) {
  RowStyle style;
  style.base = offsetBase(layout);
  style.width = offsetWidth(layout);
  style.columns = bytesPerLine(layout);
  switch (layout.kind) {
    case LayoutKind::Xxd:  // 00000000: 6865 6c6c 6f0a  hello.
      style.afterOffset = ": ";
      style.group = layout.group;
      // With wholeWords left false, a short swapped group stands right instead of being filled up:
      // in groups of 4, the bytes 68 65 6c 6c 6f 0a give "6c6c6568" and then "0a6f" after four
      // blanks.
      style.littleEndian = layout.swapped;
      style.glyphs = Glyphs::Dots;
      break;
    case LayoutKind::HexdumpCanonical:  // 00000000  68 65 6c 6c 6f 0a  |hello.|
      style.afterOffset = "  ";
      // One blank more than the gap, set between the eighth and the ninth byte.
      style.middle = "  ";
      style.glyphs = Glyphs::Dots;
      style.textOpen = style.textClose = "|";
      break;
    case LayoutKind::HexdumpWords:  // 0000000 6568 6c6c 0a6f
      style.afterOffset = style.gap = layout.paddedWords ? "    " : " ";
      style.group = 2;
      // Bytes 68 65 are written "6568", and a lone last byte 0a becomes "000a". Read back, that
      // word gives two bytes, so the true length has to come from elsewhere, such as the offset of
      // the end line.
      style.littleEndian = style.wholeWords = true;
      break;
    case LayoutKind::Od:  // 0000000 062550 066154 005157
      // With base 0 readRow skips the offset, while renderRow still writes afterOffset, so these
      // lines begin with a blank that writtenAs looks for.
      if (layout.radix == OdRadix::None) style.base = 0;
      style.afterOffset = " ";
      style.group = static_cast<unsigned>(wordSize(layout));
      // Single bytes have no order and need no filling up, so both flags apply to words only.
      style.littleEndian = style.wholeWords = style.group > 1;
      // putGroup and readGroup test `octal` before the byte order and put the low byte first
      // themselves: 68 65 is 0x6568, written 062550.
      style.octal = layout.unit == OdUnit::OctalWord;
      if (layout.unit == OdUnit::ByteText) {
        style.glyphs = Glyphs::Dots;
        style.textOpen = ">";
        style.textClose = "<";
      }
      break;
    case LayoutKind::Tshark:  // 0000  68 65 6c 6c 6f 0a   hello.
      style.afterOffset = "  ";
      style.glyphs = Glyphs::Dots;
      style.beforeText = "   ";
      break;
    case LayoutKind::Tcpdump:  // <TAB>0x0000:  6865 6c6c 6f0a  hello.
      style.prefix = "0x";
      style.afterOffset = ":  ";
      style.group = 2;
      if (layout.textColumn) style.glyphs = Glyphs::Dots;
      // A byte of 0x20 is rendered as '.', so the text column holds no blanks of its own.
      style.blankShown = false;
      break;
    case LayoutKind::Hexyl: {  // │00000000│ 68 65 6c 6c 6f 0a ┊ │hello__┊│
      const HexylBorder border = hexylBorder(layout.border);
      style.prefix = border.left;
      style.afterOffset = border.afterOffset;
      style.middle = border.middle;
      style.glyphs = Glyphs::Hexyl;
      style.beforeText = border.beforeText;
      style.textMiddle = border.inText;
      // The border that opens the line also closes it.
      style.textClose = border.left;
      // framedEnd lets readRow take an offset followed by nothing but borders as the end line, and
      // makes renderRow write that line with its empty columns.
      style.padText = style.framedEnd = true;
      break;
    }
    case LayoutKind::FormatHex:  // 00000000   68 65 6C 6C 6F 0A  hello.
      style.upperOffset = true;
      // The same numbers as in offsetWidth, to be changed together; any version other than 5 gets
      // the 16 digits.
      style.width = layout.version == 5 ? 8 : 16;
      style.afterOffset = layout.version == 5 ? "   " : " ";
      style.glyphs = Glyphs::AnyMark;
      style.beforeText = layout.version == 5 ? "  " : " ";
      break;
    case LayoutKind::CArray:
    // Offset tables need no style, since readLine and writtenAs deal with them before asking for
    // one.
    case LayoutKind::Offsets:
      break;
  }
  return style;
}

Star starOf(const Layout& layout) {
  switch (layout.kind) {
    case LayoutKind::Xxd:
      return Star::Zeros;
    case LayoutKind::HexdumpCanonical:
    case LayoutKind::HexdumpWords:
    case LayoutKind::Hexyl:
      return Star::Repeats;
    case LayoutKind::Od:
      // Without offsets nothing tells how many lines a star stands for, so the count cannot be
      // recovered.
      return layout.radix == OdRadix::None ? Star::Lost : Star::Repeats;
    case LayoutKind::CArray:
    case LayoutKind::Tshark:
    case LayoutKind::Tcpdump:
    case LayoutKind::Offsets:
    case LayoutKind::FormatHex:
      break;
  }
  return Star::None;
}

// An end line is an offset alone, which od cannot write without offsets. Hexyl is not counted
// here, though its style has framedEnd.
bool hasEndLine(const Layout& layout) {
  return layout.kind == LayoutKind::HexdumpCanonical || layout.kind == LayoutKind::HexdumpWords ||
         (layout.kind == LayoutKind::Od && layout.radix != OdRadix::None);
}

// Only these three kinds take their width from the layout; for the others `columns` is ignored.
unsigned bytesPerLine(const Layout& layout) {
  return layout.kind == LayoutKind::Xxd || layout.kind == LayoutKind::CArray ||
                 layout.kind == LayoutKind::Od
             ? layout.columns
             : 16;
}

std::size_t wordSize(const Layout& layout) {
  if (layout.kind == LayoutKind::HexdumpWords) return 2;
  // xxd counts as 1 even where it swaps groups; rowStyle takes its group size from layout.group
  // instead.
  if (layout.kind != LayoutKind::Od) return 1;
  switch (layout.unit) {
    case OdUnit::Byte:
    case OdUnit::ByteText:
      return 1;
    case OdUnit::Word:
    case OdUnit::OctalWord:
      return 2;
    case OdUnit::Word4:
      return 4;
    case OdUnit::Word8:
      return 8;
  }
  return 1;
}

unsigned offsetBase(const Layout& layout) {
  if (layout.kind == LayoutKind::Od) return radixBase(layout.radix);
  return layout.kind == LayoutKind::Xxd && layout.decimal ? 10 : 16;
}

// The least number of digits, not a limit: putNumber receives it as the style's width, and longer
// offsets use more.
int offsetWidth(const Layout& layout) {
  switch (layout.kind) {
    case LayoutKind::Od:
      return layout.radix == OdRadix::Hex ? 6 : 7;
    case LayoutKind::HexdumpWords:
      return 7;
    case LayoutKind::Tshark:
    case LayoutKind::Tcpdump:
      return 4;
    case LayoutKind::Xxd:
    case LayoutKind::HexdumpCanonical:
    case LayoutKind::CArray:
    case LayoutKind::Offsets:
    case LayoutKind::Hexyl:
      break;
    case LayoutKind::FormatHex:
      return layout.version == 5 ? 8 : 16;
  }
  return 8;
}

// Expects `text` without its indentation. The check of the count matters where no text column
// follows, since readRow then takes every group up to the end of the line. After a false return
// `line` may be partly filled.
bool readLine(const Layout& layout, std::string_view text, Line& line) {
  if (layout.kind == LayoutKind::Offsets) return readTableLine(text, layout.textColumn, line);
  return readRow(rowStyle(layout), text, line) && line.pairs.size() / 2 <= bytesPerLine(layout);
}

// Takes the text with its indentation but without trailing blanks, which renderRow drops from its
// own line. For an offset table `rendered` is left as it was.
bool writtenAs(const Layout& layout, std::string_view text, const Line& line,
               std::string& rendered) {
  if (layout.kind == LayoutKind::Offsets) return true;
  const std::string_view body = trimLeft(text);
  renderRow(rowStyle(layout), line, rendered);
  // Where the tool's own line starts with a blank, as with od -A n, the text must be indented too.
  // How far does not matter, so a dump pasted with extra indentation still fits.
  const bool ownBlank = !rendered.empty() && isBlank(rendered.front());
  return sameLine(trimLeft(rendered), body) && (!ownBlank || body.size() < text.size());
}

// The order counts: readLine fills `line`, which writtenAs then renders for the comparison.
bool lineFits(const Layout& layout, std::string_view text, Line& line, std::string& rendered) {
  return readLine(layout, trimLeft(text), line) && writtenAs(layout, text, line, rendered);
}

bool isHeading(std::string_view line) {
  line = trimLeft(line);
  for (const LayoutEntry& entry : layoutTable()) {
    // Most formats have no headings of their own and leave the pointer null.
    if (entry.heading != nullptr && entry.heading(line)) return true;
  }
  return false;
}

// True for exactly one '*' among blanks and borders; a second one falls to the last branch and
// fails, and an empty line has none.
bool isStarLine(std::string_view line) {
  bool star = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const std::string_view rest = line.substr(k);
    if (rest.substr(0, 3) == "\xE2\x94\x82" || rest.substr(0, 3) == "\xE2\x94\x8A") {
      // The border takes three bytes in UTF-8: two are skipped here and the third by the loop.
      k += 2;  // hexyl's borders
    } else if (line[k] == '*' && !star) {
      star = true;
    } else if (!isBlank(line[k]) && line[k] != '|') {
      return false;
    }
  }
  return star;
}

// From "unsigned char hello_txt[] = {" it takes "hello_txt". `name` is already overwritten when
// the check of its characters fails, so it counts only after a true return.
bool readArrayHead(std::string_view line, std::string& name) {
  constexpr std::string_view kStart = "unsigned char ";
  constexpr std::string_view kEnd = "[] = {";
  line = trimLeft(line);
  // `<=` leaves at least one character for the name, which the look at name[0] below relies on.
  if (line.substr(0, kStart.size()) != kStart || line.size() <= kStart.size() + kEnd.size() ||
      line.substr(line.size() - kEnd.size()) != kEnd) {
    return false;
  }
  name = std::string(line.substr(kStart.size(), line.size() - kStart.size() - kEnd.size()));
  const auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  return !(name[0] >= '0' && name[0] <= '9') && std::all_of(name.begin(), name.end(), word);
}

}  // namespace hexnote::layout

namespace hexnote {

// Options at the tool's default are left out: groups of 4 with `swapped` and 6 columns give "xxd
// -e -c 6", since 4 is the default there and 2 without it.
std::string Layout::describe() const {
  switch (kind) {
    case LayoutKind::Xxd:
      return std::string("xxd") + (swapped ? " -e" : "") + (decimal ? " -d" : "") +
             (group != (swapped ? 4u : 2u) ? " -g " + std::to_string(group) : "") +
             (columns != 16 ? " -c " + std::to_string(columns) : "");
    case LayoutKind::HexdumpCanonical:
      return "hexdump -C";
    case LayoutKind::HexdumpWords:
      return paddedWords ? "hexdump -x" : "hexdump";
    case LayoutKind::Od: {
      // Both arrays are indexed by the enumerators' values, so their order must follow that of
      // OdRadix and OdUnit. The empty strings are od's defaults, octal offsets and octal words.
      const char* radixes[] = {"", " -A d", " -A x", " -A n"};
      const char* units[] = {" -t x1", " -t x1z", " -t x2", "", " -t x4", " -t x8"};
      return std::string("od") + radixes[static_cast<int>(radix)] + units[static_cast<int>(unit)] +
             (columns != 16 ? " -w" + std::to_string(columns) : "");
    }
    case LayoutKind::CArray:
      return "xxd -i";
    case LayoutKind::Tshark:
      return "tshark -x";
    case LayoutKind::Tcpdump:
      return textColumn ? "tcpdump -X" : "tcpdump -x";
    case LayoutKind::Offsets:
      return "a dump of offsets and bytes";
    case LayoutKind::Hexyl: {
      // Indexed by Border in the same way, the Unicode border being the default.
      const char* borders[] = {"", " --border ascii", " --border none"};
      return std::string("hexyl") + borders[static_cast<int>(border)];
    }
    case LayoutKind::FormatHex:
      return version == 5 ? "Format-Hex of Windows PowerShell 5.1" : "Format-Hex";
  }
  return "";
}

}  // namespace hexnote
