#include "core/dump/layout_row.h"

#include <algorithm>
#include <vector>

#include "core/dump/layout_text.h"

namespace hexnote::layout {
namespace {

// How the tools show a byte in their text column: printable ASCII as itself, the rest as '.'.
char shown(std::uint8_t value, bool blankShown = true) {
  return value >= (blankShown ? 0x20 : 0x21) && value <= 0x7e ? static_cast<char>(value) : '.';
}

std::size_t groupDigits(const RowStyle& style) { return style.octal ? 6 : 2 * style.group; }

// Whether what follows an offset holds nothing but blanks and the style's borders.
bool onlyFrame(const RowStyle& style, std::string_view rest) {
  for (rest = trimLeft(rest); !rest.empty(); rest = trimLeft(rest)) {
    bool border = false;
    for (const std::string_view mark :
         {style.afterOffset, style.middle, style.beforeText, style.textMiddle, style.textClose}) {
      const std::string_view bare = trimLeft(trimRight(mark));
      if (!bare.empty() && rest.substr(0, bare.size()) == bare) {
        rest.remove_prefix(bare.size());
        border = true;
        break;
      }
    }
    if (!border) return false;
  }
  return true;
}

void putGlyph(const RowStyle& style, std::uint8_t value, std::string& out) {
  const bool printable = value >= 0x20 && value <= 0x7e;
  switch (style.glyphs) {
    case Glyphs::None:
      break;
    case Glyphs::Dots:
      out += shown(value, style.blankShown);
      break;
    case Glyphs::AnyMark:
      out += printable ? static_cast<char>(value) : kAnyGlyph;
      break;
    case Glyphs::Hexyl:
      if (value == 0) {
        out += '0';
      } else if (printable) {
        out += static_cast<char>(value);
      } else if (value == 0x09 || value == 0x0a || value == 0x0c || value == 0x0d) {
        out += '_';
      } else {
        out += value < 0x80 ? "\xE2\x80\xA2" : "\xC3\x97";  // a bullet, a cross
      }
      break;
  }
}

// The width of the area of groups of a full line.
std::size_t areaWidth(const RowStyle& style) {
  const std::size_t groups = (style.columns + style.group - 1) / style.group;
  // A full line's last group is short where the groups do not divide it (xxd -c 6 -g 4).
  std::size_t width =
      (style.octal ? groups * 6 : 2 * std::size_t{style.columns}) + (groups - 1) * style.gap.size();
  if (!style.middle.empty()) width += style.middle.size() - style.gap.size();
  return width;
}

// Writes the group of `count` bytes from byte `from` of `pairs`.
void putGroup(const RowStyle& style, std::string_view pairs, std::size_t from, std::size_t count,
              std::string& out) {
  if (style.octal) {
    const std::uint64_t low = byteAt(pairs, from);
    const std::uint64_t high = count > 1 ? byteAt(pairs, from + 1) : 0;
    putNumber(out, high << 8 | low, 8, 6);
    return;
  }
  if (!style.littleEndian) {
    out += pairs.substr(2 * from, 2 * count);
    return;
  }
  // A short group is filled up with bytes of 0 (od, hexdump), or stands right (xxd -e).
  if (!style.wholeWords) out.append(2 * (style.group - count), ' ');
  for (std::size_t k = style.group; k-- > 0;) {
    if (k < count) {
      out += pairs.substr(2 * (from + k), 2);
    } else if (style.wholeWords) {
      out += "00";
    }
  }
}

// Reads one group's digits into the pairs of its bytes, in their order.
bool readGroup(const RowStyle& style, std::string_view digits, std::string& pairs) {
  if (!std::all_of(digits.begin(), digits.end(), isHexDigit)) return false;
  if (style.octal) {
    std::uint64_t value = 0;
    std::size_t read = 0;
    if (!readNumber(digits, 8, value, read) || read != 6 || value > 0xFFFF) return false;
    putNumber(pairs, value & 0xFF, 16, 2);
    putNumber(pairs, value >> 8, 16, 2);
    return true;
  }
  const std::size_t most = groupDigits(style);
  if (digits.size() % 2 != 0 || digits.size() > most ||
      (style.wholeWords && digits.size() != most)) {
    return false;
  }
  if (!style.littleEndian) {
    pairs += digits;
    return true;
  }
  for (std::size_t k = digits.size(); k >= 2; k -= 2) pairs += digits.substr(k - 2, 2);
  return true;
}

// Whether a text column, bare or between | or > and <, shows the bytes of `pairs`: each as itself
// or as '.'. Blanks at the end of a bare column (bytes of 0x20) may have gone with the line's
// trailing blanks.
bool textAgrees(std::string_view column, std::string_view pairs) {
  const std::size_t count = pairs.size() / 2;
  const bool bracketed = column.size() >= 2 && ((column.front() == '|' && column.back() == '|') ||
                                                (column.front() == '>' && column.back() == '<'));
  if (bracketed) column = column.substr(1, column.size() - 2);
  if (column.size() > count || (column.size() < count && bracketed)) return false;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t value = byteAt(pairs, k);
    const bool agrees =
        k < column.size() ? column[k] == shown(value) || column[k] == '.' : value == 0x20;
    if (!agrees) return false;
  }
  return true;
}

}  // namespace

