// The tools' layouts written out from bytes, as the tools write them: an implementation apart from
// the reader's, so that the tests can hold the reader to "a text is taken for a layout only when it
// is exactly what the tool would write".
#ifndef HEXNOTE_TESTS_LAYOUT_RENDER_H_
#define HEXNOTE_TESTS_LAYOUT_RENDER_H_

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/dump/dump_layout.h"

namespace hexnote::test {

inline int pairValue(const std::string& pair) { return std::stoi(pair, nullptr, 16); }

// The text column: printable ASCII as itself, the rest as '.'; tcpdump shows a blank as '.' too.
inline char shownChar(const std::string& pair, bool blank = true) {
  const int value = pairValue(pair);
  return value >= (blank ? 0x20 : 0x21) && value <= 0x7e ? static_cast<char>(value) : '.';
}

inline std::string number(const char* format, unsigned long long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Blanks are spaces and tabs: a tab left at the end of a line typed by hand is set aside too.
inline std::string withoutTrailingBlanks(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

// How od writes its offsets.
inline const char* odOffset(OdRadix radix) {
  switch (radix) {
    case OdRadix::Octal:
      return "%07llo";
    case OdRadix::Decimal:
      return "%07llu";
    case OdRadix::Hex:
      return "%06llx";
    case OdRadix::None:
      break;
  }
  return "";
}

// The pairs of a little-endian word of `size` bytes, as a number in hexadecimal; missing high
// bytes are 0.
inline std::string word(const std::vector<std::string>& row, std::size_t at, std::size_t size = 2) {
  std::string number;
  for (std::size_t k = at + size; k-- > at;) number += k < row.size() ? row[k] : "00";
  return number;
}

// What hexyl draws its columns with.
struct HexylMarks {
  std::string left, middle;
};
inline HexylMarks hexylMarks(Border border) {
  switch (border) {
    case Border::Unicode:
      return {"\u2502", "\u250a"};
    case Border::Ascii:
      return {"|", "|"};
    case Border::None:
      break;
  }
  return {" ", " "};
}

// hexyl's character for a byte: 0 for NUL, printable ASCII as itself, _ for tab, line feed, form
// feed and carriage return, a bullet for the other ASCII, a cross for the rest.
inline std::string hexylGlyph(const std::string& pair) {
  const int value = pairValue(pair);
  if (value == 0) return "0";
  if (value >= 0x20 && value <= 0x7e) return std::string(1, static_cast<char>(value));
  if (value == 0x09 || value == 0x0a || value == 0x0c || value == 0x0d) return "_";
  return value < 0x80 ? "\u2022" : "\u00d7";
}

// A line of bytes at `offset` in a layout that writes lines (not the C array), without its line
// feed and its trailing blanks.
inline std::string renderRow(const Layout& layout, unsigned long long offset,
                             const std::vector<std::string>& row) {
  std::string shown;
  for (const std::string& pair : row) shown += shownChar(pair);
  std::string line;
  switch (layout.kind) {
    case LayoutKind::Xxd: {
      std::string hex;
      for (std::size_t from = 0; from < row.size(); from += layout.group) {
        if (from > 0) hex += ' ';
        const std::size_t to = std::min<std::size_t>(from + layout.group, row.size());
        if (layout.swapped) {
          hex += std::string(2 * (from + layout.group - to), ' ');
          for (std::size_t k = to; k-- > from;) hex += row[k];
        } else {
          for (std::size_t k = from; k < to; ++k) hex += row[k];
        }
      }
      const std::size_t groups = (layout.columns + layout.group - 1) / layout.group;
      hex.resize(2 * layout.columns + groups - 1, ' ');
      line = number(layout.decimal ? "%08llu: " : "%08llx: ", offset) + hex + "  " + shown;
      break;
    }
    case LayoutKind::HexdumpCanonical: {
      std::string hex;
      for (std::size_t i = 0; i < 16; ++i) {
        hex += i < row.size() ? row[i] + " " : "   ";
        if (i == 7) hex += ' ';
      }
      line = number("%08llx  ", offset) + hex + " |" + shown + "|";
      break;
    }
    case LayoutKind::HexdumpWords:
      line = number("%07llx", offset);
      for (std::size_t k = 0; k < row.size(); k += 2) {
        line += (layout.paddedWords ? "    " : " ") + word(row, k);
      }
      break;
    case LayoutKind::Od:
      if (layout.radix != OdRadix::None) line = number(odOffset(layout.radix), offset);
      switch (layout.unit) {
        case OdUnit::Byte:
        case OdUnit::ByteText:
          for (const std::string& pair : row) line += " " + pair;
          if (layout.unit == OdUnit::ByteText) {
            line += std::string(3 * (layout.columns - row.size()), ' ') + "  >" + shown + "<";
          }
          break;
        case OdUnit::Word:
        case OdUnit::Word4:
        case OdUnit::Word8: {
          const std::size_t size = layout.unit == OdUnit::Word    ? 2
                                   : layout.unit == OdUnit::Word4 ? 4
                                                                  : 8;
          for (std::size_t k = 0; k < row.size(); k += size) line += " " + word(row, k, size);
          break;
        }
        case OdUnit::OctalWord:
          for (std::size_t k = 0; k < row.size(); k += 2) {
            line += number(" %06llo", std::stoull(word(row, k), nullptr, 16));
          }
          break;
      }
      break;
    case LayoutKind::Tshark: {
      line = number("%04llx  ", offset);
      for (std::size_t i = 0; i < 16; ++i) line += i < row.size() ? row[i] + " " : "   ";
      line += "  " + shown;
      break;
    }
    case LayoutKind::Tcpdump: {
      line = number("\t0x%04llx:  ", offset);
      std::string hex;
      for (std::size_t k = 0; k < row.size(); k += 2) {
        if (k > 0) hex += ' ';
        hex += row[k] + (k + 1 < row.size() ? row[k + 1] : "");
      }
      if (layout.textColumn) {
        hex.resize(39, ' ');
        hex += "  ";
        for (const std::string& pair : row) hex += shownChar(pair, false);
      }
      line += hex;
      break;
    }
    case LayoutKind::Hexyl: {
      const HexylMarks marks = hexylMarks(layout.border);
      line = marks.left + number("%08llx", offset) + marks.left + " ";
      for (std::size_t i = 0; i < 16; ++i) {
        if (i == 8) line += marks.middle + " ";
        line += i < row.size() ? row[i] + " " : "   ";
      }
      line += marks.left;
      for (std::size_t i = 0; i < 16; ++i) {
        if (i == 8) line += marks.middle;
        line += i < row.size() ? hexylGlyph(row[i]) : " ";
      }
      line += marks.left;
      break;
    }
    case LayoutKind::FormatHex: {
      // Format-Hex shows other bytes than printable ASCII as '.' or '?': either reads.
      std::string hex;
      for (std::size_t i = 0; i < 16; ++i)
        hex += (i > 0 ? " " : "") + (i < row.size() ? row[i] : "  ");
      line = layout.version == 5 ? number("%08llX   ", offset) + hex + "  " + shown
                                 : number("%016llX ", offset) + hex + " " + shown;
      break;
    }
    case LayoutKind::CArray:
    case LayoutKind::Offsets:
      break;
  }
  return withoutTrailingBlanks(line);
}

// xxd -a, line by line as xxd decides: of a run of lines of zeros, the first is written; a second
// is held and written only if the run ends there; from the third on, the run is a `*`, and at the
// end of the data its last line is written again after it.
inline std::string renderXxdAutoskip(const Layout& layout, const std::vector<std::string>& pairs) {
  std::string text;
  std::string held;
  int zeroSeen = 0;
  const auto line = [&](const std::string& shown, int nonzero) {
    if (nonzero == 0 && zeroSeen == 1) held = shown;
    if (nonzero != 0 || zeroSeen++ == 0) {
      if (nonzero != 0) {
        if (nonzero < 0) --zeroSeen;
        if (zeroSeen == 2) text += held;
        if (zeroSeen > 2) text += "*\n";
      }
      if (nonzero >= 0 || zeroSeen > 0) text += shown;
      if (nonzero != 0) zeroSeen = 0;
    }
  };
  std::string shown;
  for (std::size_t at = 0; at < pairs.size(); at += layout.columns) {
    const std::vector<std::string> row(
        pairs.begin() + static_cast<std::ptrdiff_t>(at),
        pairs.begin() +
            static_cast<std::ptrdiff_t>(std::min<std::size_t>(at + layout.columns, pairs.size())));
    shown = renderRow(layout, layout.firstOffset + at, row) + "\n";
    const bool zeros =
        std::all_of(row.begin(), row.end(), [](const std::string& pair) { return pair == "00"; });
    // A short last line is always written, as one with other bytes.
    line(shown, row.size() < layout.columns || !zeros ? 1 : 0);
  }
  if (!pairs.empty() && pairs.size() % layout.columns == 0) line(shown, -1);
  return text;
}

// hexyl's `*` line, in its borders.
inline std::string hexylStar(const Layout& layout) {
  const HexylMarks marks = hexylMarks(layout.border);
  return withoutTrailingBlanks(marks.left + "*       " + marks.left + std::string(25, ' ') +
                               marks.middle + std::string(25, ' ') + marks.left +
                               std::string(8, ' ') + marks.middle + std::string(8, ' ') +
                               marks.left) +
         "\n";
}

// The whole text a tool writes for `pairs`; `squeeze` lines that repeat the one before as `*`
// (hexdump and od do unless told not to). Packet tools: one packet.
inline std::string renderLayout(const Layout& layout, const std::vector<std::string>& pairs,
                                bool squeeze) {
  std::string text;
  const bool array = layout.kind == LayoutKind::CArray;
  const std::size_t columns =
      layout.kind == LayoutKind::Xxd || layout.kind == LayoutKind::Od || array ? layout.columns
                                                                               : 16;
  if (array) text += "unsigned char " + layout.name + "[] = {\n";
  if (layout.kind == LayoutKind::FormatHex) {
    text +=
        layout.version == 5
            ? "\n           Path: C:\\data.bin\n\n           00 01 02 03 04 05 06 07 08 09 0A 0B "
              "0C 0D 0E 0F\n\n"
            : "   Label: C:\\data.bin\n\n          Offset Bytes                                  "
              "         Ascii\n                 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E "
              "0F\n          ------ ----------------------------------------------- -----\n";
  }
  if (squeeze && layout.kind == LayoutKind::Xxd) return renderXxdAutoskip(layout, pairs);
  std::vector<std::string> last;
  bool starred = false;
  for (std::size_t at = 0; at < pairs.size(); at += columns) {
    const std::vector<std::string> row(
        pairs.begin() + static_cast<std::ptrdiff_t>(at),
        pairs.begin() + static_cast<std::ptrdiff_t>(std::min(at + columns, pairs.size())));
    if (squeeze && layout.kind != LayoutKind::Xxd && row == last && row.size() == columns) {
      if (!starred) text += layout.kind == LayoutKind::Hexyl ? hexylStar(layout) : "*\n";
      starred = true;
      continue;
    }
    starred = false;
    last = row;
    if (array) {
      text += " ";
      for (std::size_t i = 0; i < row.size(); ++i) {
        text += std::string(" ") + (layout.upper ? "0X" : "0x") + row[i];
        if (at + i + 1 < pairs.size()) text += ",";
      }
      text += "\n";
      continue;
    }
    const bool packet = layout.kind == LayoutKind::Tshark || layout.kind == LayoutKind::Tcpdump;
    text += renderRow(layout, (packet ? 0 : layout.firstOffset) + at, row) + "\n";
  }
  const unsigned long long end = layout.firstOffset + pairs.size();
  switch (layout.kind) {
    case LayoutKind::HexdumpCanonical:
      if (!pairs.empty() || layout.firstOffset != 0) text += number("%08llx\n", end);
      break;
    case LayoutKind::HexdumpWords:
      if (!pairs.empty() || layout.firstOffset != 0) text += number("%07llx\n", end);
      break;
    case LayoutKind::Od:
      if (layout.radix != OdRadix::None) text += number(odOffset(layout.radix), end) + "\n";
      break;
    case LayoutKind::CArray:
      text += "};\nunsigned int " + layout.name + "_len = " + std::to_string(pairs.size()) + ";\n";
      break;
    case LayoutKind::Hexyl:
      // After a * at the end, the end offset in the columns of an empty line.
      if (starred) text += renderRow(layout, end, {}) + "\n";
      break;
    case LayoutKind::Xxd:
    case LayoutKind::Tshark:
    case LayoutKind::Tcpdump:
    case LayoutKind::Offsets:
    case LayoutKind::FormatHex:
      break;
  }
  return text;
}

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_LAYOUT_RENDER_H_
