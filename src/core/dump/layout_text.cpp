/*
 * Cleans single lines of dump text, writes and reads the numbers in them, and tells lines of bytes
 * from titles and other framing by their shape alone. Nothing is kept between calls, and the views
 * handed back point into the caller's line or, from plainLine, perhaps into the caller's buffer,
 * so that storage must outlive them. The tests take only space and tab for blanks: a line with a
 * CR, colour sequences or Unicode spaces has to go through withoutMarks and plainLine first.
 * isFraming leans on the offset tests, so loosening one of those also narrows what passes as a
 * title.
 */
#include "core/dump/layout_text.h"

#include <algorithm>

namespace hexnote::layout {

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}
std::string_view trimLeft(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

void putNumber(std::string& out, std::uint64_t value, unsigned base, int width, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Base 8 needs 22 digits for the largest 64-bit value, so 24 holds any base from 8 up; a smaller
  // base could overrun it.
  char text[24];
  int n = 0;
  // The digits come out lowest first and are copied backwards below. The body runs once even for
  // 0, which so gets a digit; 16 in base 16 with width 7 becomes "0000010".
  do {
    text[n++] = digits[value % base];
    value /= base;
  } while (value != 0);
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += text[--n];
}

bool readNumber(std::string_view text, unsigned base, std::uint64_t& value, std::size_t& digits,
                bool upper) {
  value = 0;
  digits = 0;
  for (; digits < text.size(); ++digits) {
    const char c = text[digits];
    const bool hex =
        (c >= '0' && c <= '9') || (upper ? c >= 'A' && c <= 'F' : c >= 'a' && c <= 'f');
    // 99 is over any base in use, so a character that is no digit, or a letter of the other case,
    // ends the number at the check below.
    const unsigned digit = base == 16
                               ? (hex ? static_cast<unsigned>(hexValue(c)) : 99)
                               : (c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 99);
    if (digit >= base) break;
    // Reached only when a seventeenth digit is there. Sixteen digits fit 64 bits in base 16 and
    // below, so the multiplication cannot wrap; leading zeros count too.
    if (digits == 16) return false;
    value = value * base + digit;
  }
  return digits > 0;
}

std::string_view withoutMarks(std::string_view line) {
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

namespace {

// How many bytes of `text` a Unicode space takes at its start (NBSP, the spaces of U+2000 to
// U+200A, U+202F, U+205F, U+1680, U+3000), or 0.
std::size_t unicodeSpace(std::string_view text) {
  if (text.substr(0, 2) == "\xC2\xA0") return 2;
  if (text.size() < 3) return 0;
  const auto second = static_cast<unsigned char>(text[1]);
  const auto third = static_cast<unsigned char>(text[2]);
  if (text[0] == '\xE2' && second == 0x80 && ((third >= 0x80 && third <= 0x8A) || third == 0xAF)) {
    return 3;
  }
  const std::string_view three = text.substr(0, 3);
  return three == "\xE2\x81\x9F" || three == "\xE3\x80\x80" || three == "\xE1\x9A\x80" ? 3 : 0;
}

// How many bytes of `text` a terminal's colour sequence takes at its start (ESC [ ... m), or 0.
std::size_t colourSequence(std::string_view text) {
  if (text.substr(0, 2) != "\x1B[") return 0;
  std::size_t end = 2;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
  // A sequence cut short, or one that ends in another letter than m, gives 0, and plainLine then
  // copies its characters as they are.
  return end < text.size() && text[end] == 'm' ? end + 1 : 0;
}

}  // namespace

std::string_view plainLine(std::string_view line, std::string& buffer) {
  // The usual line is returned without a copy and leaves `buffer` untouched. `line` must not be a
  // view of `buffer`, which is cleared before the line is read.
  if (line.find_first_of("\t\x1B") == std::string_view::npos &&
      std::none_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; })) {
    return line;
  }
  buffer.clear();
  std::size_t column = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const std::string_view rest = line.substr(k);
    if (const std::size_t colour = colourSequence(rest); colour != 0) {
      // One less than the length, since the loop's own step takes the last byte. The column stays
      // put because a colour sequence takes no width.
      k += colour - 1;
    } else if (const std::size_t space = unicodeSpace(rest); space != 0) {
      buffer += ' ';
      ++column;
      k += space - 1;
    } else if (line[k] == '\t') {
      // A tab gives at least one blank: from column 3 it writes five, from column 8 a full eight.
      do {
        buffer += ' ';
      } while (++column % 8 != 0);
    } else {
      buffer += line[k];
      // Continuation bytes of UTF-8 do not count, so a three-byte border character moves the
      // column by one and later tabs still line up.
      if ((static_cast<unsigned char>(line[k]) & 0xC0) != 0x80) ++column;  // a character starts
    }
  }
  return buffer;
}

