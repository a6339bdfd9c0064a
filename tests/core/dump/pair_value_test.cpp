#include "core/dump/pair_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace hexnote {
namespace {

// The value of every pair of letters and digits must equal what a formatted hexadecimal extraction
// of the pair gives, a failed extraction counting as 0.
TEST(PairValue, EqualsStreamExtractionForEveryPair) {
  std::string alphabet;
  for (char c = '0'; c <= '9'; ++c) alphabet += c;
  for (char c = 'A'; c <= 'Z'; ++c) alphabet += c;
  for (char c = 'a'; c <= 'z'; ++c) alphabet += c;
  std::string pairs;  // every pair, and every byte with itself, for pairValues below
  for (int c = 0; c < 256; ++c) pairs += {static_cast<char>(c), static_cast<char>(255 - c)};
  for (const char hi : alphabet) {
    for (const char lo : alphabet) {
      pairs += {hi, lo};
      const std::string pair{hi, lo};
      std::istringstream stream(pair);
      unsigned long value = 0;
      stream >> std::hex >> value;
      const unsigned expected = stream.fail() ? 0 : static_cast<unsigned>(value & 0xFF);
      EXPECT_EQ(pairValue(hi, lo), expected) << pair;
    }
  }
  // Long rows of hexadecimal pairs only, as dumps mostly are.
  for (const char hi : std::string("0123456789abcdefABCDEF")) {
    for (const char lo : std::string("0123456789abcdefABCDEF")) pairs += {hi, lo};
  }
  std::string values(pairs.size() / 2, '\0');
  pairValues(pairs.data(), values.size(), values.data());
  for (std::size_t k = 0; k < values.size(); ++k) {
    ASSERT_EQ(static_cast<std::uint8_t>(values[k]), pairValue(pairs[2 * k], pairs[2 * k + 1])) << k;
  }
}

// Pairs of one case are written back from their values alone: the case pairValues tells must be
// exactly that of the pairs, wherever among them a letter or another character stands.
TEST(PairValue, TellsTheCaseOfThePairsAndWritesThemBack) {
  const std::string lower = "00112233445566778899aabbccddeeff0123456789abcdef";  // 24 pairs
  const std::string upper = "00112233445566778899AABBCCDDEEFF0123456789ABCDEF";
  const std::string digits = "0011223344556677889900112233445566778899";
  struct Case {
    std::string pairs;
    PairCase letters;
  };
  const Case cases[] = {
      {"", PairCase::Digits},
      {digits, PairCase::Digits},
      {lower, PairCase::Lower},
      {upper, PairCase::Upper},
      {digits + "0a", PairCase::Lower},           // the one letter among the last pairs
      {"0A" + digits, PairCase::Upper},           // among the first
      {lower + "0A", PairCase::Typed},            // a letter of the other case, last
      {"0A" + lower, PairCase::Typed},            // first
      {digits + "0x" + digits, PairCase::Typed},  // a character that is no digit
      {lower + "g0", PairCase::Typed},
      {"0" + std::string(1, '\0') + lower, PairCase::Typed},
  };
  for (const Case& c : cases) {
    std::string values(c.pairs.size() / 2, '\0');
    EXPECT_EQ(pairValues(c.pairs.data(), values.size(), values.data()), c.letters) << c.pairs;
    if (c.letters == PairCase::Typed) continue;
    std::string written(c.pairs.size(), '\0');
    writePairs(values.data(), values.size(), c.letters, written.data());
    EXPECT_EQ(written, c.pairs);
  }
  // One pair that changes the case, or is not two digits, anywhere among 72: in either of the
  // first two runs of 32 pairs, which the widest path takes at once, or among the last 8.
  const std::string digits72 = digits + digits + digits + digits.substr(0, 24);
  const std::string lower72 = lower + lower + lower;
  for (std::size_t at = 0; at < 72; ++at) {
    const Case odd[] = {
        {std::string(lower72).replace(2 * at, 2, "0A"), PairCase::Typed},
        {std::string(lower72).replace(2 * at, 2, "0x"), PairCase::Typed},
        {std::string(lower72).replace(2 * at, 2, "g0"), PairCase::Typed},
        {std::string(digits72).replace(2 * at, 2, "0a"), PairCase::Lower},
        {std::string(digits72).replace(2 * at, 2, "B0"), PairCase::Upper},
    };
    for (const Case& c : odd) {
      std::string values(72, '\0');
      EXPECT_EQ(pairValues(c.pairs.data(), 72, values.data()), c.letters) << c.pairs;
      for (std::size_t k = 0; k < 72; ++k) {
        ASSERT_EQ(values[k], static_cast<char>(pairValue(c.pairs[2 * k], c.pairs[2 * k + 1])))
            << c.pairs << " " << k;
      }
    }
  }
  EXPECT_EQ(joined(PairCase::Digits, PairCase::Upper), PairCase::Upper);
  EXPECT_EQ(joined(PairCase::Lower, PairCase::Digits), PairCase::Lower);
  EXPECT_EQ(joined(PairCase::Lower, PairCase::Upper), PairCase::Typed);
  EXPECT_EQ(joined(PairCase::Typed, PairCase::Digits), PairCase::Typed);

  // Every value, in both cases, through the wide path and the rest.
  std::string every(256, '\0');
  for (int v = 0; v < 256; ++v) every[static_cast<std::size_t>(v)] = static_cast<char>(v);
  for (const PairCase letters : {PairCase::Lower, PairCase::Upper}) {
    std::string written(512, '\0');
    writePairs(every.data(), 256, letters, written.data());
    std::string values(256, '\0');
    EXPECT_EQ(pairValues(written.data(), 256, values.data()), letters);
    EXPECT_EQ(values, every);
  }
}

TEST(PairValue, PairsThatDoNotConvertAreZero) {
  EXPECT_EQ(pairValue('4', 'g'), 4);
  EXPECT_EQ(pairValue('0', 'g'), 0);
  EXPECT_EQ(pairValue('g', '4'), 0);
  EXPECT_EQ(pairValue('z', 'z'), 0);
  EXPECT_EQ(pairValue('0', 'x'), 0);
  EXPECT_EQ(pairValue('0', 'X'), 0);
}

}  // namespace
}  // namespace hexnote
