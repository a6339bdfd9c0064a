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

}  // namespace

std::uint8_t pairValue(char hi, char lo) {
  return kPairs.value[static_cast<unsigned char>(hi) * 256 + static_cast<unsigned char>(lo)];
}

std::string_view HexDump::pairText(std::int64_t i) const {
  if (i < 0 || static_cast<std::uint64_t>(i) >= byteCount()) return {};
  return std::string_view(digits).substr(static_cast<std::size_t>(2 * i), 2);
}

std::uint16_t HexDump::readU16(std::int64_t i) const {
  if (i < 0 || static_cast<std::uint64_t>(i) + 1 >= byteCount()) return 0;
  return static_cast<std::uint16_t>(byteValue(i) | byteValue(i + 1) << 8);
}

std::uint32_t HexDump::readU32(std::int64_t i) const {
  if (i < 0 || static_cast<std::uint64_t>(i) + 3 >= byteCount()) return 0;
  return static_cast<std::uint32_t>(byteValue(i)) |
         static_cast<std::uint32_t>(byteValue(i + 1)) << 8 |
         static_cast<std::uint32_t>(byteValue(i + 2)) << 16 |
         static_cast<std::uint32_t>(byteValue(i + 3)) << 24;
}

}  // namespace hexnote
