// The pass that counts a dump's bytes: started only when first asked, on its own thread or the
// asker's, a failed read the run's failure, stopped while it counts, and exact to the last byte
// whatever the text's last line ends with.
#include "engine/dump_size.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "test_support.h"

namespace hexnote {
namespace {

// A text that counts the reads made of it, from whichever thread.
class CountedText : public TextSource {
 public:
  explicit CountedText(std::string text) : text_(std::move(text)) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    ++reads_;
    return text_.readAt(offset, buffer, size);
  }
  int reads() const { return reads_; }

 private:
  test::StringText text_;
  std::atomic<int> reads_{0};
};

// The size pass counts the dump's bytes only once asked, as far as the question needs (on the
// asker's thread) or on to the end (on its own), and a failed read is the run's failure.
TEST(DumpSize, CountsWhenFirstAskedAndReportsAFailedRead) {
  std::string text;
  for (int k = 0; k < 5000; ++k) text += "0x41, 0x42 # two\n";  // 10000 bytes
  for (const bool onThread : {false, true}) {
    CountedText source(text);
    RunStatus status;
    DumpSize size(source, 1000, status, onThread, FilterPath::Fastest);
    EXPECT_EQ(source.reads(), 0);
    const DumpExtent some = size.extentPast(500);
    EXPECT_GT(source.reads(), 0);
    EXPECT_GT(some.bytes, 500u);
    EXPECT_EQ(size.extentPast(9999).bytes, 10000u);
    const DumpExtent all = size.extentPast(10000);
    EXPECT_TRUE(all.final);
    EXPECT_EQ(all.bytes, 10000u);
    EXPECT_FALSE(status.failed());
  }
  for (const bool onThread : {false, true}) {
    test::StringText failing(text, 6000);  // reads from character 6000 on fail
    RunStatus status;
    DumpSize size(failing, 1000, status, onThread, FilterPath::Fastest);
    const DumpExtent extent = size.extentPast(9999);
    EXPECT_TRUE(extent.final);
    EXPECT_LT(extent.bytes, 9999u);
    EXPECT_EQ(status.result().outcome, Outcome::ReadError);
  }
}

// Stopped while it counts on its own, the pass ends and its thread is joined.
TEST(DumpSize, StopsWhileCounting) {
  std::string text(std::size_t{8} << 20, 'a');
  test::StringText source(text);
  RunStatus status;
  DumpSize size(source, 4096, status, true, FilterPath::Fastest);
  EXPECT_GT(size.extentPast(10).bytes, 10u);
  size.stop();
  EXPECT_FALSE(status.failed());
}

// The last line needs no line feed: its pairs count, a last 0 that no x follows among them.
TEST(DumpSize, CountsALastLineWithoutALineFeed) {
  for (const char* text : {"41 42\n43 30", "41 42\n43 3", "41 30", "0x41, 0x30"}) {
    for (const bool onThread : {false, true}) {
      test::StringText source(text);
      RunStatus status;
      DumpSize size(source, 3, status, onThread, FilterPath::Fastest);
      const std::uint64_t expected = test::dumpOf(text).byteCount();
      const DumpExtent all = size.extentPast(expected);
      EXPECT_TRUE(all.final) << text;
      EXPECT_EQ(all.bytes, expected) << text;
    }
  }
}

}  // namespace
}  // namespace hexnote
