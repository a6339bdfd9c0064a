#include "core/dump/text_kind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hexnote {
namespace {

// A text in UTF-16 with its byte-order mark is a text, read as its characters; binary data that
// starts like the mark, with controls after it, stays binary.
TEST(TextKind, TextInUtf16IsNoBinaryData) {
  using namespace std::string_literals;
  struct Case {
    std::string head;
    std::optional<Utf16> order;
  };
  const Case kCases[] = {
      {"\xFF\xFE"s + "0\0"
                     "5\0 \0"
                     "0\0"
                     "0\0\n\0"s,
       Utf16::LittleEndian},
      {"\xFE\xFF"s + "\0"
                     "0\0"
                     "5\0 \0\xB5\0\r\0\n"s,
       Utf16::BigEndian},
      {"\xFF\xFE"s + "\x01\0\x02\0\0\0"s, std::nullopt},       // controls: binary data
      {"\xFF\xFE"s + "\xB5\0\xB5\0\xB5\0A\0"s, std::nullopt},  // hardly any ASCII
      {"05 00\n"s, std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(utf16Of(c.head), c.order) << c.head;
    EXPECT_EQ(isBinary(c.head), c.head.find('\0') != std::string::npos && !c.order) << c.head;
  }
}

}  // namespace
}  // namespace hexnote
