// The streaming engine against the in-memory reference: the same listing, byte for byte, on random
// dumps, on dumps built to put strings and counts across every block and window boundary, on
// strings longer than the window, and on the adversarial shapes, however the work is cut.
//
// A single failed read at each seam of the engine: the main reader, the size pass and the
// read-aheads (the walk's and the listing's), at each of their reads in turn, and the spool of
// standard input. Whichever it is, the run ends in a read error, with the file as it was and
// nothing left beside it: a reader that fails on a thread of its own must not pass for the end of
// the dump.
#include "engine/pipeline.h"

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
#include "platform/input_file.h"
#include "platform/text_source.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Tuning that cuts the work as finely as it goes. (Blocks of a few characters handed from thread to
// thread would only measure the handing.)
Tuning fine(std::size_t textBlock, bool chunked = true, bool onThreads = true) {
  return test::fine(textBlock, onThreads,
                    chunked ? Tuning::Filter::Fastest : Tuning::Filter::OneByOne);
}

// The bytes as text in one of several layouts, with line breaks and comments between pairs.
std::string textOf(const Bytes& bytes, std::mt19937& random) {
  static const char kLower[] = "0123456789abcdef";
  static const char kUpper[] = "0123456789ABCDEF";
  const auto layout = static_cast<unsigned>(random() % 3);
  const char* digits = random() % 4 == 0 ? kUpper : kLower;
  // Now and then the other case from some byte on: the pairs before must then be had as typed.
  const std::size_t otherCaseAt = random() % 3 == 0 ? random() % (bytes.size() + 1) : bytes.size();
  std::string text;
  text.reserve(bytes.size() * 6);
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const std::uint8_t byte = bytes[k];
    if (k == otherCaseAt) digits = digits == kUpper ? kLower : kUpper;
    if (random() % 500 == 0) {
      text += "0 x ";  // a pair that reads as 0, written back apart
      continue;
    }
    if (layout == 0) text += "0x";
    text += digits[byte >> 4];
    text += digits[byte & 15];
    if (layout != 2) text += layout == 0 ? ", " : " ";
    const unsigned breakAfter = random() % 64;
    if (breakAfter == 0) text += "\n";
    if (breakAfter == 1) text += " # a comment 41 42\r\n";
  }
  return text;
}

void expectSameListing(const std::string& text, const std::string& what) {
  const std::string expected = test::referenceListing(text);
  for (const Tuning& tuning :
       {Tuning{}, fine(1, true, false), fine(7, false, false), fine(61), fine(4096, false)}) {
    Outcome outcome = Outcome::ReadError;
    const std::string listing = test::streamListing(text, tuning, &outcome);
    ASSERT_EQ(outcome, Outcome::Done) << what;
    ASSERT_EQ(listing, expected) << what << " (text block " << tuning.textBlock << ")";
  }
}

void appendNarrow(Bytes& bytes, std::size_t chars, std::uint8_t fill) {
  bytes.push_back(static_cast<std::uint8_t>(chars));
  bytes.push_back(static_cast<std::uint8_t>(chars >> 8));
  bytes.insert(bytes.end(), chars, fill);
}

void appendWide(Bytes& bytes, std::uint32_t units, std::uint8_t fill, std::uint8_t high = 0) {
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(units >> (8 * k)));
  for (std::uint32_t k = 0; k < units; ++k) bytes.insert(bytes.end(), {fill, high});
}

TEST(Streaming, SameListingAsTheReferenceOnRandomDumps) {
  std::mt19937 random(20261215);
  static const std::uint8_t kPalette[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x0A, 0x20, 0x41,
                                          0x7E, 0x7F, 0x80, 0xFF, 0x00, 0x00, 0x61, 0x62};
  for (int round = 0; round < 300; ++round) {
    Bytes bytes;
    const std::size_t size = random() % (round % 10 == 0 ? 5000 : 400);
    while (bytes.size() < size) {
      const auto pick = static_cast<unsigned>(random() % 20);
      const auto printable = static_cast<std::uint8_t>(0x20 + random() % 95);
      if (pick == 0) {
        appendNarrow(bytes, 1 + random() % 300, printable);
      } else if (pick == 1) {
        appendWide(bytes, static_cast<std::uint32_t>(1 + random() % 150), printable,
                   kPalette[random() % 16]);
      } else {
        bytes.push_back(random() % 3 == 0 ? printable : kPalette[random() % 16]);
      }
    }
    bytes.resize(size);
    expectSameListing(textOf(bytes, random), "round " + std::to_string(round));
  }
}