namespace {

// Where what follows an offset and its colon starts in a line: "00000010:", "0x1000:", "0010:";
// npos where the line does not start so.
std::size_t afterOffsetColon(std::string_view line) {
  const std::size_t indent = line.size() - trimLeft(line).size();
  const bool prefixed = line.substr(indent, 2) == "0x";
  const std::size_t start = indent + (prefixed ? 2 : 0);
  std::size_t end = start;
  while (end < line.size() && isHexDigit(line[end])) ++end;
  const std::size_t digits = end - start;
  // Without 0x a short run before a colon could be ordinary text, so four digits are asked for;
  // behind 0x one will do. At the end of the line substr gives an empty view, which is no colon.
  if (digits < (prefixed ? 1 : 4) || digits > 16 || line.substr(end, 1) != ":") {
    return std::string_view::npos;
  }
  return end + 1;
}

}  // namespace

bool offsetWithColon(std::string_view line) {
  const std::size_t after = afterOffsetColon(line);
  if (after == std::string_view::npos) return false;
  const std::string_view rest = line.substr(after);
  const std::string_view pair = trimLeft(rest);
  // The first comparison asks for at least one blank after the colon: "0010: 05" passes, "0010:05"
  // does not.
  return pair.size() < rest.size() && pair.size() >= 2 && isHexDigit(pair[0]) &&
         isHexDigit(pair[1]);
}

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
  // od's words of four and eight bytes stand behind its own offsets, of six or seven digits.
  const bool odWords = (digits == 6 || digits == 7) && (next == 8 || next == 16);
  // `next` is the length of the first word after the offset. "0000010 65686c6c" passes by its
  // seven-digit offset, while "00000010 65686c6c" fails, as it may be plain groups of eight.
  if (next != 2 && next != 4 && next != 6 && !odWords) return false;
  if (next < rest.size() && !isBlank(rest[next])) return false;
  // Set only once the line has passed. The digits are read as hexadecimal whatever radix the tool
  // used, so "0000010" gives 16.
  offset = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    offset = offset << 4 | static_cast<std::uint64_t>(hexValue(line[k]));
  }
  return true;
}

bool isFraming(std::string_view line) {
  std::uint64_t offset = 0;
  // "00000640: 5z00" is a damaged line of bytes, never a title.
  if (line.find_first_not_of("0123456789abcdefABCDEFxX, \t") == std::string_view::npos ||
      trimLeft(line) == "*" || afterOffsetColon(line) != std::string_view::npos ||
      offsetWithBlanks(line, offset) || offsetInBorders(line)) {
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
    // Only whole bytes count as a group: "05" and "6568" do, "xxd" and "123" do not.
    bool hex = !word.empty() && word.size() % 2 == 0;
    for (const char c : word) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      any = any || letter || (c >= '0' && c <= '9');
      foreign = foreign || (letter && !isHexDigit(c));
      hex = hex && isHexDigit(c);
    }
    // The 0x was cut off before the letters were looked at, so a bare "0x" has to be counted here
    // as something other than punctuation.
    any = any || prefixed;
    if (hex) ++groups;
  }
  // "$ xxd a.bin" is framing through its x; "zz 05 00 10 20" has a foreign letter too, but its
  // four groups keep it as a damaged line of bytes.
  return (!any || foreign) && groups < 4;
}

bool offsetInBorders(std::string_view line) {
  line = trimLeft(line);
  // The bar that opens the offset must also close it, so the two kinds are never mixed.
  const std::string_view bar = line.substr(0, 1) == "|" ? "|" : "\xE2\x94\x82";
  if (line.substr(0, bar.size()) != bar) return false;
  line.remove_prefix(bar.size());
  std::size_t digits = 0;
  while (digits < line.size() && isHexDigit(line[digits])) ++digits;
  return digits >= 4 && line.substr(digits, bar.size()) == bar;
}

bool damagedOffset(std::string_view line) {
  line = trimLeft(line);
  const std::size_t colon = line.find(':');
  // The lower bound on `colon` keeps `begin() + 2` inside the line and leaves 4 to 16 digits to
  // check. The first two characters are not looked at, so an intact "0x0020:" passes as well.
  return colon != std::string_view::npos && colon >= 6 && colon <= 18 &&
         std::all_of(line.begin() + 2, line.begin() + static_cast<std::ptrdiff_t>(colon),
                     isHexDigit);
}

bool setAside(std::string_view line) {
  line = trimLeft(line);
  return line.empty() || line.front() == '#';
}

std::vector<std::string_view> withoutComments(std::string_view line) {
  std::vector<std::string_view> cuts;
  for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    // A '#' at the very start makes no cut. "05 00 # a # b" gives "05 00", then "05 00 # a",
    // shortest first; the uncut line is not among them.
    if (at > 0 && isBlank(line[at - 1])) cuts.push_back(trimRight(line.substr(0, at)));
  }
  return cuts;
}

}  // namespace hexnote::layout
