// What the printers of strings share: numbers and a score's reasons written in place, and the code
// point of a character of two or three bytes, which may be one written as an escape.
#ifndef HEXNOTE_CORE_LISTING_WRITTEN_TEXT_H_
#define HEXNOTE_CORE_LISTING_WRITTEN_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/finder/string_score.h"

namespace hexnote {

// Writes `value` in lower-case hexadecimal, at least `width` digits, at `at`; returns where it
// ends. Apart from the decimal one below so that neither divides by a base known only at run time:
// there is a line for every string, and a --shape=all report has many.
inline char* putHex(char* at, std::uint64_t value, int width) {
  int digits = 1;
  while (digits < 16 && value >> (4 * digits) != 0) ++digits;
  if (digits < width) digits = width;
  for (int k = digits; k-- > 0;) *at++ = "0123456789abcdef"[value >> (4 * k) & 0xF];
  return at;
}

// Writes `value` in decimal at `at`; returns where it ends.
inline char* putDecimal(char* at, std::uint64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

// Writes the names of `reasons` (ScoreReason bits) at `at`, "+" before those that support a
// string and "-" before the others, each between two `quote`s unless it is 0, apart by commas;
// returns where they end. They take 160 characters at the most, quotes included.
inline char* putReasons(char* at, std::uint16_t reasons, char quote) {
  bool first = true;
  for (int k = 0; k < kScoreReasons; ++k) {
    const auto reason = static_cast<std::uint16_t>(1u << k);
    if ((reasons & reason) == 0) continue;
    if (!first) *at++ = ',';
    first = false;
    if (quote != 0) *at++ = quote;
    *at++ = (reason & kSupports) != 0 ? '+' : '-';
    const std::string_view name = reasonName(reason);
    at = std::copy(name.begin(), name.end(), at);
    if (quote != 0) *at++ = quote;
  }
  return at;
}

// A character of a piece of UTF-8 that starts with a lead byte below 0xF0: its code point, and
// how many bytes of the piece it takes (fewer than its lead says when the piece ends first).
struct LeadCharacter {
  std::uint32_t code = 0;
  std::size_t length = 0;
};
inline LeadCharacter leadCharacter(std::string_view piece) {
  const auto lead = static_cast<std::uint8_t>(piece.front());
  LeadCharacter character;
  character.length = lead < 0xE0 ? 2 : 3;
  if (character.length > piece.size()) character.length = piece.size();
  character.code = lead & (lead < 0xE0 ? 0x1Fu : 0x0Fu);
  for (std::size_t k = 1; k < character.length; ++k) {
    character.code = character.code << 6 | (static_cast<std::uint8_t>(piece[k]) & 0x3Fu);
  }
  return character;
}

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_WRITTEN_TEXT_H_
