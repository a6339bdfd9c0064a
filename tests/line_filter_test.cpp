#include "dump/line_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "dump/hex_dump.h"
#include "dump/text_loader.h"
#include "test_support.h"

namespace hexnote {
namespace {

TEST(FilterDigits, KeepsLettersAndDigitsAndDropsPrefixes) {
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
  for (const Case& c : cases) EXPECT_EQ(filterDigits(c.line), c.kept) << c.line;
}

TEST(AppendLine, PairsWithinTheLineAndAddsPlainMarks) {
  HexDump dump;
  dump.appendLine("414");  // the odd last character is dropped
  dump.appendLine("2");    // a pair never spans two lines
  dump.appendLine("hello");
  dump.appendLine("");
  dump.appendLine(" , ;");
  EXPECT_EQ(dump.digits, "41hell");
  EXPECT_EQ(dump.marks, std::vector<ByteMark>(3, ByteMark::Plain));
}

TEST(LoadText, CutsCommentsAndEndsLinesAtLineFeeds) {
  struct Case {
    std::string_view text;
    std::string_view digits;
  };
  const Case cases[] = {
      {"41 42 # 43 44\n45", "414245"},
      {"# 41 42\n43", "43"},
      {"0x05, 0x00,  # String[5]: \"hello\"\n0x68, ", "050068"},
      {"41\r\n42\r\n", "4142"},
      {"4\n1", ""},
      {"# only a comment\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(test::dumpOf(c.text).digits, c.digits) << c.text;
}

// A file arrives in blocks split anywhere: inside a pair, a "0x", a comment or a line end.
TEST(DigitFilter, BlockBoundariesChangeNothing) {
  const std::string text = "0x41, 0 x 0x0x # 0x42\n43 4\n# c\n00x4 1 zz\r\n0";
  const HexDump whole = loadText(text);
  for (std::size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
    for (std::size_t cut2 = cut1; cut2 <= text.size(); ++cut2) {
      std::string digits;
      DigitFilter filter;
      filter.beginLine(digits);
      filter.feedText(std::string_view(text).substr(0, cut1), digits);
      filter.feedText(std::string_view(text).substr(cut1, cut2 - cut1), digits);
      filter.feedText(std::string_view(text).substr(cut2), digits);
      filter.endLine(digits);
      ASSERT_EQ(digits, whole.digits) << cut1 << " " << cut2;
    }
  }
}

// The load exactly as it is defined: line by line, cut at the first '#', each character tested on
// its own. Slow, and the measure of the real one.
std::string referenceLoad(const std::string& text) {
  std::string digits;
  std::istringstream in(text);
  std::string line;
  while (in.good()) {
    std::getline(in, line);
    line = line.substr(0, line.find('#'));
    std::string kept;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(line[k]);
      if (k >= 1 && c == 'x' && line[k - 1] == '0') {
        kept.pop_back();
      } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        kept += static_cast<char>(c);
      }
    }
    if (kept.size() % 2 != 0) kept.pop_back();
    digits += kept;
  }
  return digits;
}

// Long stretches of every kind of character, so that both the chunked and the per-character paths
// meet prefixes, line feeds and comments at every offset, split into blocks anywhere.
TEST(DigitFilter, AgreesWithTheReferenceLoadOnRandomText) {
  std::mt19937 random(7);
  // clang-format off
  const std::string_view pieces[] = {
      "0x", "0", "x", "X", "00x", "0x0x", " ", ", ", "\r", "zz", "\xff\x80", std::string_view("\0", 1),
      "0123456789abcdefABCDEF", "4 1", "0xAB, 0xcd, 0x0", "gG",
      "\n", "#"};  // last: rounds without them have long lines
  // clang-format on
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int parts = static_cast<int>(random() % 120);
    for (int k = 0; k < parts; ++k) text += pieces[random() % (round % 3 == 0 ? 16 : 18)];
    std::string digits;
    DigitFilter filter;
    filter.beginLine(digits);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t size = std::min<std::size_t>(text.size() - at, random() % 70);
      filter.feedText(std::string_view(text).substr(at, size), digits);
      at += size;
    }
    filter.endLine(digits);
    ASSERT_EQ(digits, referenceLoad(text)) << text;
  }
}

}  // namespace
}  // namespace hexnote
