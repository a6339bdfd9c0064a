#include "core/dump/pair_value.h"

#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

namespace {

void pairValuesOneByOne(const char* digits, std::size_t count, char* values) {
  for (std::size_t k = 0; k < count; ++k) {
    const char hi = digits[2 * k];
    const char lo = digits[2 * k + 1];
    const std::uint8_t h = kDigits.value[static_cast<unsigned char>(hi)];
    const std::uint8_t l = kDigits.value[static_cast<unsigned char>(lo)];
    values[k] = static_cast<char>(((h | l) & 0x80) != 0 ? pairValue(hi, lo) : h << 4 | l);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pairs at a time when all their characters are hexadecimal digits, as nearly all are;
// sixteen with any other character among them go one by one.
__attribute__((target("ssse3"))) void pairValuesInSixteens(const char* digits, std::size_t count,
                                                           char* values) {
  const __m128i zeroChar = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i lowerCase = _mm_set1_epi8(0x20);
  const __m128i letterA = _mm_set1_epi8('a');
  const __m128i five = _mm_set1_epi8(5);
  const __m128i ten = _mm_set1_epi8(10);
  const __m128i highLow = _mm_set1_epi16(0x0110);  // per pair: 16 times the first, plus the second
  // Each character's value as a digit, and whether it is one (all bits set).
  const auto digitValues = [&](__m128i c, __m128i& isHex) {
    const __m128i number = _mm_sub_epi8(c, zeroChar);
    const __m128i isNumber = _mm_cmpeq_epi8(_mm_min_epu8(number, nine), number);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, lowerCase), letterA);
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, five), letter);
    isHex = _mm_or_si128(isNumber, isLetter);
    return _mm_or_si128(_mm_and_si128(isNumber, number),
                        _mm_and_si128(isLetter, _mm_add_epi8(letter, ten)));
  };
  std::size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const char* const pairs = digits + 2 * k;
    __m128i firstHex, secondHex;
    const __m128i first =
        digitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)), firstHex);
    const __m128i second =
        digitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 16)), secondHex);
    if (_mm_movemask_epi8(_mm_and_si128(firstHex, secondHex)) != 0xFFFF) {
      pairValuesOneByOne(pairs, 16, values + k);
      continue;
    }
    const __m128i bytes =
        _mm_packus_epi16(_mm_maddubs_epi16(first, highLow), _mm_maddubs_epi16(second, highLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values + k), bytes);
  }
  pairValuesOneByOne(digits + 2 * k, count - k, values + k);
}
#endif

}  // namespace

void pairValues(const char* digits, std::size_t count, char* values) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool inSixteens = __builtin_cpu_supports("ssse3");
  if (inSixteens) {
    pairValuesInSixteens(digits, count, values);
    return;
  }
#endif
  pairValuesOneByOne(digits, count, values);
}

}  // namespace hexnote
