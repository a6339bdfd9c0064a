// The tools' layouts written out from bytes, as the tools write them: an implementation apart from
// the reader's, so that the tests can hold the reader to "a text is taken for a layout only when it
// is exactly what the tool would write".
#ifndef HEXNOTE_TESTS_LAYOUT_RENDER_H_
#define HEXNOTE_TESTS_LAYOUT_RENDER_H_

#include <cstdio>
#include <string>
#include <vector>

#include "core/dump/dump_layout.h"

namespace hexnote::test {

// std::stoi throws when a pair has no leading hexadecimal digit, as with "zz", so pass hexadecimal
// pairs only.
inline int pairValue(const std::string& pair) { return std::stoi(pair, nullptr, 16); }

// The range is printable ASCII, blank included: "41" shows as A, "0a" as a dot.
inline char shownChar(const std::string& pair) {
  const int value = pairValue(pair);
  return value >= 0x20 && value <= 0x7e ? static_cast<char>(value) : '.';
}

// The width is a minimum, not a cut: 0x1234567 at width 6 still comes out with all seven digits.
inline std::string hexNumber(unsigned long long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llx", width, value);
  return text;
}

// One line of bytes; `squeeze` lines that repeat the one before as `*`.
inline std::string renderLayout(const Layout& layout, const std::vector<std::string>& pairs,
                                bool squeeze) {
  std::string text;
  // Must not be 0, since the loop below advances by it.
  const std::size_t columns =
      layout.kind == LayoutKind::Xxd || layout.kind == LayoutKind::CArray ? layout.columns : 16;
  if (layout.kind == LayoutKind::CArray) text += "unsigned char " + layout.name + "[] = {\n";
  std::vector<std::string> last;
  bool starred = false;
  for (std::size_t at = 0; at < pairs.size(); at += columns) {
    const std::vector<std::string> row(
        pairs.begin() + static_cast<std::ptrdiff_t>(at),
        pairs.begin() + static_cast<std::ptrdiff_t>(std::min(at + columns, pairs.size())));
    const unsigned long long offset = layout.firstOffset + at;
    // Rows are compared as typed, so "0A" and "0a" differ. Only the first repeat of a run writes
    // the star; `last` keeps the row that was written out.
    if (squeeze && row == last && row.size() == columns) {
      if (!starred) text += "*\n";
      starred = true;
      continue;
    }
    starred = false;
    last = row;
    std::string shown;
    for (const std::string& pair : row) shown += shownChar(pair);
    switch (layout.kind) {
      case LayoutKind::Xxd: {
        std::string hex;
        for (std::size_t i = 0; i < row.size(); ++i) {
          if (i > 0 && i % layout.group == 0) hex += ' ';
          hex += row[i];
        }
        // Rounded up, so that a partial last group counts. With 16 columns in groups of 2 there
        // are 8 groups, hence 32 digits and 7 blanks; a short row is padded to those 39 characters
        // to keep its text column aligned.
        const std::size_t groups = (columns + layout.group - 1) / layout.group;
        hex.resize(2 * columns + groups - 1, ' ');
        text += hexNumber(offset, 8) + ": " + hex + "  " + shown + "\n";
        break;
      }
      case LayoutKind::Hexdump: {
        std::string hex;
        for (std::size_t i = 0; i < 16; ++i) {
          // A missing byte takes the three characters a pair and its blank would, so the bar stays
          // in its column.
          hex += i < row.size() ? row[i] + " " : "   ";
          if (i == 7) hex += ' ';
        }
        text += hexNumber(offset, 8) + "  " + hex + " |" + shown + "|\n";
        break;
      }
      case LayoutKind::OdText:
      case LayoutKind::Od: {
        text += hexNumber(offset, 6);
        for (const std::string& pair : row) text += " " + pair;
        if (layout.kind == LayoutKind::OdText) {
          // Each pair was written with a blank before it, so a row of 13 pairs needs 9 blanks
          // here.
          text += std::string(3 * (16 - row.size()), ' ') + "  >" + shown + "<";
        }
        text += "\n";
        break;
      }
      case LayoutKind::CArray: {
        text += " ";
        for (std::size_t i = 0; i < row.size(); ++i) {
          text += std::string(" ") + (layout.upper ? "0X" : "0x") + row[i];
          // The test counts through the whole input, not the row: a row's last byte keeps its
          // comma unless it is the very last.
          if (at + i + 1 < pairs.size()) text += ",";
        }
        text += "\n";
        break;
      }
    }
  }
  // The closing offset is the one just past the last byte: 20 pairs from 0x10 end at 0x24. It is
  // written even without pairs.
  switch (layout.kind) {
    case LayoutKind::Hexdump:
      text += hexNumber(layout.firstOffset + pairs.size(), 8) + "\n";
      break;
    case LayoutKind::OdText:
    case LayoutKind::Od:
      text += hexNumber(layout.firstOffset + pairs.size(), 6) + "\n";
      break;
    case LayoutKind::CArray:
      text += "};\nunsigned int " + layout.name + "_len = " + std::to_string(pairs.size()) + ";\n";
      break;
    case LayoutKind::Xxd:
      break;
  }
  return text;
}

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_LAYOUT_RENDER_H_
