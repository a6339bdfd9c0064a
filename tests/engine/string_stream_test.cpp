// The strings one at a time: the records are the report's lines, read in small batches and large;
// closing early or dropping the stream stops the work and leaves nothing running; a failure and a
// dump that did not open end the stream with their result.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/hexnote.h"
#include "support/shape_check.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

// A loose dump of `strings` narrow strings among random bytes.
std::string dumpOf(int strings, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string hex;
  char pair[4];
  for (int k = 0; k < strings; ++k) {
    for (int junk = static_cast<int>(random() % 20); junk > 0; --junk) {
      std::snprintf(pair, sizeof pair, "%02x ", static_cast<unsigned>(random() % 256));
      hex += pair;
    }
    const auto length = static_cast<unsigned>(4 + random() % 30);
    std::snprintf(pair, sizeof pair, "%02x ", length);
    hex += std::string(pair) + "00 ";
    for (unsigned i = 0; i < length; ++i) {
      std::snprintf(pair, sizeof pair, "%02x ", 0x20 + static_cast<unsigned>(random() % 95));
      hex += pair;
    }
    hex += '\n';
  }
  return hex;
}

std::string reportOf(Dump& dump, const StringQuery& query) {
  std::string report;
  EXPECT_TRUE(dump.strings(query,
                           [&report](std::string_view block) {
                             report.append(block);
                             return true;
                           })
                  .ok());
  return report;
}

// A record as the report's line: its text as it stands, but for TAB, LF, CR and the backslash,
// and the characters that turn text around or show as nothing, written as escapes.
std::string lineOf(const StringRecord& string) {
  char offset[24];
  std::snprintf(offset, sizeof offset, "0x%08llx\t",
                static_cast<unsigned long long>(string.offset));
  const std::string text = test::asReported(string.text);
  return offset + string.shape.name() + "\t" + std::to_string(string.count) + "\t" + text + "\n";
}

TEST(StringStream, GivesTheReportsStringsInOrder) {
  for (const int strings : {0, 1, 255, 256, 257, 5000}) {
    const std::string hex = dumpOf(strings, static_cast<std::uint32_t>(strings));
    Dump dump = Dump::ofMemory(hex);
    StringQuery query;
    query.minCount = 1;
    query.shapes = allShapes();
    const std::string expected = reportOf(dump, query);
    Dump moved = std::move(dump);  // the stream's work goes on with the dump where it is now
    StringStream stream = moved.streamStrings(query);
    std::string lines;
    StringRecord string;
    while (stream.next(string)) lines += lineOf(string);
    EXPECT_TRUE(stream.result().ok());
    EXPECT_EQ(lines, expected) << strings;
    EXPECT_FALSE(stream.next(string));
  }
}

TEST(StringStream, StopsWhenClosedOrDropped) {
  const std::string hex = dumpOf(50000, 3);
  Dump dump = Dump::ofMemory(hex);
  for (int taken : {0, 1, 3000}) {
    StringStream stream = dump.streamStrings({});
    StringRecord string;
    for (int k = 0; k < taken; ++k) ASSERT_TRUE(stream.next(string));
    stream.close();  // the report, a long way ahead of its end, stops there
    EXPECT_FALSE(stream.next(string));
    EXPECT_EQ(stream.result().outcome, Outcome::OutputError);
  }
  {
    StringStream dropped = dump.streamStrings({});  // never read: its thread ends with it
  }
  // The dump serves requests as before.
  EXPECT_EQ(reportOf(dump, {}).size() > 0, true);
}

TEST(StringStream, EndsWithTheFailureOfTheRunOrTheOpening) {
  Dump failing =
      Dump::ofText(test::readerOf(std::make_shared<test::StringText>(dumpOf(2000, 5), 20000)),
                   200000, ReadAs::Loose);
  StringStream stream = failing.streamStrings({});
  StringRecord string;
  int taken = 0;
  while (stream.next(string)) ++taken;
  EXPECT_EQ(stream.result().outcome, Outcome::ReadError);

  const std::string binary("AB\0CD", 5);
  Dump refused = Dump::ofMemory(binary);
  StringStream none = refused.streamStrings({});
  EXPECT_FALSE(none.next(string));
  EXPECT_EQ(none.result().outcome, Outcome::NotText);
}

}  // namespace
}  // namespace hexnote
