#include "core/dump/pair_spans.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/dump/digit_filter.h"

namespace hexnote {
namespace {

// Where each byte of a line stands: the characters of its pairs are exactly the pairs the filter
// keeps, on random lines of digits, letters, "0x", blanks, commas and comments.
TEST(PairSpans, AreWhereTheFilterFindsThePairs) {
  std::mt19937 random(11);
  const char kAlphabet[] = "0x0x0123456789abcdefABCDEFxg ,\t#\r";
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    for (std::size_t n = random() % 40; n > 0; --n)
      line += kAlphabet[random() % (sizeof kAlphabet - 1)];
    std::string kept;
    DigitFilter filter;
    filter.feedText(line, kept);
    filter.endLine(kept);
    std::string spanned;
    for (const PairSpan& span : pairSpans(line)) {
      ASSERT_LT(span.first, span.end) << line;
      spanned += line[span.first];
      spanned += line[span.end - 1];
    }
    EXPECT_EQ(spanned, kept) << line;
  }
  const std::vector<PairSpan> spans = pairSpans("0x05, 0x00,  # String[5]: \"hello\"");
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].first, 8u);
  EXPECT_EQ(spans[1].end, 10u);
}

}  // namespace
}  // namespace hexnote
