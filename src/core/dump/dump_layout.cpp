#include "core/dump/dump_layout.h"

#include <algorithm>
#include <optional>

namespace hexnote {
namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

int hexValue(char c) { return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10; }

// `value` in `base`, at least `width` digits, as printf's %0*llx, %0*llo or %0*llu.
void putNumber(std::string& out, std::uint64_t value, unsigned base, int width,
               bool upper = false) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[24];
  int n = 0;
  do {
    text[n++] = digits[value % base];
    value /= base;
  } while (value != 0);
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += text[--n];
}

// The number at the start of `text` in `base`, and how many digits it took; false when there is
// none or it does not fit.
bool readNumber(std::string_view text, unsigned base, std::uint64_t& value, std::size_t& digits) {
  value = 0;
  digits = 0;
  for (; digits < text.size(); ++digits) {
    const char c = text[digits];
    const unsigned digit = base == 16
                               ? (isLowerHex(c) ? static_cast<unsigned>(hexValue(c)) : 99)
                               : (c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 99);
    if (digit >= base) break;
    if (digits == 16) return false;
    value = value * base + digit;
  }
  return digits > 0;
}

std::uint8_t byteAt(std::string_view pairs, std::size_t k) {
  return static_cast<std::uint8_t>(hexValue(pairs[2 * k]) * 16 + hexValue(pairs[2 * k + 1]));
}

// How the tools show a byte in their text column: printable ASCII as itself, the rest as '.';
// tcpdump shows a blank as '.' too.
char shown(std::uint8_t value, bool blankShown = true) {
  return value >= (blankShown ? 0x20 : 0x21) && value <= 0x7e ? static_cast<char>(value) : '.';
}
void putShown(std::string& out, std::string_view pairs, bool blankShown = true) {
  for (std::size_t k = 0; k < pairs.size() / 2; ++k) out += shown(byteAt(pairs, k), blankShown);
}

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}
std::string_view trimLeft(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// A line without the marks an editor or a copy leaves: a byte-order mark at its start (where files
// were joined, anywhere) and the CR of a CR LF line end.
std::string_view withoutMarks(std::string_view line) {
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A line with its blanks as the tools write them: a tab (an editor, unexpand) as the blanks up to
// the next column of eight, NBSP and the other Unicode spaces (text copied from a web page) as one
// blank each. Other lines are given back as they are.
std::string_view plainBlanks(std::string_view line, std::string& buffer) {
  if (line.find('\t') == std::string_view::npos &&
      std::none_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; })) {
    return line;
  }
  buffer.clear();
  std::size_t column = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const auto byte = static_cast<unsigned char>(line[k]);
    const std::string_view rest = line.substr(k);
    std::size_t space = 0;  // the bytes of a Unicode space here
    if (rest.substr(0, 2) == "\xC2\xA0") space = 2;
    if (rest.size() >= 3 && byte == 0xE2 && static_cast<unsigned char>(rest[1]) == 0x80 &&
        (static_cast<unsigned char>(rest[2]) <= 0x8A ||
         static_cast<unsigned char>(rest[2]) == 0xAF)) {
      space = 3;
    }
    if (rest.substr(0, 3) == "\xE2\x81\x9F" || rest.substr(0, 3) == "\xE3\x80\x80" ||
        rest.substr(0, 3) == "\xE1\x9A\x80") {
      space = 3;
    }
    if (space != 0) {
      buffer += ' ';
      ++column;
      k += space - 1;
    } else if (byte == '\t') {
      do {
        buffer += ' ';
      } while (++column % 8 != 0);
    } else {
      buffer += line[k];
      if ((byte & 0xC0) != 0x80) ++column;  // a character starts here
    }
  }
  return buffer;
}

// Whether a line starts with an offset followed by a colon and a pair: "00000010: 05", "0x1000:
// 05", "0010: 05". A loose dump never writes a colon there.
bool offsetWithColon(std::string_view line) {
  line = trimLeft(line);
  const bool prefixed = line.substr(0, 2) == "0x";
  if (prefixed) line.remove_prefix(2);
  std::size_t digits = 0;
  while (digits < line.size() && isHexDigit(line[digits])) ++digits;
  if (digits < (prefixed ? 1 : 4) || digits > 16 || line.substr(digits, 1) != ":") return false;
  const std::string_view rest = line.substr(digits + 1);
  const std::string_view pair = trimLeft(rest);
  return pair.size() < rest.size() && pair.size() >= 2 && isHexDigit(pair[0]) &&
         isHexDigit(pair[1]);
}

// The offset at the start of a line of six to sixteen digits (four or five, then two blanks)
// followed by blanks and a pair or a
// word of four or six digits standing apart, as hexdump, od and tables write it: "0000010 05 00",
// "00000010  6568". False for anything else, a line of 8-digit groups among them.
bool offsetWithBlanks(std::string_view line, std::uint64_t& offset) {
  line = trimLeft(line);
  std::size_t digits = 0;
  while (digits < line.size() && isHexDigit(line[digits])) ++digits;
  if (digits < 4 || digits > 16) return false;
  const std::string_view rest = trimLeft(line.substr(digits));
  // Four or five digits only with two blanks after them, as the packet tools write them.
  const std::size_t blanks = line.size() - digits - rest.size();
  if (blanks == 0 || (digits < 6 && blanks < 2)) return false;
  std::size_t next = 0;
  while (next < rest.size() && isHexDigit(rest[next])) ++next;
  if (next != 2 && next != 4 && next != 6) return false;
  if (next < rest.size() && !isBlank(rest[next])) return false;
  offset = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    offset = offset << 4 | static_cast<std::uint64_t>(hexValue(line[k]));
  }
  return true;
}

