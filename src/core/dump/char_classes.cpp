#include "core/dump/char_classes.h"

namespace hexnote {

std::size_t utf8CharLength(const std::uint8_t* bytes, std::size_t available) {
  if (available == 0) return 0;
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return isTextByte(lead) ? 1 : 0;
  // The length, and the range of the second byte that keeps the form shortest and the character
  // within Unicode and outside the surrogates.
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;  // a continuation byte, an overlong lead (C0, C1) or past U+10FFFF
  }
  if (available < length || bytes[1] < low || bytes[1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(bytes[k])) return 0;
  }
  return length;
}

bool isScriptMark(std::uint32_t codePoint) {
  // The nonspacing and enclosing marks of U+0370 to U+07FF, from the Unicode Character Database.
  static constexpr std::uint16_t kMarks[][2] = {
      {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
      {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC},
      {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711}, {0x0730, 0x074A},
      {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x07FD, 0x07FD}};
  for (const auto& range : kMarks) {
    if (codePoint >= range[0] && codePoint <= range[1]) return true;
  }
  return false;
}

}  // namespace hexnote
