// The strings as JSON Lines: what JSON and a terminal need escaped is, wherever a piece or a block
// ends, and the first line is there even when no string is.
#include "core/listing/json_lines_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/finder/string_shape.h"

namespace hexnote {
namespace {

// What the printer writes for `pieces` of one string's text (none: no string at all), in blocks of
// `blockSize`.
std::string printed(const std::vector<std::string>& pieces, std::size_t blockSize,
                    const JsonLinesInput& input = {}) {
  std::string out;
  JsonLinesPrinter printer(
      [&out](std::string_view block) {
        out += block;
        return true;
      },
      blockSize, input);
  if (!pieces.empty()) {
    StringHead head;
    head.offset = 0x1234;
    head.shape = shapeNamed("u32le:utf8");
    head.count = 7;
    EXPECT_TRUE(printer.head(head));
    for (const std::string& piece : pieces) EXPECT_TRUE(printer.text(piece));
    EXPECT_TRUE(printer.end());
  }
  EXPECT_TRUE(printer.finish());
  return out;
}

TEST(JsonLinesPrinter, EscapesWhatJsonAndTerminalsNeed) {
  const std::string head =
      "{\"input\":\"dump\",\"layout\":\"loose\",\"first_offset\":0,\"shapes\":[],\"min\":4}\n";
  // Quote, backslash, TAB, LF, CR, other controls, U+2028, U+202E and U+FEFF; DEL and other
  // characters as they are.
  const std::vector<std::string> pieces = {"say \"hi\"\\", "\t\n\r\x01\x1f\b\f",
                                           "a\xE2\x80\xA8"
                                           "b\xE2\x80\xAE"
                                           "c\xEF\xBB\xBF",
                                           "\x7f\xC3\xA9\xE2\x82\xAC"};
  const std::string line =
      "{\"offset\":4660,\"shape\":\"u32le:utf8\",\"count\":7,\"text\":"
      "\"say \\\"hi\\\"\\\\\\t\\n\\r\\u0001\\u001f\\b\\fa\\u2028b\\u202ec\\ufeff"
      "\x7f\xC3\xA9\xE2\x82\xAC\"}\n";
  for (const std::size_t blockSize : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
    EXPECT_EQ(printed(pieces, blockSize), head + line) << blockSize;
  }
  // A text longer than any block, and a first line however many shapes it names.
  JsonLinesInput input{true, "", 16, {}, 1, false, ""};
  std::string shapes;
  for (const StringShape* shape : everyShape()) {
    input.shapes.push_back(shape->name);
    shapes += (shapes.empty() ? "\"" : ",\"") + shape->name + "\"";
  }
  const std::string longText(300000, 'x');
  EXPECT_EQ(printed({longText, "\n"}, 4096, input),
            "{\"input\":\"binary\",\"layout\":null,\"first_offset\":16,\"shapes\":[" + shapes +
                "],\"min\":1}\n{\"offset\":4660,\"shape\":\"u32le:utf8\",\"count\":7,\"text\":\"" +
                longText + "\\n\"}\n");
  // No string: the first line alone.
  EXPECT_EQ(printed({}, 1), head);
}

}  // namespace
}  // namespace hexnote
