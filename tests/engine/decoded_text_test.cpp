// The decoded text of a tool's dump reads the same at any offset, and stops at a line past the
// start that breaks the layout.
#include "engine/decoded_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/dump/dump_layout.h"
#include "core/dump/text_kind.h"
#include "support/layout_render.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

TextVerdict judgeWhole(std::string_view text) {
  return judgeText(text.substr(0, kSniffSize), text.size() <= kSniffSize);
}

std::string withoutLineFeeds(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

// A dump of a few MiB with `*` lines: what the decoded text gives, read from its start in one go.
std::string readAllOf(DecodedText& text) {
  std::string all;
  char buffer[1 << 16];
  std::int64_t got = 0;
  while ((got = text.readAt(all.size(), buffer, sizeof buffer)) > 0) {
    all.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(got, 0);
  return all;
}

// The engine's readers read the decoded text at their own offsets, ahead and back: each read gives
// what reading from the start gives there.
TEST(DecodedText, ReadsTheSameAtAnyOffset) {
  std::mt19937 random(7);
  std::vector<std::string> pairs;
  while (pairs.size() < (std::size_t{3} << 20)) {
    const std::size_t run = random() % 8 == 0 ? 16 * (random() % 2000) : 1;
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x",
                  static_cast<unsigned>(random() % 5 == 0 ? 0 : random() % 256));
    pairs.insert(pairs.end(), run, pair);
  }
  Layout layout;
  layout.kind = LayoutKind::HexdumpCanonical;
  const std::string dump = test::renderLayout(layout, pairs, true);
  test::StringText source{dump};
  DecodedText whole(source, layout);
  const std::string expected = readAllOf(whole);
  ASSERT_EQ(withoutLineFeeds(expected).size(), 2 * pairs.size());

  DecodedText text(source, layout);
  std::vector<char> buffer(100000);
  for (int read = 0; read < 400; ++read) {
    const std::uint64_t at = random() % expected.size();
    const std::size_t size = 1 + random() % buffer.size();
    const std::int64_t got = text.readAt(at, buffer.data(), size);
    ASSERT_GT(got, 0);
    ASSERT_EQ(std::string(buffer.data(), static_cast<std::size_t>(got)),
              expected.substr(at, static_cast<std::size_t>(got)))
        << "at " << at;
  }
  EXPECT_EQ(text.readAt(expected.size(), buffer.data(), 1), 0);
}

// A line that breaks the layout past where it was judged: the decoded text stops there, with the
// line and the reason, never half read on.
TEST(DecodedText, StopsAtALineThatBreaksTheLayout) {
  std::string dump;
  char line[80];
  for (unsigned row = 0; row < 4000; ++row) {
    std::snprintf(line, sizeof line,
                  "%08x: 4142 4344 4546 4748 494a 4b4c 4d4e 4f50  ABCDEFGHIJKLMNOP\n", row * 16);
    dump += line;
  }
  const std::size_t broken = dump.find("00009c40:");  // row 2500, past the first 64 KiB
  ASSERT_GT(broken, kSniffSize);
  dump[broken + 12] = '0';  // 4342: the text column no longer matches
  const TextVerdict verdict = judgeWhole(dump);
  ASSERT_EQ(verdict.kind, TextVerdict::Kind::Layout);
  test::StringText source{dump};
  DecodedText text(source, verdict.layout);
  char buffer[4096];
  std::int64_t got = 0;
  std::uint64_t read = 0;
  while ((got = text.readAt(read, buffer, sizeof buffer)) > 0)
    read += static_cast<std::uint64_t>(got);
  EXPECT_EQ(got, -1);
  // The lines before the break, but for the last, which waits for the next to tell whether its
  // bytes are all bytes; and not one more.
  EXPECT_EQ(read, 2499u * 33);
  EXPECT_EQ(text.failedLine(), 2501u);
  EXPECT_EQ(text.failure(), "not a line of xxd as it writes it");
}

}  // namespace
}  // namespace hexnote
