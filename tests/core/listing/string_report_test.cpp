// The report of accepted strings (hexnote --strings) against the reference walk's accepted strings:
// a table of cases, the offset's format, random dumps and strings longer than the window, however
// finely the engine's work is cut.
#include "core/listing/string_report.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/pipeline.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes each byte as two lower-case digits and a blank, so 0x4f becomes "4f " and a dump takes
// three characters per byte, all on one line.
std::string hexOf(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
    text += ' ';
  }
  return text;
}

// Runs the engine under the given tuning and checks that the run ended well, so callers only have
// to compare text.
std::string streamReport(const std::string& text, std::uint32_t minCount,
                         const Tuning& tuning = {}) {
  // Starts as a failure, so a run that never sets the outcome can't pass the check below.
  Outcome outcome = Outcome::ReadError;
  const std::string report = test::streamReport(text, minCount, tuning, &outcome);
  EXPECT_EQ(outcome, Outcome::Done);
  return report;
}

std::string referenceReport(const std::string& text, std::uint32_t minCount) {
  HexDump dump = test::dumpOf(text);
  const std::vector<reference::Accepted> accepted = reference::acceptedStrings(dump);
  return reference::stringReport(dump, accepted, minCount);
}

using test::fine;

// The reference is walked once and each tuning is held against it. An ASSERT here leaves only this
// helper, so a caller's loop goes on to its next dump.
void expectSameReport(const std::string& text, std::uint32_t minCount, const std::string& what) {
  const std::string expected = referenceReport(text, minCount);
  for (const Tuning& tuning : {Tuning{}, fine(1, false), fine(13, false), fine(4096, true)}) {
    ASSERT_EQ(streamReport(text, minCount, tuning), expected)
        << what << " (text block " << tuning.textBlock << ")";
  }
}

