// The pass that counts a dump's bytes: started only when first asked, on its own thread or the
// asker's, a failed read the run's failure, stopped while it counts, exact to the last byte
// whatever the text's last line ends with and wherever it is cut in two, and bounded by what it has
// not counted yet.
#include "engine/dump_size.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "support/temp_folder.h"
#include "support/test_support.h"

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
    RunStatus status(onThread);
    DumpSize size(source, 1000, status, FilterPath::Fastest);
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
  // Reads fail from some character on: in the first half, or in the second, which a second thread
  // counts where the text's end is known.
  for (const std::uint64_t failAt : {6000u, 60000u}) {
    for (const bool onThread : {false, true}) {
      test::StringText failing(text, failAt);
      RunStatus status(onThread);
      DumpSize size(failing, 1000, status, FilterPath::Fastest, text.size());
      const DumpExtent extent = size.extentPast(9999);
      EXPECT_TRUE(extent.final) << failAt;
      EXPECT_LT(extent.bytes, 9999u) << failAt;
      EXPECT_EQ(status.result().outcome, Outcome::ReadError) << failAt;
    }
  }
}

// Stopped while it counts on its own, the pass ends and its thread is joined.
TEST(DumpSize, StopsWhileCounting) {
  std::string text(std::size_t{8} << 20, 'a');
  test::StringText source(text);
  RunStatus status;
  DumpSize size(source, 4096, status, FilterPath::Fastest);
  EXPECT_GT(size.extentPast(10).bytes, 10u);
  size.stop();
  EXPECT_FALSE(status.failed());
}

// The last line needs no line feed: its pairs count, a last 0 that no x follows among them.
TEST(DumpSize, CountsALastLineWithoutALineFeed) {
  for (const char* text : {"41 42\n43 30", "41 42\n43 3", "41 30", "0x41, 0x30"}) {
    for (const bool onThread : {false, true}) {
      test::StringText source(text);
      RunStatus status(onThread);
      DumpSize size(source, 3, status, FilterPath::Fastest);
      const std::uint64_t expected = test::dumpOf(text).byteCount();
      const DumpExtent all = size.extentPast(expected);
      EXPECT_TRUE(all.final) << text;
      EXPECT_EQ(all.bytes, expected) << text;
    }
  }
}

// Cut in two at the first line that starts at its middle or after, the text counts as it does
// whole, wherever the cut falls: in an odd line, after a 0 that an x follows, in a comment, between
// the CR and LF of a line end; and where no line starts after the middle, it is counted whole.
// Every byte is there, and the one past the last is not, whether the count or the bound tells.
TEST(DumpSize, CountsTheSameCutInTwo) {
  const std::string lines = "0x41 4\n# c 42\r\n0 x41 0\n434 0x\r\n41#\n42 43";
  for (std::size_t pad = 0; pad <= lines.size(); ++pad) {
    for (const std::string& text : {std::string(pad, ' ') + lines + "\n" + lines,
                                    std::string(pad, ' ') + lines + std::string(100, ' ')}) {
      const std::uint64_t expected = test::dumpOf(text).byteCount();
      test::StringText source(text);
      RunStatus status;
      DumpSize size(source, 5, status, FilterPath::OneByOne, text.size());
      for (std::uint64_t index = 0; index <= expected; ++index) {
        const DumpExtent extent = size.extentPast(index);
        EXPECT_EQ(extent.bytes > index, index < expected) << text << " " << index;
        EXPECT_LE(extent.bytes, expected) << text;
        if (extent.final) {
          EXPECT_EQ(extent.bytes, expected) << text;
        }
      }
      EXPECT_FALSE(status.failed());
    }
  }
}

// Where the text's end is known, what is not counted yet bounds the dump from above: a byte past
// half of the characters is known to be missing before anything is read, and one within the dump
// once enough is counted, without counting on to the end.
TEST(DumpSize, BoundsTheSizeByWhatIsNotCounted) {
  std::string text;
  for (int k = 0; k < 5000; ++k) text += "0x41, 0x42 # two\n";  // 10000 bytes in 85000 characters
  CountedText source(text);
  RunStatus status(false);
  DumpSize size(source, 1000, status, FilterPath::Fastest, text.size());
  const DumpExtent far = size.extentPast(42501);
  EXPECT_EQ(source.reads(), 0);
  EXPECT_FALSE(far.final);
  EXPECT_LE(far.atMost, 42501u);
  const DumpExtent near = size.extentPast(4000);
  EXPECT_GT(near.bytes, 4000u);
  EXPECT_LT(near.atMost, far.atMost);
  EXPECT_GE(near.atMost, 10000u);
  EXPECT_LT(source.reads(), 85);  // not on to the end
  EXPECT_EQ(size.extentPast(9999).bytes, 10000u);
  EXPECT_FALSE(status.failed());
  // A character counted while its pair is not yet read may still make a byte: the bound never
  // says a byte of the dump is missing.
  for (const char* few : {"41", "4 1", "0x41", "00x41", "41 0\n42 4"}) {
    const std::uint64_t bytes = test::dumpOf(few).byteCount();
    for (std::uint64_t index = 0; index < bytes; ++index) {
      test::StringText one(few);
      DumpSize counted(one, 1, status, FilterPath::OneByOne, std::strlen(few));
      EXPECT_GT(counted.extentPast(index).bytes, index) << few << " " << index;
    }
  }
}

// A file's text is looked at through mappings of it, window after window, and counts as it reads;
// cut short by another program while it is counted, the run fails as changed, and does not crash.
class DumpSizeOfAFile : public test::TempFolder {};

TEST_F(DumpSizeOfAFile, CountsItMappedAsItReadsAndFailsWhenItIsCutShort) {
  std::string text;
  for (int k = 0; text.size() < 100000; ++k) {
    text += k % 7 == 0 ? "# c 41\r\n" : k % 5 == 0 ? "0x41, 4" : "0x42, 0x43, 0 x44\n";
  }
  const std::uint64_t expected = test::dumpOf(text).byteCount();
  const Path path = folder_ / "dump";
  writeFile(path, text);
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FileText file(fd);
  for (const bool onThread : {false, true}) {
    RunStatus status(onThread);
    DumpSize size(file, 1000, status, FilterPath::Fastest, text.size());
    for (std::uint64_t index = 0; index < expected; index += 997) {
      EXPECT_GT(size.extentPast(index).bytes, index) << index;
    }
    const DumpExtent all = size.extentPast(expected);
    EXPECT_TRUE(all.final);
    EXPECT_EQ(all.bytes, expected);
    EXPECT_FALSE(status.failed());
  }
  RunStatus status(false);
  DumpSize size(file, 1000, status, FilterPath::Fastest, text.size());
  EXPECT_GT(size.extentPast(100).bytes, 100u);
  ASSERT_EQ(::ftruncate(fd, 8192), 0);
  EXPECT_TRUE(size.extentPast(expected - 1).final);
  // A page it could not read, as a failing disk's would be; the run's watch of the file is what
  // tells a cut from that.
  EXPECT_EQ(status.result().outcome, Outcome::ReadError);
  EXPECT_EQ(status.result().error, EIO);
  ::close(fd);
}

}  // namespace
}  // namespace hexnote
