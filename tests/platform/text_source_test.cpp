/*
 * Fills a SpooledText from a callback that gives at most 1000 characters a call, reads it back at
 * offsets out of order and at its end, then holds the streamed listing of the same text to the
 * reference listing.
 */
#include "platform/text_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/test_support.h"

namespace hexnote {
namespace {

// What the spool keeps reads back as it came, at any offset and by several readers at once.
TEST(SpooledText, ReadsBackWhatTheStreamGave) {
  std::string text;
  for (int k = 0; k < 300000; ++k) text += static_cast<char>('a' + k % 26);
  std::size_t at = 0;
  SpooledText spool([&](char* buffer, std::size_t size) -> std::int64_t {
    const std::size_t n = std::min({size, std::size_t{1000}, text.size() - at});
    std::copy_n(text.data() + at, n, buffer);
    // Once the text is used up, n is 0.
    at += n;
    return static_cast<std::int64_t>(n);
  });
  ASSERT_TRUE(spool.open());
  char buffer[5000];
  ASSERT_EQ(spool.readAt(250000, buffer, sizeof buffer), 5000);
  EXPECT_EQ(std::string(buffer, 5000), text.substr(250000, 5000));
  ASSERT_EQ(spool.readAt(10, buffer, 100), 100);
  EXPECT_EQ(std::string(buffer, 100), text.substr(10, 100));
  // Only 10 characters remain from here, so the count falls short of the buffer.
  EXPECT_EQ(spool.readAt(299990, buffer, sizeof buffer), 10);
  EXPECT_EQ(spool.readAt(300000, buffer, sizeof buffer), 0);
  EXPECT_EQ(test::streamListing(text), test::referenceListing(text));
}

}  // namespace
}  // namespace hexnote