// Whether a line holds no bytes of a dump: a title, a shell prompt, a Markdown fence, a border.
// It has no letter or digit at all, or a letter that no pair has (beyond f; the x of a 0x aside),
// and neither starts like a line of bytes (an offset) nor holds several groups of digits, as a
// damaged line of bytes would. (Callers tell tcpdump's damaged lines, whose tab they see.)
bool isFraming(std::string_view line) {
  std::uint64_t offset = 0;
  if (trimLeft(line) == "*" || offsetWithColon(line) || offsetWithBlanks(line, offset)) {
    return false;
  }
  bool any = false;
  bool foreign = false;
  unsigned groups = 0;  // words of an even number of hexadecimal digits, maybe behind 0x
  for (std::string_view rest = trimLeft(line); !rest.empty();) {
    std::size_t length = 0;
    while (length < rest.size() && !isBlank(rest[length])) ++length;
    std::string_view word = rest.substr(0, length);
    rest = trimLeft(rest.substr(length));
    if (!word.empty() && word.back() == ',') word.remove_suffix(1);
    const bool prefixed = word.substr(0, 2) == "0x";
    if (prefixed) word.remove_prefix(2);
    bool hex = !word.empty() && word.size() % 2 == 0;
    for (const char c : word) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      any = any || letter || (c >= '0' && c <= '9');
      foreign = foreign || (letter && !isHexDigit(c));
      hex = hex && isHexDigit(c);
    }
    any = any || prefixed;
    if (hex) ++groups;
  }
  return (!any || foreign) && groups < 4;
}

// Whether a line starts as tcpdump's offset does, but for its first two characters: "Ox0020:".
// After the tab tcpdump starts its lines of bytes with, such a line is a damaged one.
bool damagedOffset(std::string_view line) {
  line = trimLeft(line);
  const std::size_t colon = line.find(':');
  return colon != std::string_view::npos && colon >= 6 && colon <= 18 &&
         std::all_of(line.begin() + 2, line.begin() + static_cast<std::ptrdiff_t>(colon),
                     isHexDigit);
}

// A line set aside before a layout is judged: blank, or a `#` comment.
bool setAside(std::string_view line) {
  line = trimLeft(line);
  return line.empty() || line.front() == '#';
}

// The ways a line with a comment at its end may read without it: cut at each '#' that follows a
// blank, the blanks before it dropped.
std::vector<std::string_view> withoutComments(std::string_view line) {
  std::vector<std::string_view> cuts;
  for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    if (at > 0 && isBlank(line[at - 1])) cuts.push_back(trimRight(line.substr(0, at)));
  }
  return cuts;
}

// The octal digits of a little-endian word, written as six digits, back into its two pairs.
bool putOctalWordBytes(std::string& pairs, std::string_view word, bool upper) {
  std::uint64_t value = 0;
  std::size_t digits = 0;
  if (!readNumber(word, 8, value, digits) || digits != 6 || value > 0xFFFF) return false;
  putNumber(pairs, value & 0xFF, 16, 2, upper);
  putNumber(pairs, value >> 8, 16, 2, upper);
  return true;
}

// What od's offsets are written in, and how wide.
unsigned radixBase(OdRadix radix) {
  return radix == OdRadix::Octal ? 8 : radix == OdRadix::Decimal ? 10 : 16;
}
int radixWidth(OdRadix radix) { return radix == OdRadix::Hex ? 6 : 7; }
unsigned offsetBase(const Layout& layout) {
  if (layout.kind == LayoutKind::Od) return radixBase(layout.radix);
  return layout.kind == LayoutKind::Xxd && layout.decimal ? 10 : 16;
}

