#include "core/dump/char_classes.h"

namespace hexnote {

std::size_t utf8CharLength(const std::uint8_t* bytes, std::size_t available) {
  if (available == 0) return 0;
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return isPrintable(lead) ? 1 : 0;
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

}  // namespace hexnote
