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
      for (int lo = 0; lo < 256; ++lo) {
        value[static_cast<std::size_t>(hi * 256 + lo)] = convertPair(hi, lo);
      }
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
      value[static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>(digit == kNotHex ? 0x80 : digit);
    }
  }
};
constexpr DigitTable kDigits;

}  // namespace

std::uint8_t pairValue(char hi, char lo) {
  return kPairs
      .value[std::size_t{static_cast<unsigned char>(hi)} * 256 + static_cast<unsigned char>(lo)];
}

namespace {

PairCase caseOf(char c) {
  if (c >= '0' && c <= '9') return PairCase::Digits;
  if (c >= 'a' && c <= 'f') return PairCase::Lower;
  if (c >= 'A' && c <= 'F') return PairCase::Upper;
  return PairCase::Typed;
}

PairCase pairValuesOneByOne(const char* digits, std::size_t count, char* values) {
  PairCase letters = PairCase::Digits;
  for (std::size_t k = 0; k < count; ++k) {
    const char hi = digits[2 * k];
    const char lo = digits[2 * k + 1];
    const std::uint8_t h = kDigits.value[static_cast<unsigned char>(hi)];
    const std::uint8_t l = kDigits.value[static_cast<unsigned char>(lo)];
    values[k] = static_cast<char>(((h | l) & 0x80) != 0 ? pairValue(hi, lo) : h << 4 | l);
    letters = joined(joined(letters, caseOf(hi)), caseOf(lo));
  }
  return letters;
}

void writePairsOneByOne(const char* values, std::size_t count, const char* hex, char* pairs) {
  for (std::size_t k = 0; k < count; ++k) {
    const auto value = static_cast<unsigned char>(values[k]);
    pairs[2 * k] = hex[value >> 4];
    pairs[2 * k + 1] = hex[value & 15];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The case of pairs among which lower-case letters were seen or not, and upper-case ones.
PairCase caseOfLetters(bool lower, bool upper) {
  return lower ? (upper ? PairCase::Typed : PairCase::Lower)
               : (upper ? PairCase::Upper : PairCase::Digits);
}

// Sixteen pairs at a time when all their characters are hexadecimal digits, as nearly all are;
// sixteen with any other character among them go one by one.
__attribute__((target("ssse3"))) PairCase pairValuesInSixteens(const char* digits,
                                                               std::size_t count, char* values) {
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
  // Bit 0x20 of a letter tells its case: the letters seen, OR-ed together, of each case.
  __m128i lowerSeen = _mm_setzero_si128();
  __m128i upperSeen = _mm_setzero_si128();
  PairCase others = PairCase::Digits;  // of the sixteens gone one by one
  std::size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const char* const pairs = digits + 2 * k;
    const __m128i firstText = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs));
    const __m128i secondText = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 16));
    __m128i firstHex, secondHex;
    const __m128i first = digitValues(firstText, firstHex);
    const __m128i second = digitValues(secondText, secondHex);
    if (_mm_movemask_epi8(_mm_and_si128(firstHex, secondHex)) != 0xFFFF) {
      others = joined(others, pairValuesOneByOne(pairs, 16, values + k));
      continue;
    }
    // Digits have bit 0x40 clear, letters set.
    const __m128i letters = _mm_and_si128(_mm_or_si128(firstText, secondText), _mm_set1_epi8(0x40));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(letters, _mm_setzero_si128())) != 0xFFFF) {
      const auto seen = [&](__m128i text) {
        const __m128i isLetter =
            _mm_cmpeq_epi8(_mm_and_si128(text, _mm_set1_epi8(0x40)), _mm_set1_epi8(0x40));
        lowerSeen = _mm_or_si128(lowerSeen, _mm_and_si128(isLetter, text));
        upperSeen = _mm_or_si128(upperSeen, _mm_andnot_si128(text, isLetter));
      };
      seen(firstText);
      seen(secondText);
    }
    const __m128i bytes =
        _mm_packus_epi16(_mm_maddubs_epi16(first, highLow), _mm_maddubs_epi16(second, highLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values + k), bytes);
  }
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const PairCase sixteens = caseOfLetters(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(lowerSeen, caseBit), caseBit)) != 0,
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(upperSeen, caseBit), caseBit)) != 0);
  return joined(joined(sixteens, others),
                pairValuesOneByOne(digits + 2 * k, count - k, values + k));
}

#if !defined(__MINGW32__)
// Not with MinGW, whose compilers do not keep the stack aligned for 32-byte vectors.
#define HEXNOTE_PAIRS_IN_THIRTY_TWOS 1

