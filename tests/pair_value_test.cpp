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
