// The report's lines with each string's score and reasons before its text: every reason named, in
// blocks of any size, and no score columns for a string the report did not score.
#include "core/listing/report_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/finder/string_shape.h"

namespace hexnote {
namespace {

std::string printed(const StringHead& head, std::size_t blockSize, bool scores) {
  std::string out;
  ReportPrinter printer(
      [&out](std::string_view block) {
        out += block;
        return true;
      },
      blockSize, scores);
  EXPECT_TRUE(printer.head(head));
  EXPECT_TRUE(printer.text("a\tb"));
  EXPECT_TRUE(printer.end());
  EXPECT_TRUE(printer.finish());
  return out;
}

TEST(ReportPrinter, ScoresStandBeforeTheText) {
  StringHead head;
  head.offset = 0x1234;
  head.shape = shapeNamed("u8:utf8");
  head.count = 3;
  head.scored = true;
  head.score = {100, static_cast<std::uint16_t>((1u << kScoreReasons) - 1)};
  const std::string every =
      "+after a string,+before a string,+long,+reads as text,-short,-odd characters,"
      "-one character repeated,-unlike words,-text runs on after it,-count among text";
  for (const std::size_t blockSize : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
    EXPECT_EQ(printed(head, blockSize, true), "0x00001234\tu8:utf8\t3\t100\t" + every + "\ta\\tb\n")
        << blockSize;
    EXPECT_EQ(printed(head, blockSize, false), "0x00001234\tu8:utf8\t3\ta\\tb\n") << blockSize;
  }
  head.score = {0, 0};
  EXPECT_EQ(printed(head, 1, true), "0x00001234\tu8:utf8\t3\t0\t\ta\\tb\n");
  head.scored = false;
  EXPECT_EQ(printed(head, 1, true), "0x00001234\tu8:utf8\t3\ta\\tb\n");
}

}  // namespace
}  // namespace hexnote
