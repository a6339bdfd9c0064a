// The streaming engine against the in-memory reference: the same listing, byte for byte, on random
// dumps, on dumps built to put strings and counts across every block and window boundary, on
// strings longer than the window, and on the adversarial shapes, however the work is cut.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/pipeline.h"
#include "test_support.h"

namespace hexnote {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Tuning that cuts the work as finely as it goes. (Blocks of a few characters handed from thread to
// thread would only measure the handing.)
Tuning fine(std::size_t textBlock, bool chunked = true, bool onThreads = true) {
  return test::fine(textBlock, onThreads, chunked ? FilterPath::Fastest : FilterPath::OneByOne);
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
