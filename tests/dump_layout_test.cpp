// The tools' layouts: what each reads as, what a near miss reads as (the loose rules, since it does
// not fit exactly), that a `*` line standing for gigabytes drains in bounded pieces, and that a
// line past the start that breaks the layout makes the text unreadable.
#include "core/dump/dump_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/dump/text_kind.h"
#include "engine/layout_reader.h"
#include "layout_render.h"
#include "test_support.h"

namespace hexnote {
namespace {

// The pairs a text shows, one line of text for each line of bytes, when it is in a layout.
std::optional<std::string> decode(const std::string& text) {
  const std::optional<Layout> layout = detectLayout(text, true);
  if (!layout) return std::nullopt;
  test::StringText source{text};
  LayoutReader reader(source, *layout);
  std::string pairs;
  char buffer[100];
  for (;;) {
    const std::int64_t got = reader.read(buffer, sizeof buffer);
    EXPECT_GE(got, 0) << text;
    if (got <= 0) return pairs;
    pairs.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string withoutLineFeeds(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

constexpr const char* kHexdump =
    "00000000  05 00 68 65 6c 6c 6f 00  00 00 00 00 00 00 00 00  |..hello.........|\n"
    "00000010  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
    "*\n"
    "00000040  00 00 00 00 00 00 00 03  00 00 00 61 00 62 00 63  |...........a.b.c|\n"
    "00000050  00 ff                                             |..|\n"
    "00000052\n";
constexpr const char* kHexdumpPairs =
    "050068656c6c6f0000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000003000000610062006300ff";

TEST(DumpLayout, EachLayoutReadsAsTheBytesItShows) {
  struct Case {
    const char* what;
    std::string text;
    LayoutKind kind;
    std::string pairs;
  };
  const Case kCases[] = {
      {"xxd", "00000000: 0500 6865 6c6c 6f00  ..hello.\n00000008: 41                   A\n",
       LayoutKind::Xxd, "050068656c6c6f0041"},
      {"xxd -u -g 4 -c 6, CR LF",
       "00000000: 05006865 6C6C  ..hell\r\n00000006: 6F             o\r\n", LayoutKind::Xxd,
       "050068656C6C6F"},
      {"xxd -s 3 -g 1", "00000003: 65 6c 6c 6f  ello\n", LayoutKind::Xxd, "656c6c6f"},
      {"hexdump -C with a * line", kHexdump, LayoutKind::Hexdump, kHexdumpPairs},
      {"od -A x -t x1z",
       "000000 05 00 68 65 6c 6c 6f 00 00 00 00 00 00 00 00 00  >..hello.........<\n"
       "000010 41 42                                            >AB<\n000012\n",
       LayoutKind::OdText,
       "050068656c6c6f"
       "000000000000000000"
       "4142"},
      {"od -A x -t x1, last line full",
       "000000 05 00 68 65 6c 6c 6f 00 00 00 00 00 00 00 00 00\n000010\n", LayoutKind::Od,
       "050068656c6c6f000000000000000000"},
      {"xxd -i",
       "unsigned char a_bin[] = {\n  0x05, 0x00, 0x68,\n  0x69\n};\nunsigned int a_bin_len = 4;\n",
       LayoutKind::CArray,
       "0500686"
       "9"},
      {"xxd -i -u", "unsigned char x[] = {\n  0X6C, 0X6F\n};\nunsigned int x_len = 2;",
       LayoutKind::CArray, "6C6F"},
  };
  for (const Case& c : kCases) {
    const std::optional<Layout> layout = detectLayout(c.text, true);
    ASSERT_TRUE(layout.has_value()) << c.what;
    EXPECT_EQ(layout->kind, c.kind) << c.what;
    EXPECT_EQ(withoutLineFeeds(decode(c.text).value_or("")), c.pairs) << c.what;
  }
}

// Random bytes with runs of zeros, written in each layout with random settings, read back as the
// same bytes; and what the reader takes, written again, is the text it read.
TEST(DumpLayout, RandomBytesInEveryLayoutReadBack) {
  std::mt19937 random(19);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> pairs;
    const bool upper = random() % 2 == 0;
    const std::size_t size = 1 + random() % 400;
    while (pairs.size() < size) {
      const std::size_t run = random() % 4 == 0 ? random() % 80 : 1;
      const unsigned value = random() % 3 == 0 ? 0 : random() % 256;
      char pair[3];
      std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", value);
      pairs.insert(pairs.end(), run, pair);
    }
    pairs.resize(size);
    Layout layout;
    layout.kind = static_cast<LayoutKind>(random() % 5);
    layout.upper = upper;
    layout.firstOffset = layout.kind == LayoutKind::CArray ? 0 : random() % 3 == 0 ? random() : 0;
    layout.columns = layout.kind == LayoutKind::Xxd      ? 1 + random() % 40
                     : layout.kind == LayoutKind::CArray ? 1 + random() % 16
                                                         : 16;
    const unsigned groups[] = {1, 2, 4, 8, layout.columns};
    layout.group = groups[random() % 5];
    layout.name = "data_bin";
    const bool squeeze =
        layout.kind != LayoutKind::Xxd && layout.kind != LayoutKind::CArray && random() % 3 != 0;
    const std::string text = test::renderLayout(layout, pairs, squeeze);
    const std::optional<Layout> read = detectLayout(text, true);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(read->kind, layout.kind) << text;
    std::string joined;
    for (const std::string& pair : pairs) joined += pair;
    EXPECT_EQ(withoutLineFeeds(decode(text).value_or("")), joined) << text;
  }
}

// Whatever does not fit a layout exactly is read by the loose rules, as it always was.
TEST(DumpLayout, NearMissesAndLooseDumpsAreReadLoosely) {
  const std::string hexdump = kHexdump;
  const auto replaced = [&hexdump](const std::string& from, const std::string& to) {
    std::string text = hexdump;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case kCases[] = {
      {"a wrong offset", replaced("00000040 ", "00000050 ")},
      {"an offset not a whole number of lines after a *", replaced("00000040 ", "00000048 ")},
      {"a short line in the middle",
       "00000000: 0500 6865  ..he\n00000004: 6c        l\n00000005: 6c6f      lo\n"},
      {"a missing |", replaced("|..|", "|..")},
      {"a * at the start", "*\n" + hexdump},
      {"two * lines in a row", replaced("*\n", "*\n*\n")},
      {"no end line", hexdump.substr(0, hexdump.rfind("00000052"))},
      {"a wrong text column", replaced("|..hello", "|..hellO")},
      {"a pair of another case", replaced("6c 6c 6f", "6C 6c 6f")},
      {"one blank too many", replaced("00 ff ", "00 ff  ")},
      {"xxd with a * line", "00000000: 0000  ..\n*\n"},
      {"xxd with the wrong group width", "00000000: 0500 68 65  ..he\n"},
      {"od with an end line that does not add up", "000000 41 42\n000003\n"},
      {"xxd -i with the wrong length",
       "unsigned char a[] = {\n  0x05, 0x00\n};\nunsigned int a_len = 3;\n"},
      {"xxd -i with 0X and lower-case digits",
       "unsigned char a[] = {\n  0X6c\n};\nunsigned int a_len = 1;\n"},
      {"a loose dump", "05 00 68 65 6c 6c 6f\n"},
      {"a listing", "0x05, 0x00,  # String[5]: \"hello\"\n0x68, 0x65, 0x6c, 0x6c, 0x6f, "},
      {"bare digits", "000000 00 00\n"},
      {"an od end line alone", "000000\n"},
      {"empty", ""},
  };
  for (const Case& c : kCases) EXPECT_FALSE(detectLayout(c.text, true).has_value()) << c.what;
}

// A line that breaks the layout past what it was recognised from: unreadable, never half read.
TEST(DumpLayout, ABreakPastTheStartMakesTheTextUnreadable) {
  std::string text;
  char line[80];
  for (unsigned row = 0; row < 4000; ++row) {
    std::snprintf(line, sizeof line,
                  "%08x: 4142 4344 4546 4748 494a 4b4c 4d4e 4f50  ABCDEFGHIJKLMNOP\n", row * 16);
    text += line;
  }
  const std::size_t broken = text.find("00009c40:");  // row 2500, past the first 64 KiB
  ASSERT_GT(broken, kSniffSize);
  text[broken + 12] = '0';  // 4342: the text column no longer matches
  const std::optional<Layout> layout =
      detectLayout(std::string_view(text).substr(0, kSniffSize), false);
  ASSERT_TRUE(layout.has_value());
  test::StringText source{text};
  LayoutReader reader(source, *layout);
  char buffer[4096];
  std::int64_t got = 0;
  std::uint64_t read = 0;
  while ((got = reader.read(buffer, sizeof buffer)) > 0) read += static_cast<std::uint64_t>(got);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(read, 2500u * 33);  // the lines before the break, and not one more
}

// A * line may stand for gigabytes: what it shows comes out in bounded pieces.
TEST(DumpLayout, AStarLineDrainsInBoundedPieces) {
  const std::string text =
      "000000 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n*\n4000000\n";  // 64 MiB
  const std::optional<Layout> layout = detectLayout(text, true);
  ASSERT_TRUE(layout.has_value());
  LayoutDecoder decoder(*layout);
  std::uint64_t rows = 0;
  std::size_t largest = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    ASSERT_TRUE(decoder.take(std::string_view(text).substr(start, end - start)));
    while (decoder.pending()) {
      std::string out;
      decoder.drain(out, 1 << 16);
      largest = std::max(largest, out.size());
      rows += static_cast<std::uint64_t>(std::count(out.begin(), out.end(), '\n'));
    }
    start = end + 1;
  }
  EXPECT_TRUE(decoder.finish());
  EXPECT_EQ(rows, (std::uint64_t{64} << 20) / 16);
  EXPECT_LE(largest, (1u << 16) + 33);
}

}  // namespace
}  // namespace hexnote
