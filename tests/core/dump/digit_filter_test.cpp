#include "core/dump/digit_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/digit_stream.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

// Every way of classifying characters: on a machine with wider vectors, the narrower paths are
// reached only by asking for them.
constexpr FilterPath kFilterPaths[] = {FilterPath::Fastest, FilterPath::Chunks32,
                                       FilterPath::Chunks16, FilterPath::OneByOne};

// The kept characters of one line, before pairing.
std::string keptOf(std::string_view line, FilterPath path = FilterPath::Fastest) {
  std::string out;
  DigitFilter filter(path);
  filter.feedText(line, out);
  return out;
}

// The digits of a whole text, read in blocks of `block` characters.
std::string digitsOf(std::string_view text, std::size_t block = 1 << 16,
                     FilterPath path = FilterPath::Fastest) {
  test::StringText source{std::string(text)};
  DigitStream stream(source, block, path);
  std::string digits;
  while (!stream.ended()) stream.read(digits);
  return digits;
}

TEST(DigitFilter, KeepsLettersAndDigitsAndDropsPrefixes) {
  struct Case {
    std::string_view line;
    std::string_view kept;
  };
  const Case cases[] = {
      {"0x41, 0x42, 0x43", "414243"},
      {"41 42 43", "414243"},
      {"41,42,43", "414243"},
      {"4 1", "41"},  // a blank inside a byte is simply dropped
      {"{ 0x1f, 0xA0 };", "1fA0"},
      {"0X41", "0X41"},  // upper-case X is an ordinary letter
      {"00x41", "041"},  // the rule looks at the line, not at what was kept
      {"0 x", "0x"},     // a dropped character between them: no prefix
      {"0xx0", "x0"},
      {"hello", "hello"},  // every letter survives
      {"12\r", "12"},
      {std::string_view("1\0"
                        "2\x80\xff",
                        5),
       "12"},
      {"", ""},
  };
  for (const Case& c : cases) {
    for (const FilterPath path : kFilterPaths) EXPECT_EQ(keptOf(c.line, path), c.kept) << c.line;
    EXPECT_EQ(reference::filterDigits(c.line), c.kept) << c.line;
  }
}

TEST(DigitFilter, PairsWithinLinesAndCutsComments) {
  struct Case {
    std::string_view text;
    std::string_view digits;
  };
  const Case cases[] = {
      {"414\n2\nhello\n\n , ;", "41hell"},  // an odd last character goes; pairs never span lines
      {"41 42 # 43 44\n45", "414245"},
      {"# 41 42\n43", "43"},
      {"0x05, 0x00,  # String[5]: \"hello\"\n0x68, ", "050068"},
      {"41\r\n42\r\n", "4142"},
      {"4\n1", ""},
      {"# only a comment\n", ""},
      {"0#\nx1", "x1"},  // a prefix never spans lines
  };
  for (const Case& c : cases) {
    EXPECT_EQ(digitsOf(c.text), c.digits) << c.text;
    EXPECT_EQ(reference::loadText(c.text).digits, c.digits) << c.text;
  }
}

// A file arrives in blocks split anywhere: inside a pair, a "0x", a comment or a line end.
TEST(DigitFilter, BlockBoundariesChangeNothing) {
  const std::string text = "0x41, 0 x 0x0x # 0x42\n43 4\n# c\n00x4 1 zz\r\n0";
  const std::string whole = reference::loadText(text).digits;
  for (std::size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
    for (std::size_t cut2 = cut1; cut2 <= text.size(); ++cut2) {
      std::string digits;
      DigitFilter filter;
      filter.feedText(std::string_view(text).substr(0, cut1), digits);
      filter.feedText(std::string_view(text).substr(cut1, cut2 - cut1), digits);
      filter.feedText(std::string_view(text).substr(cut2), digits);
      filter.endLine(digits);
      ASSERT_EQ(digits, whole) << cut1 << " " << cut2;
    }
  }
}

// What settled() reports never changes afterwards, so it may be used and dropped at once.
TEST(DigitFilter, SettledDigitsStayAndMayBeDropped) {
  const std::string text = "0 0x41 0\nx 40x 4 0 # 0\n0x 01 2 3\n0";
  const std::string whole = reference::loadText(text).digits;
  for (std::size_t block = 1; block <= 5; ++block) {
    std::string used;
    std::string out;
    DigitFilter filter;
    for (std::size_t at = 0; at < text.size(); at += block) {
      filter.feedText(std::string_view(text).substr(at, block), out);
      const std::size_t settled = filter.settled(out);
      ASSERT_EQ(settled % 2, 0u);
      used += out.substr(0, settled);
      out.erase(0, settled);
      filter.forget(settled);
      ASSERT_EQ(whole.compare(0, used.size(), used), 0) << block << " " << at;
    }
    filter.endLine(out);
    ASSERT_EQ(used + out, whole) << block;
  }
}

// Long stretches of every kind of character, so that the chunked paths of every width and the
// per-character path meet prefixes, line feeds and comments at every offset, read in blocks of
// every size.
TEST(DigitFilter, AgreesWithTheReferenceLoadOnRandomText) {
  std::mt19937 random(7);
  // clang-format off
  const std::string_view pieces[] = {
      "0x", "0", "x", "X", "00x", "0x0x", " ", ", ", "\r", "zz", "\xff\x80", std::string_view("\0", 1),
      "0123456789abcdefABCDEF", "4 1", "0xAB, 0xcd, 0x0", "gG", "~`@[{/:",
      "\n", "#"};  // last: rounds without them have long lines
  // clang-format on
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int parts = static_cast<int>(random() % 120);
    for (int k = 0; k < parts; ++k) text += pieces[random() % (round % 3 == 0 ? 17 : 19)];
    const std::string expected = reference::loadText(text).digits;
    const std::size_t block = 1 + random() % 140;
    // Counting keeps what filtering keeps, and settles no more than filtering would, whichever
    // path classifies the characters.
    for (const FilterPath path : kFilterPaths) {
      ASSERT_EQ(digitsOf(text, block, path), expected) << text;
      DigitCounter counter(path);
      std::string digits;
      DigitFilter filter(path);
      for (std::size_t at = 0; at < text.size(); at += block) {
        counter.feedText(std::string_view(text).substr(at, block));
        filter.feedText(std::string_view(text).substr(at, block), digits);
        ASSERT_EQ(counter.settled(), filter.settled(digits)) << text;
      }
      counter.endLine();
      ASSERT_EQ(counter.settled(), expected.size()) << text;
    }
  }
}

}  // namespace
}  // namespace hexnote