// Strings and counts that end on every position near the end of the dump and near each other, so
// that with blocks of one character every boundary falls everywhere.
TEST(Streaming, SameListingWithStringsAtEveryBoundary) {
  std::mt19937 random(5);
  for (std::size_t lead = 0; lead < 8; ++lead) {
    for (std::size_t chars = 1; chars < 5; ++chars) {
      Bytes narrowAtEnd(lead, 0x41);
      appendNarrow(narrowAtEnd, chars, 0x61);
      expectSameListing(textOf(narrowAtEnd, random), "narrow at the end");
      narrowAtEnd.pop_back();  // one character short
      expectSameListing(textOf(narrowAtEnd, random), "narrow cut short");

      Bytes wideAtEnd(lead, 0x20);
      appendWide(wideAtEnd, static_cast<std::uint32_t>(chars), 0x62);
      expectSameListing(textOf(wideAtEnd, random), "wide at the end");
      wideAtEnd.pop_back();  // the last high byte missing: still a string
      expectSameListing(textOf(wideAtEnd, random), "wide without its last high byte");
      wideAtEnd.pop_back();
      expectSameListing(textOf(wideAtEnd, random), "wide cut short");

      // Back to back and overlapping: a next count over the last bytes of a string.
      Bytes overlap(lead, 0x00);
      appendNarrow(overlap, chars, 0x7A);
      overlap.back() = 0x01;  // the last character is also the start of a wide count
      overlap.insert(overlap.end(), {0x00, 0x00, 0x00, 0x43, 0x00});
      appendNarrow(overlap, chars, 0x44);
      expectSameListing(textOf(overlap, random), "overlapping strings");
    }
  }
}

// Strings longer than the window and the reach: their characters are checked, and their
// annotations written, by reading ahead of the window.
TEST(Streaming, SameListingForStringsLongerThanTheWindow) {
  std::mt19937 random(11);
  Bytes bytes = {0xDE, 0xAD};
  appendWide(bytes, 40000, 0x77, 0xFF);  // accepted, 80,000 bytes
  appendWide(bytes, 40000, 0x78);
  bytes[bytes.size() - 20000] = 0x09;  // a character: rejected far ahead of the window
  appendNarrow(bytes, 65535, 0x79);    // the longest narrow string
  appendWide(bytes, 50000, 0x7A);      // runs to the end of the file...
  bytes.pop_back();                    // ...without its last high byte
  expectSameListing(textOf(bytes, random), "long strings");

  // A wide count that claims more than there is, after long printable stretches.
  Bytes tooLong(8, 0x20);
  appendWide(tooLong, 90000, 0x41);
  tooLong.resize(tooLong.size() - 1000);
  expectSameListing(textOf(tooLong, random), "a wide string that runs past the end");
}

// Every position holds a plausible count rejected only far ahead.
TEST(Streaming, SameListingOnAdversarialShapes) {
  std::mt19937 random(3);
  Bytes blanks(300000);
  for (std::size_t k = 0; k < blanks.size(); ++k) blanks[k] = k % 2 == 0 ? 0x00 : 0x20;
  for (std::size_t k = 100001; k < blanks.size(); k += 100000) blanks[k] = 0x01;
  expectSameListing(textOf(blanks, random), "blanks with wide counts");

  Bytes tildes(200000, 0x7E);
  for (std::size_t k = 30000; k < tildes.size(); k += 30000) tildes[k] = 0x01;
  expectSameListing(textOf(tildes, random), "tildes with narrow counts");
}

// A dump read in one block settles all at once, and is rendered in pieces: strings stand across
// every place where a piece could end.
TEST(Streaming, SameListingWhenMuchSettlesAtOnce) {
  std::mt19937 random(21);
  Bytes bytes;
  while (bytes.size() < 700000) {
    appendNarrow(bytes, 97 + random() % 7, 0x61);
    if (random() % 3 == 0) appendWide(bytes, static_cast<std::uint32_t>(50 + random() % 9), 0x62);
  }
  const std::string text = textOf(bytes, random);
  Tuning oneBlock;
  oneBlock.textBlock = text.size() + 1;
  Outcome outcome = Outcome::ReadError;
  // Compared whole: a diff of listings this long would take longer than the test.
  EXPECT_TRUE(test::streamListing(text, oneBlock, &outcome) == test::referenceListing(text));
  EXPECT_EQ(outcome, Outcome::Done);
}

TEST(Streaming, AReadErrorIsReported) {
  const std::string text(100000, '4');
  for (const std::uint64_t failAt : {std::uint64_t{0}, std::uint64_t{5000}, std::uint64_t{99999}}) {
    test::StringText failing(text, failAt);
    const TextReaders readers = TextReaders::of(failing);
    Outcome outcome = Outcome::Done;
    test::streamListing(text, fine(1000), &outcome, &readers);
    EXPECT_EQ(outcome, Outcome::ReadError) << failAt;
  }
}

}  // namespace
}  // namespace hexnote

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
  RunStatus status(onThreads);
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
        1 << 16, status);
    runWalk(input, *receiver, status);
  }
  EXPECT_EQ(status.result().outcome, Outcome::Done);
  EXPECT_EQ(listing, test::referenceListing(dump));
  EXPECT_EQ(sizeReader.reads(), 0);

  // The front door learns the size from its first request.
  Dump opened = Dump::ofText(test::readerOf(std::make_shared<test::StringText>(dump)), dump.size());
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

}  // namespace
}  // namespace hexnote