// Each of 32 characters' value as a digit, and whether it is one (all bits set).
__attribute__((target("avx2"))) inline __m256i digitValues(__m256i c, __m256i& isHex) {
  const __m256i number = _mm256_sub_epi8(c, _mm256_set1_epi8('0'));
  const __m256i isNumber = _mm256_cmpeq_epi8(_mm256_min_epu8(number, _mm256_set1_epi8(9)), number);
  const __m256i letter =
      _mm256_sub_epi8(_mm256_or_si256(c, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
  isHex = _mm256_or_si256(isNumber, isLetter);
  return _mm256_or_si256(_mm256_and_si256(isNumber, number),
                         _mm256_and_si256(isLetter, _mm256_add_epi8(letter, _mm256_set1_epi8(10))));
}

// Joins the letters among 32 hexadecimal digits to those seen of each case: bit 0x20 of a letter
// tells its case.
__attribute__((target("avx2"))) inline void seeLetters(__m256i text, __m256i& lowerSeen,
                                                       __m256i& upperSeen) {
  const __m256i letterBit = _mm256_set1_epi8(0x40);
  const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_and_si256(text, letterBit), letterBit);
  lowerSeen = _mm256_or_si256(lowerSeen, _mm256_and_si256(isLetter, text));
  upperSeen = _mm256_or_si256(upperSeen, _mm256_andnot_si256(text, isLetter));
}

// The same, thirty-two pairs at a time where the processor can (AVX2); the rest as above.
__attribute__((target("avx2"))) PairCase pairValuesInThirtyTwos(const char* digits,
                                                                std::size_t count, char* values) {
  const __m256i highLow = _mm256_set1_epi16(0x0110);
  __m256i lowerSeen = _mm256_setzero_si256();
  __m256i upperSeen = _mm256_setzero_si256();
  PairCase others = PairCase::Digits;  // of the thirty-twos gone sixteen at a time
  std::size_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const char* const pairs = digits + 2 * k;
    const __m256i firstText = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs));
    const __m256i secondText = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 32));
    __m256i firstHex, secondHex;
    const __m256i first = digitValues(firstText, firstHex);
    const __m256i second = digitValues(secondText, secondHex);
    if (_mm256_movemask_epi8(_mm256_and_si256(firstHex, secondHex)) != -1) {
      others = joined(others, pairValuesInSixteens(pairs, 32, values + k));
      continue;
    }
    seeLetters(firstText, lowerSeen, upperSeen);
    seeLetters(secondText, lowerSeen, upperSeen);
    // The packing works within each half: the quarters come out as 0, 2, 1, 3.
    const __m256i bytes =
        _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_maddubs_epi16(first, highLow),
                                                     _mm256_maddubs_epi16(second, highLow)),
                                 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + k), bytes);
  }
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  const PairCase thirtyTwos = caseOfLetters(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(lowerSeen, caseBit), caseBit)) != 0,
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(upperSeen, caseBit), caseBit)) != 0);
  return joined(joined(thirtyTwos, others),
                pairValuesInSixteens(digits + 2 * k, count - k, values + k));
}
#endif

// Sixteen values at a time: each nibble becomes '0' plus itself, plus the step from '9' to the
// first letter where it is over 9; the two nibbles' characters are then interleaved.
void writePairsInSixteens(const char* values, std::size_t count, bool upper, char* pairs) {
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zeroChar = _mm_set1_epi8('0');
  const __m128i toLetters = _mm_set1_epi8(upper ? 'A' - '0' - 10 : 'a' - '0' - 10);
  const auto characters = [&](__m128i nibbles) {
    return _mm_add_epi8(_mm_add_epi8(nibbles, zeroChar),
                        _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), toLetters));
  };
  std::size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k));
    const __m128i high = characters(_mm_and_si128(_mm_srli_epi16(v, 4), lowNibble));
    const __m128i low = characters(_mm_and_si128(v, lowNibble));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * k), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * k + 16), _mm_unpackhi_epi8(high, low));
  }
  writePairsOneByOne(values + k, count - k, upper ? "0123456789ABCDEF" : "0123456789abcdef",
                     pairs + 2 * k);
}
#endif

}  // namespace

PairCase pairValues(const char* digits, std::size_t count, char* values) {
#if defined(__x86_64__) && defined(__GNUC__)
#ifdef HEXNOTE_PAIRS_IN_THIRTY_TWOS
  static const bool inThirtyTwos = __builtin_cpu_supports("avx2");
  if (inThirtyTwos) return pairValuesInThirtyTwos(digits, count, values);
#endif
  static const bool inSixteens = __builtin_cpu_supports("ssse3");
  if (inSixteens) return pairValuesInSixteens(digits, count, values);
#endif
  return pairValuesOneByOne(digits, count, values);
}

void writePairs(const char* values, std::size_t count, PairCase letters, char* pairs) {
  const bool upper = letters == PairCase::Upper;
#if defined(__x86_64__) && defined(__GNUC__)
  writePairsInSixteens(values, count, upper, pairs);
#else
  writePairsOneByOne(values, count, upper ? "0123456789ABCDEF" : "0123456789abcdef", pairs);
#endif
}

}  // namespace hexnote