void renderRow(const RowStyle& style, const Line& line, std::string& out) {
  out.clear();
  out += style.prefix;
  if (style.base != 0) putNumber(out, line.offset, style.base, style.width, style.upperOffset);
  if (line.end && !style.framedEnd) return;
  out += style.afterOffset;
  const std::string_view pairs = line.pairs;
  const std::size_t n = pairs.size() / 2;
  // With a text column, the groups of a full line stand at their places, the missing as blanks.
  const bool text = style.glyphs != Glyphs::None;
  const std::size_t shownBytes = text ? style.columns : n;
  for (std::size_t from = 0; from < shownBytes; from += style.group) {
    if (from > 0) {
      out += !style.middle.empty() && from == style.columns / 2 ? style.middle : style.gap;
    }
    const std::size_t count = std::min<std::size_t>(style.group, shownBytes - from);
    const std::size_t before = out.size();
    if (from < n) putGroup(style, pairs, from, std::min(count, n - from), out);
    out.resize(std::max(out.size(), before + (style.octal ? 6 : 2 * count)), ' ');
  }
  if (text) {
    out += style.beforeText;
    out += style.textOpen;
    for (std::size_t k = 0; k < (style.padText ? style.columns : n); ++k) {
      if (k > 0 && k == style.columns / 2) out += style.textMiddle;
      if (k < n) {
        putGlyph(style, byteAt(pairs, k), out);
      } else {
        out += ' ';
      }
    }
    out += style.textClose;
  }
  out.resize(trimRight(out).size());
}

bool sameLine(std::string_view rendered, std::string_view text) {
  std::size_t at = 0;
  for (const char c : rendered) {
    if (at == text.size()) return false;
    if (c != kAnyGlyph) {
      if (text[at++] != c) return false;
      continue;
    }
    // Any one character, however many bytes its UTF-8 takes.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at == text.size();
}

bool readRow(const RowStyle& style, std::string_view text, Line& line) {
  line = Line();
  // The indentation is gone, blanks the style starts with among it.
  const std::string_view prefix = trimLeft(style.prefix);
  if (text.substr(0, prefix.size()) != prefix) return false;
  std::string_view rest = text.substr(prefix.size());
  if (style.base != 0) {
    std::size_t digits = 0;
    if (!readNumber(rest, style.base, line.offset, digits, style.upperOffset)) return false;
    rest.remove_prefix(digits);
    // The end line: the offset alone, or in the empty columns of a line.
    if (rest.empty() || (style.framedEnd && onlyFrame(style, rest))) {
      line.end = true;
      return true;
    }
    // What stands between the offset and the groups: a colon, then blanks.
    const std::string_view mark = trimRight(style.afterOffset);
    if (rest.substr(0, mark.size()) != mark) return false;
    rest.remove_prefix(std::min(rest.size(), style.afterOffset.size()));
  }
  // With a text column after them, the groups fill an area as wide as a full line's.
  if (style.glyphs != Glyphs::None) rest = rest.substr(0, areaWidth(style));
  // The groups, apart by blanks, and by a border between the halves of a line (hexyl's).
  const std::string_view border = trimLeft(trimRight(style.middle));
  for (rest = trimLeft(rest); !rest.empty(); rest = trimLeft(rest)) {
    std::size_t length = 0;
    while (length < rest.size() && !isBlank(rest[length])) ++length;
    const std::string_view group = rest.substr(0, length);
    if ((border.empty() || group != border) && !readGroup(style, group, line.pairs)) return false;
    rest.remove_prefix(length);
  }
  return !line.pairs.empty();
}

bool readTableLine(std::string_view text, bool textColumn, Line& line) {
  line = Line();
  const bool prefixed = text.substr(0, 2) == "0x";
  if (prefixed) text.remove_prefix(2);
  std::size_t digits = 0;
  while (digits < text.size() && isHexDigit(text[digits])) ++digits;
  if (digits < (prefixed ? 1 : 4) || digits > 16) return false;
  for (std::size_t k = 0; k < digits; ++k) {
    line.offset = line.offset << 4 | static_cast<std::uint64_t>(hexValue(text[k]));
  }
  text.remove_prefix(digits);
  if (!text.empty() && text.front() == ':') text.remove_prefix(1);
  if (text.empty() || !isBlank(text.front())) return false;
  // The pairs: as many as stand apart, each ending where a blank, a dash or the line does.
  std::vector<std::size_t> ends;  // in `text`, after each pair
  for (std::size_t at = 0;;) {
    std::size_t from = at;
    while (from < text.size() && (isBlank(text[from]) || (text[from] == '-' && !ends.empty()))) {
      ++from;
    }
    if (from + 2 > text.size() || !isHexDigit(text[from]) || !isHexDigit(text[from + 1]) ||
        (from + 2 < text.size() && !isBlank(text[from + 2]) && text[from + 2] != '-')) {
      break;
    }
    at = from + 2;
    ends.push_back(at);
  }
  // The last pairs may be letters of the text column: the most pairs after which the rest is the
  // text of exactly those pairs.
  for (std::size_t count = ends.size(); count > 0; --count) {
    line.pairs.clear();
    for (std::size_t k = 0; k < count; ++k) line.pairs += text.substr(ends[k] - 2, 2);
    const std::string_view rest = text.substr(ends[count - 1]);
    const std::size_t blanks = rest.size() - trimLeft(rest).size();
    // Without a text column, every pair is a byte; with one, every line has it.
    if (!textColumn) return count == ends.size() && blanks == rest.size();
    if (blanks == rest.size() && line.pairs.find_first_not_of("20") == std::string::npos) {
      return true;  // a column of blanks, gone with the line's trailing blanks
    }
    // The column starts two blanks or more after the pairs; its first bytes may be blanks too.
    for (std::size_t gap = 2; gap <= blanks && gap < rest.size(); ++gap) {
      if (textAgrees(rest.substr(gap), line.pairs)) return true;
    }
  }
  return false;
}

}  // namespace hexnote::layout