TEST(StringReport, Cases) {
  struct Case {
    const char* what;
    const char* text;
    std::uint32_t minCount;
    // The whole expected text. An offset is that of the count's first byte, not of the first
    // character: in "both kinds" the count 05 00 lies at 2 and its characters at 4 to 8, so the
    // wide string's four-byte count starts at 9.
    const char* report;
  };
  const Case kCases[] = {
      {"both kinds", "de ad 05 00 68 65 6c 6c 6f 03 00 00 00 61 00 62 00 63 00 ff", 1,
       "0x00000002\tnarrow\t5\thello\n0x00000009\twide\t3\tabc\n"},
      {"MIN leaves out shorter strings", "de ad 05 00 68 65 6c 6c 6f 03 00 00 00 61 00 62 00 63 00",
       4, "0x00000002\tnarrow\t5\thello\n"},
      {"MIN equal to the count", "05 00 68 65 6c 6c 6f", 5, "0x00000000\tnarrow\t5\thello\n"},
      {"MIN one above the count", "05 00 68 65 6c 6c 6f", 6, ""},
      {"back to back: one run, two lines", "05 00 68 65 6c 6c 6f 02 00 68 69", 1,
       "0x00000000\tnarrow\t5\thello\n0x00000007\tnarrow\t2\thi\n"},
      {"wide strings back to back", "01 00 00 00 41 00 02 00 00 00 42 00 43 00", 1,
       "0x00000000\twide\t1\tA\n0x00000006\twide\t2\tBC\n"},
      // The wide string A ends at byte 5; the narrow count 01 00 at bytes 6 and 7 is found at 7.
      {"a wide string, then a narrow one", "01 00 00 00 41 00 01 00 42", 1,
       "0x00000000\twide\t1\tA\n0x00000006\tnarrow\t1\tB\n"},
      // A string whose last byte the next one's count takes over: the first is still reported
      // with all its characters.
      {"taken over at its end", "02 00 00 00 41 00 42 03 00 00 00 61 00 62 00 63 00", 1,
       "0x00000000\twide\t2\tAB\n0x00000007\twide\t3\tabc\n"},
      {"high byte of the last unit missing", "02 00 00 00 41 00 42", 1,
       "0x00000000\twide\t2\tAB\n"},
      {"no strings", "00 01 02 03 ff fe", 1, ""},
      {"empty", "", 1, ""},
      {"largest MIN", "05 00 68 65 6c 6c 6f", 4294967295u, ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(streamReport(c.text, c.minCount), c.report) << c.what;
    // Holding the reference to the same literal text keeps the random tests from comparing against
    // a wrong model.
    EXPECT_EQ(referenceReport(c.text, c.minCount), c.report) << c.what << " (reference)";
  }
}

TEST(StringReport, OffsetsTakeMoreDigitsWhenNeeded) {
  struct Case {
    std::uint64_t firstOffset;
    const char* line;
  };
  // Eight digits are the least, padded with zeros; 1 << 32 is the first offset that needs a ninth.
  // The string starts at the dump's first byte, so its offset is firstOffset itself.
  const Case kCases[] = {
      {0, "0x00000000\tnarrow\t1\tA\n"},
      {0xffffffffu, "0xffffffff\tnarrow\t1\tA\n"},
      {std::uint64_t{1} << 32, "0x100000000\tnarrow\t1\tA\n"},
      {~std::uint64_t{0}, "0xffffffffffffffff\tnarrow\t1\tA\n"},
  };
  for (const Case& c : kCases) {
    std::string text;
    test::MemoryDump source("01 00 41", 1);
    test::ReportLines lines(text, 1, c.firstOffset, pairedShapes(), 64);
    ASSERT_TRUE(walkDump(source, lines.report));
    EXPECT_EQ(text, c.line);
  }
}

TEST(StringReport, SameAsTheReferenceOnRandomDumps) {
  std::mt19937 random(16);
  // Small values and zeros make plausible counts and the high bytes of wide units; 0x00 stands
  // twice to be drawn more often.
  static const std::uint8_t kPalette[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x00, 0x41, 0x7E, 0xFF};
  for (int round = 0; round < 60; ++round) {
    Bytes bytes;
    // May be 0, which makes an empty dump.
    const std::size_t size = random() % 3000;
    for (std::size_t k = 0; k < size; ++k) {
      // Half the bytes come from the palette, the rest from 0x20 to 0x7e, so that counts are often
      // followed by enough characters.
      bytes.push_back(random() % 2 ? kPalette[random() % std::size(kPalette)]
                                   : static_cast<std::uint8_t>(0x20 + random() % 95));
    }
    const std::string text = hexOf(bytes);
    expectSameReport(text, 1, "round " + std::to_string(round));
    expectSameReport(text, static_cast<std::uint32_t>(1 + random() % 6),
                     "round " + std::to_string(round) + ", MIN above 1");
  }
}

// Characters past the window are read ahead of it: a wide string of more units than the reach, and
// narrow strings of the largest count, among other bytes.
TEST(StringReport, StringsLongerThanTheWindow) {
  Bytes bytes = {0xde, 0xad};
  // 65536 + 4321 = 69857, or 0x000110e1, which the next line stores low byte first as e1 10 01 00.
  const std::uint32_t units = (1 << 16) + 4321;
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(units >> (8 * k)));
  for (std::uint32_t k = 0; k < units; ++k)
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>('a' + k % 26), 0});
  // These bytes part the two long strings and must add no line of their own.
  bytes.insert(bytes.end(), {0xff, 0xff, 0x00});
  // The count 65535, the most that two bytes hold.
  bytes.insert(bytes.end(), {0xff, 0xff});
  for (int k = 0; k < 65535; ++k) bytes.push_back(static_cast<std::uint8_t>('A' + k % 26));
  // A count of one is below the MIN of 3, so this adds no third line.
  bytes.insert(bytes.end(), {0x01, 0x00, 0x7e});
  const std::string text = hexOf(bytes);
  const std::string expected = referenceReport(text, 3);
  // Makes sure both long strings are really there before the runs are compared. The message is cut
  // to 80 characters because each line holds over 65000.
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2) << expected.substr(0, 80);
  for (const Tuning& tuning : {fine(97, false), fine(1 << 14, true)}) {
    EXPECT_EQ(streamReport(text, 3, tuning), expected);
  }
}

// A failed read reports nothing more and ends in a read error.
TEST(StringReport, ReadFailure) {
  // 200000 bytes give 600000 characters, so the failure at character 100000 comes well before the
  // end.
  const std::string text = hexOf(Bytes(200000, 0x41));
  test::StringText failing{text, 100000};
  const TextReaders readers = TextReaders::of(failing);
  // Starts as a success, so only a run that reports the failure passes.
  Outcome outcome = Outcome::Done;
  test::streamReport(text, 1, fine(4096, true), &outcome, &readers);
  EXPECT_EQ(outcome, Outcome::ReadError);
}

}  // namespace
}  // namespace hexnote