bool squeezes(LayoutKind kind) {
  return kind == LayoutKind::HexdumpCanonical || kind == LayoutKind::HexdumpWords ||
         kind == LayoutKind::Od;
}
bool hasEndLine(const Layout& layout) {
  return layout.kind == LayoutKind::HexdumpCanonical || layout.kind == LayoutKind::HexdumpWords ||
         (layout.kind == LayoutKind::Od && layout.radix != OdRadix::None);
}
// How many bytes a number of the dump shows: a little-endian word of hexdump or od, or a byte.
std::size_t wordSize(const Layout& layout) {
  if (layout.kind == LayoutKind::HexdumpWords) return 2;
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
bool inWords(const Layout& layout) { return wordSize(layout) > 1; }
unsigned bytesPerLine(const Layout& layout) {
  return layout.kind == LayoutKind::Xxd || layout.kind == LayoutKind::CArray ||
                 layout.kind == LayoutKind::Od
             ? layout.columns
             : 16;
}

// One line of a dump, read loosely: its offset (none for od -A n), and the pairs it shows, as
// typed, in the order of the bytes; or the end line, an offset alone.
struct Line {
  std::uint64_t offset = 0;
  bool end = false;
  std::string pairs;
};

// The offset at the start of a line written in `radix`, `width` digits at least; how many digits.
bool readOffset(std::string_view line, unsigned base, std::uint64_t& offset, std::size_t& digits) {
  return readNumber(line, base, offset, digits);
}

// Reads the pairs of an area of groups of digits apart by blanks, `swapped` groups written as
// little-endian numbers; false for anything else.
bool readGroups(std::string_view area, bool swapped, std::string& pairs) {
  area = trimLeft(trimRight(area));
  while (!area.empty()) {
    std::size_t length = 0;
    while (length < area.size() && isHexDigit(area[length])) ++length;
    if (length == 0 || length % 2 != 0) return false;
    if (swapped) {
      for (std::size_t k = length; k >= 2; k -= 2) pairs += area.substr(k - 2, 2);
    } else {
      pairs += area.substr(0, length);
    }
    area = trimLeft(area.substr(length));
  }
  return true;
}

// Writes a line of bytes as the tool would (for the end line: the offset alone), trailing blanks
// dropped, into `out`. False for the generic dump of offsets, which has no one way of writing.
bool render(const Layout& layout, const Line& line, std::string& out) {
  out.clear();
  const std::string_view pairs = line.pairs;
  const std::size_t n = pairs.size() / 2;
  switch (layout.kind) {
    case LayoutKind::Xxd: {
      putNumber(out, line.offset, layout.decimal ? 10 : 16, 8);
      out += ": ";
      const std::size_t start = out.size();
      const std::size_t groups = (layout.columns + layout.group - 1) / layout.group;
      for (std::size_t g = 0; g * layout.group < n; ++g) {
        if (g > 0) out += ' ';
        const std::size_t from = g * layout.group;
        const std::size_t count = std::min<std::size_t>(layout.group, n - from);
        if (layout.swapped) {
          out.append(2 * (layout.group - count), ' ');  // a short group stands right
          for (std::size_t k = from + count; k-- > from;) out += pairs.substr(2 * k, 2);
        } else {
          out += pairs.substr(2 * from, 2 * count);
        }
      }
      out.resize(start + 2 * layout.columns + groups - 1, ' ');
      out += "  ";
      putShown(out, pairs);
      break;
    }
    case LayoutKind::HexdumpCanonical:
      putNumber(out, line.offset, 16, 8);
      if (line.end) break;
      out += "  ";
      for (std::size_t i = 0; i < 16; ++i) {
        if (i < n) {
          out += pairs.substr(2 * i, 2);
        } else {
          out += "  ";
        }
        out += i == 7 ? "  " : " ";
      }
      out += " |";
      putShown(out, pairs);
      out += '|';
      break;
    case LayoutKind::HexdumpWords:
      putNumber(out, line.offset, 16, 7);
      if (line.end) break;
      for (std::size_t k = 0; 2 * k < n; ++k) {
        out += layout.wide ? "    " : " ";
        out += 2 * k + 1 < n ? pairs.substr(4 * k + 2, 2) : std::string_view("00");
        out += pairs.substr(4 * k, 2);
      }
      break;
    case LayoutKind::Od: {
      if (layout.radix != OdRadix::None) {
        putNumber(out, line.offset, radixBase(layout.radix), radixWidth(layout.radix));
      }
      if (line.end) break;
      if (layout.unit == OdUnit::Byte || layout.unit == OdUnit::ByteText) {
        for (std::size_t k = 0; k < n; ++k) {
          out += ' ';
          out += pairs.substr(2 * k, 2);
        }
        if (layout.unit == OdUnit::ByteText) {
          out.append(3 * (layout.columns - n), ' ');
          out += "  >";
          putShown(out, pairs);
          out += '<';
        }
        break;
      }
      // Each word as a little-endian number; od pads the last one with bytes of 0.
      const std::size_t size = wordSize(layout);
      for (std::size_t k = 0; size * k < n; ++k) {
        out += ' ';
        if (layout.unit == OdUnit::OctalWord) {
          const std::uint64_t low = byteAt(pairs, 2 * k);
          const std::uint64_t high = 2 * k + 1 < n ? byteAt(pairs, 2 * k + 1) : 0;
          putNumber(out, high << 8 | low, 8, 6);
          continue;
        }
        for (std::size_t b = size; b-- > 0;) {
          const std::size_t at = size * k + b;
          out += at < n ? pairs.substr(2 * at, 2) : std::string_view("00");
        }
      }
      break;
    }
    case LayoutKind::Tshark:
      putNumber(out, line.offset, 16, 4);
      out += "  ";
      for (std::size_t k = 0; k < 16; ++k) {
        if (k < n) {
          out += pairs.substr(2 * k, 2);
        } else {
          out += "  ";
        }
        out += ' ';
      }
      out += "  ";
      putShown(out, pairs);
      break;
    case LayoutKind::Tcpdump: {
      out += "0x";
      putNumber(out, line.offset, 16, 4);
      out += ":  ";
      const std::size_t start = out.size();
      for (std::size_t k = 0; k < n; k += 2) {
        if (k > 0) out += ' ';
        out += pairs.substr(2 * k, k + 1 < n ? 4 : 2);
      }
      if (layout.textColumn) {
        out.resize(start + 39, ' ');
        out += "  ";
        putShown(out, pairs, false);
      }
      break;
    }
    case LayoutKind::CArray:
    case LayoutKind::Offsets:
      return false;
  }
  out.resize(trimRight(out).size());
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

// Reads a line of the generic dump of offsets: an offset of four hexadecimal digits or more (or
// 0x and any), maybe a colon, then pairs apart by blanks or dashes, then maybe, after two blanks
// or more, the text column, bare or between | or > and <, which must show the pairs' bytes.
bool readOffsetsLine(std::string_view text, bool textColumn, Line& line) {
  text = trimLeft(text);
  const bool prefixed = text.substr(0, 2) == "0x";
  if (prefixed) text.remove_prefix(2);
  std::size_t digits = 0;
  while (digits < text.size() && isHexDigit(text[digits])) ++digits;
  if (digits < (prefixed ? 1 : 4) || digits > 16) return false;
  line.offset = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    line.offset = line.offset << 4 | static_cast<std::uint64_t>(hexValue(text[k]));
  }
  text.remove_prefix(digits);
  if (!text.empty() && text.front() == ':') text.remove_prefix(1);
  if (text.empty() || !isBlank(text.front())) return false;
  // The pairs: as many as stand apart, each ending where a blank, a dash or the line does.
  std::vector<std::size_t> ends;  // in `text`, after each pair
  std::size_t at = 0;
  for (;;) {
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
  // The last pairs may be letters of the text column: the fewest pairs after which the rest is the
  // text of exactly those pairs, or nothing.
  for (std::size_t count = ends.size(); count > 0; --count) {
    line.pairs.clear();
    std::size_t end = 0;
    for (std::size_t k = 0; k < count; ++k) {
      end = ends[k];
      line.pairs += text.substr(end - 2, 2);
    }
    const std::string_view rest = text.substr(end);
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

bool readFields(const Layout& layout, std::string_view text, Line& line);

// The most bytes a line of od -w may show here.
constexpr unsigned kWidestOd = 1024;

// Reads a line loosely into `line`, no more bytes than a line of the layout holds; render() then
// tells whether it fits exactly.
bool read(const Layout& layout, std::string_view text, Line& line) {
  return readFields(layout, text, line) &&
         (layout.kind == LayoutKind::Offsets || line.pairs.size() / 2 <= bytesPerLine(layout));
}

// Whether a line is exactly what the layout's tool writes for the bytes it reads as, but for an
// indentation by blanks, which pasting adds (od -A n's own first blank stays); the generic dump
// of offsets has no one way of writing and fits when it reads.
bool lineFits(const Layout& layout, std::string_view text, Line& line, std::string& rendered) {
  const std::string_view body = trimLeft(text);
  if (!read(layout, body, line)) return false;
  if (!render(layout, line, rendered)) return true;
  const bool ownBlank = !rendered.empty() && isBlank(rendered.front());
  return trimLeft(rendered) == body && (!ownBlank || body.size() < text.size());
}

bool readFields(const Layout& layout, std::string_view text, Line& line) {
  line.pairs.clear();
  line.end = false;
  line.offset = 0;
  std::size_t digits = 0;
  switch (layout.kind) {
    case LayoutKind::Xxd: {
      if (!readOffset(text, layout.decimal ? 10 : 16, line.offset, digits) || digits < 8 ||
          text.substr(digits, 2) != ": ") {
        return false;
      }
      // The text column is as many characters as the line shows bytes, after two blanks; blanks
      // at its end (bytes of 0x20) may have gone with the line's trailing blanks.
      const std::string_view rest = text.substr(digits + 2);
      const std::size_t full =
          2 * layout.columns + (layout.columns + layout.group - 1) / layout.group - 1;
      const std::size_t shownChars = rest.size() > full + 2 ? rest.size() - full - 2 : 0;
      return readGroups(rest.substr(0, full), layout.swapped, line.pairs) &&
             shownChars <= line.pairs.size() / 2;
    }
    case LayoutKind::HexdumpCanonical: {
      if (!readOffset(text, 16, line.offset, digits) || digits != 8) return false;
      if (digits == text.size()) {
        line.end = true;
        return true;
      }
      const std::size_t bar = text.find('|');
      return bar != std::string_view::npos &&
             readGroups(text.substr(digits, bar - digits), false, line.pairs);
    }
    case LayoutKind::HexdumpWords:
    case LayoutKind::Od: {
      const bool offsets = layout.kind == LayoutKind::HexdumpWords || layout.radix != OdRadix::None;
      if (offsets) {
        const unsigned base =
            layout.kind == LayoutKind::HexdumpWords ? 16 : radixBase(layout.radix);
        if (!readOffset(text, base, line.offset, digits)) return false;
        if (digits == text.size()) {
          line.end = true;
          return true;
        }
      }
      std::string_view rest = text.substr(digits);
      if (layout.kind == LayoutKind::Od && layout.unit == OdUnit::ByteText) {
        const std::size_t bracket = rest.find('>');
        if (bracket == std::string_view::npos) return false;
        rest = rest.substr(0, bracket);
      }
      if (layout.kind == LayoutKind::Od && layout.unit == OdUnit::OctalWord) {
        for (std::string_view words = trimLeft(rest); !words.empty();) {
          const std::size_t space = std::min(words.find(' '), words.size());
          if (!putOctalWordBytes(line.pairs, words.substr(0, space), layout.upper)) return false;
          words = trimLeft(words.substr(space));
        }
        return !line.pairs.empty();
      }
      if (inWords(layout)) {
        const std::size_t size = wordSize(layout);
        for (std::string_view words = trimLeft(rest); !words.empty();) {
          const std::size_t space = std::min(words.find(' '), words.size());
          const std::string_view word = words.substr(0, space);
          if (space != 2 * size || !std::all_of(word.begin(), word.end(), isHexDigit)) {
            return false;
          }
          for (std::size_t b = size; b-- > 0;) line.pairs += word.substr(2 * b, 2);
          words = trimLeft(words.substr(space));
        }
        return !line.pairs.empty();
      }
      return readGroups(rest, false, line.pairs) && !line.pairs.empty();
    }
    case LayoutKind::Tshark: {
      if (!readOffset(text, 16, line.offset, digits) || digits < 4 ||
          text.substr(digits, 2) != "  ") {
        return false;
      }
      const std::string_view rest = text.substr(digits + 2);
      return readGroups(rest.substr(0, 48), false, line.pairs) && !line.pairs.empty();
    }
    case LayoutKind::Tcpdump: {
      text = trimLeft(text);
      if (text.substr(0, 2) != "0x" || !readOffset(text.substr(2), 16, line.offset, digits) ||
          digits < 4 || text.substr(2 + digits, 3) != ":  ") {
        return false;
      }
      const std::string_view rest = text.substr(5 + digits);
      return readGroups(
                 layout.textColumn ? rest.substr(0, std::min<std::size_t>(39, rest.size())) : rest,
                 false, line.pairs) &&
             !line.pairs.empty();
    }
    case LayoutKind::Offsets:
      return readOffsetsLine(text, layout.textColumn, line);
    case LayoutKind::CArray:
      break;
  }
  return false;
}

// "unsigned char NAME[] = {": the name, when the line is that.
bool readArrayHead(std::string_view line, std::string& name) {
  constexpr std::string_view kStart = "unsigned char ";
  constexpr std::string_view kEnd = "[] = {";
  line = trimLeft(line);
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

}  // namespace

std::string Layout::describe() const {
  switch (kind) {
    case LayoutKind::Xxd:
      return std::string("xxd") + (swapped ? " -e" : "") + (decimal ? " -d" : "") +
             (group != (swapped ? 4u : 2u) ? " -g " + std::to_string(group) : "") +
             (columns != 16 ? " -c " + std::to_string(columns) : "");
    case LayoutKind::HexdumpCanonical:
      return "hexdump -C";
    case LayoutKind::HexdumpWords:
      return wide ? "hexdump -x" : "hexdump";
    case LayoutKind::Od: {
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
  }
  return "";
}

bool LayoutDecoder::fail(std::string why, std::uint64_t line) {
  failure_ = std::move(why);
  if (line != 0) failedLine_ = line;
  return false;
}

bool LayoutDecoder::keepCase(std::string_view pairs) {
  // The tools write the digits of all pairs in one case.
  for (const char c : pairs) {
    if (c >= '0' && c <= '9') continue;
    const bool upper = c <= 'F';
    if (caseSeen_ && upper != layout_.upper) return false;
    layout_.upper = upper;
    caseSeen_ = true;
  }
  return true;
}

void LayoutDecoder::hold(const std::string& pairs) {
  ready_ += held_;
  held_ = pairs;
  if (!held_.empty()) held_ += '\n';
}

bool LayoutDecoder::take(std::string_view text) {
  ++line_;
  if (takeLine(text)) return true;
  if (failedLine_ == 0) failedLine_ = line_;
  return false;
}

bool LayoutDecoder::takeLine(std::string_view text) {
  text = withoutMarks(text);
  if (text.size() > kLongestLayoutLine) {
    return fail("a line longer than any line of " + layout_.describe());
  }
  if (line_ <= layout_.leadingLines || setAside(text)) return true;
  // tcpdump starts each line of bytes with a tab, and never a line of its own.
  const bool tabbed = text.front() == '\t';
  text = trimRight(plainBlanks(text, blanks_));
  const auto takeOne = [this, tabbed](std::string_view line) {
    if (layout_.kind == LayoutKind::CArray) return takeCArray(line);
    if (layout_.kind == LayoutKind::Tshark || layout_.kind == LayoutKind::Tcpdump) {
      return takePacket(line, tabbed);
    }
    return takeRow(line);
  };
  bool taken = takeOne(text);
  const std::string why = failure_;
  for (const std::string_view cut : withoutComments(text)) {
    if (taken) break;
    taken = takeOne(cut);
  }
  if (taken && trailing_ != 0) {
    // What looked like a line after the dump stands in its middle: never skipped.
    failedLine_ = trailing_;
    return fail("not a line of " + layout_.describe() + ", and the dump goes on after it");
  }
  if (taken) return true;
  // After the dump, lines that hold no bytes (a prompt, a fence) are set aside, as long as no
  // line of the dump follows them.
  const bool mayEnd = layout_.kind == LayoutKind::CArray || hasEndLine(layout_) ? ended_ : started_;
  if (mayEnd && !(tabbed && damagedOffset(text)) && isFraming(text)) {
    if (trailing_ == 0) trailing_ = line_;
    return true;
  }
  return fail(why);
}

bool LayoutDecoder::takeRow(std::string_view text) {
  if (ended_) return fail("a line after the end line of " + layout_.describe());
  if (trimLeft(text) == "*") {
    if (layout_.kind == LayoutKind::Od && layout_.radix == OdRadix::None) {
      // Plainly od's, and what it stands for is lost: never read as if it stood for nothing.
      unreadable_ = true;
      return fail(
          "a * line in a dump without offsets to tell what it stands for: dump it again "
          "with od -v");
    }
    // The line before repeats: only a full one, and never twice in a row; xxd -a squeezes only
    // lines of zeros.
    const bool zeros = previous_.find_first_not_of('0') == std::string::npos;
    if (!(squeezes(layout_.kind) || (layout_.kind == LayoutKind::Xxd && zeros)) || !started_ ||
        repeating_ || previous_.size() != 2 * bytesPerLine(layout_)) {
      return fail("a * line where " + layout_.describe() + " writes none");
    }
    repeating_ = true;
    return true;
  }
  Line line;
  if (!read(layout_, trimLeft(text), line)) return fail("not a line of " + layout_.describe());
  if (!lineFits(layout_, text, line, scratch_)) {
    return fail("not a line of " + layout_.describe() + " as it writes it");
  }
  if (!keepCase(line.pairs)) return fail("digits of another case than the lines before");
  const std::size_t count = line.pairs.size() / 2;
  const bool offsets = !(layout_.kind == LayoutKind::Od && layout_.radix == OdRadix::None);
  if (!started_) {
    // A line of digits alone before any bytes is no end offset: "00000010" is a loose dump's
    // four bytes far more often than hexdump's output for none.
    if (line.end) return fail("not a line of " + layout_.describe());
    if (offsets && line.offset != layout_.firstOffset) {
      return fail("the dump should start at its first offset");
    }
    next_ = line.offset;
    started_ = true;
  }
  std::uint64_t repeats = 0;
  const std::uint64_t full = bytesPerLine(layout_);
  if (repeating_) {
    // Full lines like the one before the * stand between it and this one, as the offsets say.
    if (line.offset <= next_ || (line.offset - next_) % full != 0) {
      return fail("an offset that is not a whole number of lines after the * line");
    }
    repeats = (line.offset - next_) / full;
    // xxd -a writes the second line of zeros rather than a * for it alone.
    if (layout_.kind == LayoutKind::Xxd && repeats < 2) {
      return fail("a * line where " + layout_.describe() + " writes none");
    }
    repeated_ = previous_ + "\n";
    next_ = line.offset;
    repeating_ = false;
  }
  if (line.end) {
    // A dump of words pads its last word with bytes of 0: the end offset tells how many.
    const std::uint64_t pad = next_ - line.offset;
    if (repeats == 0 && line.offset < next_ && pad < wordSize(layout_) &&
        held_.size() >= 2 * pad + 1 &&
        held_.find_first_not_of('0', held_.size() - 1 - 2 * pad) == held_.size() - 1) {
      held_.erase(held_.size() - 1 - 2 * pad, 2 * pad);
      next_ = line.offset;
    }
    if (line.offset != next_) {
      std::string expected;
      putNumber(expected, next_, offsetBase(layout_), 1);
      return fail("the end line should say " + expected);
    }
    ready_ += held_;
    held_.clear();
    repeats_ = repeats;
    ended_ = true;
    return true;
  }
  if (offsets && line.offset != next_) {
    std::string expected;
    putNumber(expected, next_, offsetBase(layout_),
              layout_.kind == LayoutKind::Od             ? radixWidth(layout_.radix)
              : layout_.kind == LayoutKind::HexdumpWords ? 7
                                                         : 8);
    return fail("the line should start at " + expected);
  }
  // Only the last line of a tool's dump is short.
  if (layout_.kind != LayoutKind::Offsets && !previous_.empty() && previous_.size() < 2 * full) {
    return fail("a line after a short one");
  }
  // The line before, and what a * line repeats of it, are had before this one.
  ready_ += held_;
  repeats_ = repeats;
  held_ = line.pairs + '\n';
  previous_ = std::move(line.pairs);
  next_ += count;
  return true;
}

bool LayoutDecoder::takePacket(std::string_view text, bool tabbed) {
  // Lines that do not start as a line of bytes does are the packets' headers; one that does is
  // read as one, or refused, never passed over.
  const std::string_view start = trimLeft(text);
  std::uint64_t offset = 0;
  const bool data = layout_.kind == LayoutKind::Tcpdump
                        ? offsetWithColon(start) || (tabbed && damagedOffset(start))
                        : offsetWithBlanks(start, offset);
  if (!data) return true;
  Line line;
  std::string expected;
  if (!lineFits(layout_, text, line, scratch_)) {
    return fail("not a line of " + layout_.describe() + " as it writes it");
  }
  if (!keepCase(line.pairs)) return fail("digits of another case than the lines before");
  // Each packet's offsets start at 0; its bytes follow the last packet's.
  if (line.offset != 0 && (!started_ || line.offset != next_)) {
    putNumber(expected, started_ ? next_ : 0, 16, 4);
    return fail("the line should start at " + expected + ", or 0000 for a new packet");
  }
  if (line.offset != 0 && previous_.size() < 32) return fail("a line after a short one");
  started_ = true;
  next_ = line.offset + line.pairs.size() / 2;
  hold(line.pairs);
  previous_ = std::move(line.pairs);
  return true;
}

bool LayoutDecoder::takeCArray(std::string_view line) {
  // Indented as a whole or not: xxd's own two blanks before the bytes are part of that.
  line = trimLeft(line);
  if (!started_) {
    std::string name;
    started_ = readArrayHead(line, name) && name == layout_.name;
    return started_ || fail("not the head of the array of xxd -i");
  }
  if (closed_) {
    // The length, which must be the number of bytes shown; then nothing.
    if (ended_) return fail("a line after the end of the array");
    // xxd -C writes the names in capitals, the length's too.
    const bool capitals =
        layout_.name.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    ended_ = line == "unsigned int " + layout_.name + (capitals ? "_LEN = " : "_len = ") +
                         std::to_string(next_) + ";";
    return ended_ || fail("the array's length should be " + std::to_string(next_));
  }
  if (lastTaken_ || next_ == 0) {
    closed_ = line == "};";
    if (closed_) return true;
    if (lastTaken_) return fail("the array should end with };");
  }
  // "  0x68, 0x65, ..., 0x6c," and, on the last line, no comma at the end.
  Line row;
  for (std::size_t at = 0;;) {
    if (at + 4 > line.size() || line[at] != '0' || (line[at + 1] != 'x' && line[at + 1] != 'X') ||
        !isHexDigit(line[at + 2]) || !isHexDigit(line[at + 3])) {
      return fail("not a line of the array of xxd -i");
    }
    // 0x with lower-case digits, or 0X with upper-case ones, throughout.
    const bool upper = line[at + 1] == 'X';
    for (const char c : line.substr(at + 2, 2)) {
      if ((c >= 'a' && c <= 'f' && upper) || (c >= 'A' && c <= 'F' && !upper)) {
        return fail("digits of another case than the 0x before them");
      }
    }
    if (caseSeen_ && upper != layout_.upper) return fail("digits of another case than before");
    layout_.upper = upper;
    caseSeen_ = true;
    row.pairs += line.substr(at + 2, 2);
    at += 4;
    if (at == line.size() || (at + 1 == line.size() && line[at] == ',')) break;
    if (line.substr(at, 2) != ", ") return fail("not a line of the array of xxd -i");
    at += 2;
  }
  lastTaken_ = line.back() != ',';
  const auto n = static_cast<unsigned>(row.pairs.size() / 2);
  if (next_ == 0) layout_.columns = n;
  if (n > layout_.columns || (!lastTaken_ && n != layout_.columns)) {
    return fail("a line of another width than the first");
  }
  hold(row.pairs);
  next_ += n;
  return true;
}

void LayoutDecoder::drain(std::string& out, std::size_t budget) {
  out += ready_;
  ready_.clear();
  for (; repeats_ > 0 && out.size() < budget; --repeats_) out += repeated_;
}

bool LayoutDecoder::finish() {
  if (repeating_) return fail("the dump ends after a * line");
  switch (layout_.kind) {
    case LayoutKind::CArray:
      if (!ended_) return fail("the array of xxd -i ends before its length");
      break;
    case LayoutKind::HexdumpCanonical:
    case LayoutKind::HexdumpWords:
    case LayoutKind::Od:
      if (hasEndLine(layout_) && !ended_) {
        return fail("the dump ends before the line of its end offset");
      }
      break;
    case LayoutKind::Xxd:
    case LayoutKind::Tshark:
    case LayoutKind::Tcpdump:
    case LayoutKind::Offsets:
      break;
  }
  if (!started_) return fail("no line of " + layout_.describe());
  // Without an end offset, a last word of 00xx may be one byte and od's pad, or two bytes.
  if (inWords(layout_) && !hasEndLine(layout_) && held_.size() >= 3 &&
      held_.compare(held_.size() - 3, 2, "00") == 0) {
    unreadable_ = true;
    return fail(
        "the last word may end in a byte od added, and no end offset tells: dump it "
        "again with od -t x1");
  }
  ready_ += held_;
  held_.clear();
  return true;
}

namespace {

// The layouts a first line may be in, with what it tells of their settings; checked further by
// the lines that follow.
std::vector<Layout> layoutsOfLine(std::string_view line, std::vector<Layout>* near) {
  std::vector<Layout> layouts;
  Layout layout;
  if (readArrayHead(line, layout.name)) {
    layout.kind = LayoutKind::CArray;
    layouts.push_back(layout);
    return layouts;
  }
  Line read;
  std::string rendered;
  const auto tryLayout = [&](Layout candidate) {
    if (!lineFits(candidate, line, read, rendered)) {
      // Read as the layout's fields, but not written as the tool writes them.
      if (near != nullptr && hexnote::read(candidate, trimLeft(line), read)) {
        near->push_back(candidate);
      }
      return;
    }
    candidate.firstOffset = read.offset;
    layouts.push_back(candidate);
  };
  // xxd: how many bytes a full line holds and how they are grouped show in the width of the area
  // of digits, which two blanks and the text column follow (unless the column is all blanks, gone
  // with the line's trailing blanks), and in the spacing of the groups.
  const std::size_t colon = line.find(": ");
  if (colon != std::string_view::npos && colon >= 8) {
    const std::string_view rest = line.substr(colon + 2);
    // The first group; xxd -e stands a short one right.
    const std::string_view groupsOn = trimLeft(rest);
    std::size_t first = 0;
    while (first < groupsOn.size() && isHexDigit(groupsOn[first])) ++first;
    const bool several =
        first + 1 < groupsOn.size() && groupsOn[first] == ' ' && isHexDigit(groupsOn[first + 1]);
    if (first > 0 && first % 2 == 0) {
      for (unsigned columns = static_cast<unsigned>(first / 2); columns <= 256; ++columns) {
        // A line of several groups tells their size; a line of one, only that it is at least that.
        std::vector<unsigned> groups;
        if (several) {
          groups.push_back(static_cast<unsigned>(first / 2));
        } else {
          for (const unsigned group : {columns, 2u, 4u, 8u, 16u}) {
            if (2 * group >= first && group <= columns) groups.push_back(group);
          }
        }
        for (const unsigned group : groups) {
          const std::size_t width = 2 * columns + (columns + group - 1) / group - 1;
          if (rest.size() > width && rest.substr(width, 2) != "  ") continue;
          for (const bool swapped : {false, true}) {
            for (const bool decimal : {false, true}) {
              Layout candidate;
              candidate.kind = LayoutKind::Xxd;
              candidate.columns = columns;
              candidate.group = group;
              candidate.swapped = swapped;
              candidate.decimal = decimal;
              tryLayout(candidate);
            }
          }
        }
      }
    }
  }
  layout = Layout();
  layout.kind = LayoutKind::HexdumpCanonical;
  tryLayout(layout);
  layout.kind = LayoutKind::HexdumpWords;
  for (const bool wide : {false, true}) {
    layout.wide = wide;
    tryLayout(layout);
  }
  layout = Layout();
  layout.kind = LayoutKind::Od;
  for (const OdRadix radix : {OdRadix::Octal, OdRadix::Decimal, OdRadix::Hex, OdRadix::None}) {
    for (const OdUnit unit : {OdUnit::Byte, OdUnit::ByteText, OdUnit::Word, OdUnit::OctalWord,
                              OdUnit::Word4, OdUnit::Word8}) {
      layout.radix = radix;
      layout.unit = unit;
      // od -w: the first line shows how many bytes a full one holds, or, if it is the last, at
      // most that many; 16 unless told.
      layout.columns = kWidestOd;
      const std::size_t shown =
          hexnote::read(layout, trimLeft(line), read) ? read.pairs.size() / 2 : 0;
      if (shown <= 16) {
        layout.columns = 16;
        tryLayout(layout);
      }
      if (shown != 16 && shown != 0) {
        layout.columns = static_cast<unsigned>(shown);
        tryLayout(layout);
      }
    }
  }
  layout = Layout();
  layout.kind = LayoutKind::Tshark;
  tryLayout(layout);
  layout.kind = LayoutKind::Tcpdump;
  for (const bool text : {false, true}) {
    layout.textColumn = text;
    tryLayout(layout);
  }
  layout = Layout();
  layout.kind = LayoutKind::Offsets;
  for (const bool text : {false, true}) {
    layout.textColumn = text;
    tryLayout(layout);
  }
  return layouts;
}

// The layouts a first line may be in, as it stands or without a comment at its end.
std::vector<Layout> layoutsOf(std::string_view line, std::vector<Layout>* near) {
  std::vector<Layout> layouts = layoutsOfLine(line, near);
  for (const std::string_view cut : withoutComments(line)) {
    for (const Layout& layout : layoutsOfLine(cut, near)) layouts.push_back(layout);
  }
  return layouts;
}

// The digits of a text whose every line reads by the loose rules as plainly the pairs it shows:
// groups of an even number of hexadecimal digits, maybe behind 0x, apart by blanks or commas, up to
// a comment. None for any other text. Such a text reads two ways where a layout reads other bytes.
std::optional<std::string> plainPairs(const std::vector<std::string_view>& lines) {
  std::string digits;
  std::string blanks;
  for (std::string_view line : lines) {
    line = plainBlanks(withoutMarks(line), blanks);
    line = line.substr(0, line.find('#'));
    for (std::string_view rest = trimLeft(line); !rest.empty();) {
      std::size_t length = 0;
      while (length < rest.size() && !isBlank(rest[length])) ++length;
      std::string_view word = rest.substr(0, length);
      rest = trimLeft(rest.substr(length));
      if (word.back() == ',') word.remove_suffix(1);
      if (word.substr(0, 2) == "0x") word.remove_prefix(2);
      if (word.empty() || word.size() % 2 != 0 ||
          !std::all_of(word.begin(), word.end(), isHexDigit)) {
        return std::nullopt;
      }
      digits += word;
    }
  }
  return digits;
}

}  // namespace

namespace {

// What the candidates that read a head whole make of it.
struct Reading {
  Layout layout;
  std::string pairs;         // as far as the budget goes
  std::uint64_t beyond = 0;  // and how much more a * line shows past it
  bool operator==(const Reading& other) const {
    return pairs == other.pairs && beyond == other.beyond;
  }
};

// The first line of a head that some layout may be in, past the blank, `#` and framing lines
// before it (and a stray `*`, which the layout must then refuse), and those layouts; none when a
// line that is none of these comes first. `leading`: the lines before the first that is not set
// aside or framing.
std::size_t firstDumpLine(const std::vector<std::string_view>& lines, std::vector<Layout>& found,
                          std::vector<Layout>& near, std::size_t& leading) {
  leading = lines.size();
  std::string blanks;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view raw = withoutMarks(lines[k]);
    const std::string_view line = trimRight(plainBlanks(raw, blanks));
    if (setAside(line)) continue;
    const bool star = trimLeft(line) == "*";
    if (!star) found = layoutsOf(line, &near);
    if (!found.empty()) {
      leading = std::min(leading, k);
      return k;
    }
    if (star) {
      leading = std::min(leading, k);
      continue;
    }
    if ((raw.front() == '\t' && damagedOffset(line)) || !isFraming(line)) {
      leading = std::min(leading, k);
      return k;
    }
  }
  return lines.size();
}

// Whether a head plainly carries offsets, so that it must be read as a layout or refused: the head
// of a C array, a line whose offset a colon follows, or two lines whose first groups count up as
// offsets do. A line of digits alone, or one line of bytes behind a group, carries none.
bool carriesOffsets(const std::vector<std::string_view>& lines) {
  std::optional<std::uint64_t> last;
  std::string name;
  std::string blanks;
  for (std::string_view line : lines) {
    line = trimRight(plainBlanks(withoutMarks(line), blanks));
    if (setAside(line)) continue;
    std::uint64_t offset = 0;
    if (offsetWithColon(line) || readArrayHead(line, name)) return true;
    if (!offsetWithBlanks(line, offset)) continue;
    if (last && offset > *last) return true;
    last = offset;
  }
  return false;
}

std::string twoWays(const Layout& one, const Layout& other) {
  if (one.kind == LayoutKind::Xxd && other.kind == LayoutKind::Xxd &&
      one.swapped != other.swapped) {
    return "its groups read two ways, as " + one.describe() + " and as " + other.describe() +
           " (its text column shows no letter to tell): dump it again with xxd -g 1";
  }
  return "it reads as other bytes as " + one.describe() + " and as " + other.describe() +
         " (its offsets do not tell the two apart): dump it again with -v, or read it with --loose";
}

}  // namespace

std::size_t notesAtStart(std::string_view text, bool whole, std::uint64_t& lines) {
  lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos && !whole) break;
    if (end == std::string_view::npos) end = text.size();
    if (!setAside(withoutMarks(text.substr(start, end - start)))) break;
    ++lines;
    start = std::min(end + 1, text.size());
  }
  return start;
}

TextVerdict judgeText(std::string_view head, bool whole, std::uint64_t firstLine) {
  // The lines of the head, the last one only when the head is the whole text.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < head.size();) {
    std::size_t end = head.find('\n', start);
    if (end == std::string_view::npos) {
      if (!whole) break;
      end = head.size();
    }
    lines.push_back(head.substr(start, end - start));
    start = end + 1;
  }
  const std::uint64_t linesBefore = firstLine - 1;
  std::vector<Layout> near;
  std::vector<Layout> candidates;
  std::size_t leading = 0;
  const std::size_t first = firstDumpLine(lines, candidates, near, leading);
  TextVerdict verdict;
  if (first == lines.size()) return verdict;  // nothing but notes and framing: loose
  const bool plain = carriesOffsets(lines);
  // Each candidate reads the head; those that read all of it are the text's possible layouts.
  std::vector<Reading> readings;
  std::uint64_t furthest = 0;
  bool unreadable = false;  // plainly in a layout, and what it shows cannot be told
  // What a candidate read is compared and its lines counted, and a * line only repeats a line
  // already read: no more of its repeats than the head's own size is needed, where all of them
  // could be gigabytes.
  const std::size_t budget = head.size() + kLongestLayoutLine;
  for (Layout candidate : candidates) {
    candidate.leadingLines = linesBefore + leading;
    LayoutDecoder decoder(candidate, linesBefore);
    std::string pairs;
    bool fits = true;
    for (const std::string_view line : lines) {
      fits = decoder.take(line);
      if (!fits) break;
      decoder.drain(pairs, budget);
    }
    if (fits && whole) fits = decoder.finish();
    if (fits) decoder.drain(pairs, budget);
    // One line of bytes is never a table: offsets that follow each other tell one, or a colon.
    if (fits && candidate.kind == LayoutKind::Offsets && !offsetWithColon(lines[first]) &&
        std::count(pairs.begin(), pairs.end(), '\n') < 2) {
      continue;
    }
    if (fits) {
      readings.push_back({decoder.layout(), std::move(pairs), decoder.pendingSize()});
      continue;
    }
    if (decoder.unreadable() && !unreadable) {
      unreadable = true;
      furthest = ~std::uint64_t{0};
      verdict.line = decoder.line();
      verdict.reason = decoder.failure();
      verdict.layout = decoder.layout();
    }
    // What went furthest says best what was expected.
    if (decoder.line() > furthest) {
      furthest = decoder.line();
      verdict.line = decoder.line();
      verdict.reason = decoder.failure();
      verdict.layout = decoder.layout();
    }
  }
  if (!readings.empty()) {
    const Reading& taken = readings.front();
    for (const Reading& other : readings) {
      if (other == taken) continue;
      verdict.kind = TextVerdict::Kind::Refused;
      verdict.line = linesBefore + first + 1;
      verdict.reason = twoWays(taken.layout, other.layout);
      return verdict;
    }
    // A text of bare pairs that a layout reads as other bytes, with little to show it is one: a
    // line of bytes and an end offset ("000000 05 00 68" and "000003": od -A x -t x1 of three
    // bytes, or six loose ones), or lines of words and no offsets at all (od -A n -t x2).
    const bool weak = std::count(taken.pairs.begin(), taken.pairs.end(), '\n') < 2 ||
                      (taken.layout.kind == LayoutKind::Od && taken.layout.radix == OdRadix::None &&
                       taken.layout.unit == OdUnit::Word);
    if (weak) {
      std::string shown = taken.pairs;
      shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
      const std::optional<std::string> loose = plainPairs(lines);
      if (loose && (*loose != shown || taken.beyond != 0)) {
        verdict.kind = TextVerdict::Kind::Refused;
        verdict.line = linesBefore + first + 1;
        verdict.reason = "it reads as other bytes as " + taken.layout.describe() +
                         " and as loose pairs: read it with --loose, or dump it again with xxd";
        return verdict;
      }
    }
    verdict.kind = TextVerdict::Kind::Layout;
    verdict.layout = taken.layout;
    verdict.line = 0;
    verdict.reason.clear();
    return verdict;
  }
  if (!plain && !unreadable) return TextVerdict();
  verdict.kind = TextVerdict::Kind::Refused;
  if (verdict.reason.empty()) {
    verdict.line = linesBefore + first + 1;
    const auto named = std::find_if(near.begin(), near.end(), [](const Layout& layout) {
      return layout.kind != LayoutKind::Offsets;
    });
    verdict.reason = named != near.end()
                         ? "not a line of " + named->describe() + " as it writes it"
                         : "a line that starts with an offset but fits no dump hexnote reads";
  }
  return verdict;
}

}  // namespace hexnote
