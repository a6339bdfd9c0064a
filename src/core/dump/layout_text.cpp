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
  char text[24];
  int n = 0;
  do {
    text[n++] = digits[value % base];
    value /= base;
  } while (value != 0);
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += text[--n];
}

bool readNumber(std::string_view text, unsigned base, std::uint64_t& value, std::size_t& digits) {
  value = 0;
  digits = 0;
  for (; digits < text.size(); ++digits) {
    const char c = text[digits];
    const bool lowerHex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    const unsigned digit = base == 16
                               ? (lowerHex ? static_cast<unsigned>(hexValue(c)) : 99)
                               : (c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 99);
    if (digit >= base) break;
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

bool damagedOffset(std::string_view line) {
  line = trimLeft(line);
  const std::size_t colon = line.find(':');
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
    if (at > 0 && isBlank(line[at - 1])) cuts.push_back(trimRight(line.substr(0, at)));
  }
  return cuts;
}

}  // namespace hexnote::layout
