// A single failed read at each seam of the engine: the main reader, the size pass and the
// read-aheads (the walk's and the listing's), at each of their reads in turn, and the spool of
// standard input. Whichever it is, the run ends in a read error, with the file as it was and
// nothing left beside it: a reader that fails on a thread of its own must not pass for the end of
// the dump.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/file_rewrite.h"
#include "engine/hexnote.h"
#include "engine/pipeline.h"
#include "platform/input_file.h"
#include "platform/text_source.h"
#include "temp_folder.h"
#include "test_support.h"

namespace hexnote {
namespace {

namespace fs = std::filesystem;

// The same text as another source, whose `failAt`-th read (from 1) fails; 0 never. Counts its
// reads, from whichever thread.
class FailOnce : public TextSource {
 public:
  FailOnce(const std::string& text, int failAt) : text_(text), failAt_(failAt) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (++reads_ == failAt_) return -1;
    return text_.readAt(offset, buffer, size);
  }
  int reads() const { return reads_; }

 private:
  test::StringText text_;
  int failAt_;
  std::atomic<int> reads_{0};
};

enum class Seam { MainReader, SizePass, ReadAhead };

const char* nameOf(Seam seam) {
  return seam == Seam::MainReader ? "main reader" : seam == Seam::SizePass ? "size pass" : "ahead";
}

Tuning tuningFor(bool onThreads) {
  Tuning tuning = test::fine(4096, onThreads);
  tuning.countBlock = 4096;
  return tuning;
}

// Readers of `text` but at `seam`, which reads `failing`.
TextReaders readersFor(Seam seam, TextSource& text, TextSource& failing) {
  TextReaders readers = TextReaders::of(text);
  (seam == Seam::MainReader ? readers.blocks
   : seam == Seam::SizePass ? readers.size
                            : readers.ahead) = &failing;
  return readers;
}

// Rewrites `file` in place, its reader at `seam` reading `failing`.
Outcome rewriteWith(const fs::path& file, Seam seam, TextSource& failing, bool onThreads) {
  InputFile input;
  EXPECT_TRUE(input.open(file.string()));
  RunStatus status;
  rewriteFile(
      file.string(), input,
      test::pipelineOf(readersFor(seam, input.text(), failing), input.size(), tuningFor(onThreads)),
      status);
  return status.result().outcome;
}

// Random bytes around a wide string longer than the window's reach: its count is plausible only
// by the dump's size, its characters are checked and annotated by reading ahead of the window.
std::string farStringDump() {
  std::mt19937 random(11);
  std::string text;
  const auto bytes = [&](int count) {
    for (int k = 0; k < count; ++k) {
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02x ", static_cast<unsigned>(random() % 256));
      text += pair;
      if (k % 16 == 15) text += '\n';
    }
  };
  bytes(3000);
  text += "\n00 00 03 00\n";  // 0x30000 units
  for (int k = 0; k < 0x30000; ++k) text += k % 16 == 15 ? "41 00\n" : "41 00 ";
  bytes(70000);
  return text;
}

// Which reads to fail: each of the first few, then some spread over the rest, and the last.
std::vector<int> readsToFail(int reads) {
  std::vector<int> picks;
  for (int n = 1; n <= reads; n += n < 8 ? 1 : reads / 8 + 1) picks.push_back(n);
  if (picks.back() != reads) picks.push_back(reads);
  return picks;
}

using SeamFault = test::TempFolder;

TEST_F(SeamFault, AFailedReadAtAnySeamLeavesTheFileAsItWas) {
  const std::string dump = farStringDump();
  const std::string listing = test::referenceListing(dump);
  const fs::path file = folder_ / "dump.txt";
  for (const Seam seam : {Seam::MainReader, Seam::SizePass, Seam::ReadAhead}) {
    // A run in which nothing fails tells how many reads the seam needs: on one thread, the size
    // pass reads only as far as the walk asks, which it does on threads too before the walk goes
    // on.
    writeFile(file, dump);
    FailOnce counting(dump, 0);
    ASSERT_EQ(rewriteWith(file, seam, counting, false), Outcome::Done);
    ASSERT_EQ(readFile(file), listing);
    ASSERT_GT(counting.reads(), 10) << nameOf(seam) << ": the dump does not reach this seam";
    for (const bool onThreads : {true, false}) {
      for (const int failAt : readsToFail(counting.reads())) {
        writeFile(file, dump);
        FailOnce failing(dump, failAt);
        EXPECT_EQ(rewriteWith(file, seam, failing, onThreads), Outcome::ReadError)
            << nameOf(seam) << ", read " << failAt << " of " << counting.reads()
            << (onThreads ? ", on threads" : ", on one thread");
        EXPECT_EQ(readFile(file), dump) << nameOf(seam) << ", read " << failAt;
        EXPECT_EQ(othersThan(file), 0);
      }
    }
  }
}

// The report of the strings reads the characters past the window itself, on the walk's thread.
TEST_F(SeamFault, AFailedReadAtAnySeamFailsTheReport) {
  const std::string dump = farStringDump();
  test::StringText text(dump);
  for (const Seam seam : {Seam::MainReader, Seam::SizePass, Seam::ReadAhead}) {
    FailOnce counting(dump, 0);
    Outcome outcome = Outcome::Done;
    TextReaders readers = readersFor(seam, text, counting);
    const std::string report = test::streamReport(dump, 4, tuningFor(false), &outcome, &readers);
    ASSERT_EQ(outcome, Outcome::Done);
    ASSERT_EQ(report.rfind("0x00000bb8\twide\t196608\tAAAA", 0), 0u) << report.substr(0, 40);
    for (const int failAt : readsToFail(counting.reads())) {
      FailOnce failing(dump, failAt);
      readers = readersFor(seam, text, failing);
      test::streamReport(dump, 4, tuningFor(true), &outcome, &readers);
      EXPECT_EQ(outcome, Outcome::ReadError) << nameOf(seam) << ", read " << failAt;
    }
  }
}

// A request after one that read the whole dump takes the dump's size from it: the size pass then
// reads nothing, and the results are the same.
TEST(KnownSize, IsNotCountedAgain) {
  const std::string dump = farStringDump();
  test::StringText text(dump);
  FailOnce sizeReader(dump, 1);  // would fail at its first read
  RunStatus status;
  PipelineInput input =
      test::pipelineOf(readersFor(Seam::SizePass, text, sizeReader), dump.size(), tuningFor(true));
  input.knownBytes = test::dumpOf(dump).byteCount();
  std::string listing;
  {
    std::unique_ptr<WalkReceiver> receiver = makeListingReceiver(
        [&listing](std::string_view block) {
          listing.append(block);
          return true;
        },
        1 << 16, true, status);
    runWalk(input, *receiver, status);
  }
  EXPECT_EQ(status.result().outcome, Outcome::Done);
  EXPECT_EQ(listing, test::referenceListing(dump));
  EXPECT_EQ(sizeReader.reads(), 0);

  // The front door learns the size from its first request.
  Dump opened = Dump::ofText(std::make_unique<test::StringText>(dump), dump.size());
  EXPECT_FALSE(opened.facts().bytes);
  EXPECT_TRUE(opened.listing([](std::string_view) { return true; }).ok());
  EXPECT_EQ(opened.facts().bytes, test::dumpOf(dump).byteCount());
}

// Standard input and a tool's dump are read once into a spool, which the readers then read: a
// failure of the stream, at any of its reads, is a failed read of the dump.
TEST(SpooledText, AStreamThatFailsOnceFailsTheRun) {
  const std::string dump = farStringDump();
  for (int failAt = 1; failAt <= 6; ++failAt) {
    std::size_t at = 0;
    int calls = 0;
    SpooledText spool([&](char* buffer, std::size_t size) -> std::int64_t {
      if (++calls == failAt) return -1;
      const std::size_t n = std::min(size, dump.size() - at);
      std::copy_n(dump.data() + at, n, buffer);
      at += n;
      return static_cast<std::int64_t>(n);
    });
    ASSERT_TRUE(spool.open());
    Outcome outcome = Outcome::Done;
    const TextReaders readers = TextReaders::of(spool);
    test::streamListing(dump, {}, &outcome, &readers);
    EXPECT_EQ(outcome, Outcome::ReadError) << "stream read " << failAt;
  }
}

// What the spool keeps reads back as it came, at any offset and by several readers at once.
TEST(SpooledText, ReadsBackWhatTheStreamGave) {
  std::string text;
  for (int k = 0; k < 300000; ++k) text += static_cast<char>('a' + k % 26);
  std::size_t at = 0;
  SpooledText spool([&](char* buffer, std::size_t size) -> std::int64_t {
    const std::size_t n = std::min({size, std::size_t{1000}, text.size() - at});
    std::copy_n(text.data() + at, n, buffer);
    at += n;
    return static_cast<std::int64_t>(n);
  });
  ASSERT_TRUE(spool.open());
  char buffer[5000];
  ASSERT_EQ(spool.readAt(250000, buffer, sizeof buffer), 5000);
  EXPECT_EQ(std::string(buffer, 5000), text.substr(250000, 5000));
  ASSERT_EQ(spool.readAt(10, buffer, 100), 100);
  EXPECT_EQ(std::string(buffer, 100), text.substr(10, 100));
  EXPECT_EQ(spool.readAt(299990, buffer, sizeof buffer), 10);
  EXPECT_EQ(spool.readAt(300000, buffer, sizeof buffer), 0);
  EXPECT_EQ(test::streamListing(text), test::referenceListing(text));
}

}  // namespace
}  // namespace hexnote
