#include "dump/hex_dump.h"

#include <array>

namespace hexnote {
namespace {

constexpr int kNotHex = -1;

constexpr int hexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return kNotHex;
}

// Mirrors a formatted hexadecimal extraction of the two characters: leading digits are taken, the
// first non-digit ends the number, and "0x"/"0X" is read as a radix prefix with no digits after it,
// which fails. A failed conversion is 0.
constexpr std::uint8_t convertPair(int hi, int lo) {
  const int h = hexDigitValue(hi);
  if (h == kNotHex) return 0;
  if (hi == '0' && (lo == 'x' || lo == 'X')) return 0;
  const int l = hexDigitValue(lo);
  return static_cast<std::uint8_t>(l == kNotHex ? h : h * 16 + l);
}

struct PairTable {
  std::array<std::uint8_t, 256 * 256> value{};
  constexpr PairTable() {
    for (int hi = 0; hi < 256; ++hi) {
      for (int lo = 0; lo < 256; ++lo) value[hi * 256 + lo] = convertPair(hi, lo);
    }
  }
};

// Every pair converted once, ahead of time: reading a byte is one load.
const PairTable kPairs;

// Each character's value as a hexadecimal digit, or 0x80 when it is none: most pairs are two
// digits, and this table stays in the nearest cache where the pair table does not.
struct DigitTable {
  std::array<std::uint8_t, 256> value{};
  constexpr DigitTable() {
    for (int c = 0; c < 256; ++c) {
      const int digit = hexDigitValue(c);
      value[c] = static_cast<std::uint8_t>(digit == kNotHex ? 0x80 : digit);
    }
  }
};
constexpr DigitTable kDigits;

}  // namespace

std::uint8_t pairValue(char hi, char lo) {
  return kPairs.value[static_cast<unsigned char>(hi) * 256 + static_cast<unsigned char>(lo)];
}

void pairValues(const char* digits, std::size_t count, char* values) {
  for (std::size_t k = 0; k < count; ++k) {
    const char hi = digits[2 * k];
    const char lo = digits[2 * k + 1];
    const std::uint8_t h = kDigits.value[static_cast<unsigned char>(hi)];
    const std::uint8_t l = kDigits.value[static_cast<unsigned char>(lo)];
    values[k] = static_cast<char>(((h | l) & 0x80) != 0 ? pairValue(hi, lo) : h << 4 | l);
  }
}

}  // namespace hexnote
