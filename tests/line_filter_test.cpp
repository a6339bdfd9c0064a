#include "dump/line_filter.h"

#include <gtest/gtest.h>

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

TEST(TextLoader, CutsCommentsAndEndsLinesAtLineFeeds) {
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
TEST(TextLoader, BlockBoundariesChangeNothing) {
  const std::string text = "0x41, 0 x 0x0x # 0x42\n43 4\n# c\n00x4 1 zz\r\n0";
  const HexDump whole = loadText(text);
  for (std::size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
    for (std::size_t cut2 = cut1; cut2 <= text.size(); ++cut2) {
      HexDump dump;
      TextLoader loader(dump);
      loader.feed(std::string_view(text).substr(0, cut1));
      loader.feed(std::string_view(text).substr(cut1, cut2 - cut1));
      loader.feed(std::string_view(text).substr(cut2));
      loader.finish();
      ASSERT_EQ(dump.digits, whole.digits) << cut1 << " " << cut2;
      ASSERT_EQ(dump.marks.size(), dump.byteCount());
    }
  }
}

}  // namespace
}  // namespace hexnote
