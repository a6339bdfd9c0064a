/*
 * Checks how pairs of hexadecimal characters become byte values and little-endian counts. Dumps
 * built from text are read through the reference functions. Single pairs are held against a stream
 * extraction, and the conversion of a whole row is then held against the single-pair one, so an
 * error in the latter shows first in the stream comparison.
 */
#include "core/dump/hex_dump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"

namespace hexnote {
namespace {

using test::dumpOf;

TEST(HexDump, PairsKeepTheirCaseAndConvert) {
  const HexDump dump = dumpOf("0a1B");
  EXPECT_EQ(dump.byteCount(), 2u);
  EXPECT_EQ(reference::pairText(dump, 1), "1B");
  EXPECT_EQ(reference::byteValue(dump, 0), 10);
  EXPECT_EQ(reference::byteValue(dump, 1), 27);
}

TEST(HexDump, OutOfRangeReadsAreEmptyOrZero) {
  const HexDump dump = dumpOf("05 00 03 00 00 00");
  EXPECT_EQ(reference::pairText(dump, -1), "");
  EXPECT_EQ(reference::pairText(dump, 6), "");
  EXPECT_EQ(reference::readU16(dump, -1), 0);
  EXPECT_EQ(reference::readU16(dump, 5), 0);  // its second byte is past the end
  EXPECT_EQ(reference::readU32(dump, 3), 0);  // i + 3 == byteCount
  EXPECT_EQ(reference::readU32(dump, -1), 0);

  const HexDump empty;
  EXPECT_EQ(empty.byteCount(), 0u);
  EXPECT_TRUE(empty.marks.empty());
  EXPECT_EQ(reference::readU32(empty, 0), 0u);
}

TEST(HexDump, CountsAreLittleEndian) {
  struct Case {
    const char* bytes;
    std::uint32_t u16;
    std::uint32_t u32;
  };
  // The first byte is the lowest: 00 05 reads as 5 * 256 = 1280. Zero upper bytes make both widths
  // agree; the last two rows tell them apart.
  const Case cases[] = {
      {"05 00 00 00", 5, 5},
      {"00 05 00 00", 1280, 1280},
      {"03 00 00 00", 3, 3},
      {"FF FF FF FF", 0xFFFF, 0xFFFFFFFF},
      {"01 02 03 04", 0x0201, 0x04030201},
  };
  for (const Case& c : cases) {
    const HexDump dump = dumpOf(c.bytes);
    EXPECT_EQ(reference::readU16(dump, 0), c.u16) << c.bytes;
    EXPECT_EQ(reference::readU32(dump, 0), c.u32) << c.bytes;
  }
}

// The value of every pair of letters and digits must equal what a formatted hexadecimal extraction
// of the pair gives, a failed extraction counting as 0.
TEST(HexDump, PairValueEqualsStreamExtractionForEveryPair) {
  std::string alphabet;
  for (char c = '0'; c <= '9'; ++c) alphabet += c;
  for (char c = 'A'; c <= 'Z'; ++c) alphabet += c;
  for (char c = 'a'; c <= 'z'; ++c) alphabet += c;
  std::string pairs;  // every pair, and every byte with itself, for pairValues below
  // Joins each byte c to 255 - c, such as 0x00 to 0xFF, so the row conversion also meets
  // characters outside the alphabet. These pairs are compared with pairValue only.
  for (int c = 0; c < 256; ++c) pairs += {static_cast<char>(c), static_cast<char>(255 - c)};
  for (const char hi : alphabet) {
    for (const char lo : alphabet) {
      pairs += {hi, lo};
      const std::string pair{hi, lo};
      std::istringstream stream(pair);
      unsigned long value = 0;
      stream >> std::hex >> value;
      // Extraction stops at the first character that cannot continue the number, so 4g gives 4,
      // while g4 fails and counts as 0.
      const unsigned expected = stream.fail() ? 0 : static_cast<unsigned>(value & 0xFF);
      EXPECT_EQ(pairValue(hi, lo), expected) << pair;
      HexDump dump;
      dump.digits = pair;
      EXPECT_EQ(reference::byteValue(dump, 0), expected) << pair;
    }
  }
  // Long rows of hexadecimal pairs only, as dumps mostly are.
  for (const char hi : std::string("0123456789abcdefABCDEF")) {
    // 22 by 22 characters append 484 pairs in one unbroken run, with no other letters between
    // them.
    for (const char lo : std::string("0123456789abcdefABCDEF")) pairs += {hi, lo};
  }
  std::string values(pairs.size() / 2, '\0');
  pairValues(pairs.data(), values.size(), values.data());
  for (std::size_t k = 0; k < values.size(); ++k) {
    // Where char is signed, FF would compare as -1 instead of 255 without the cast.
    ASSERT_EQ(static_cast<std::uint8_t>(values[k]), pairValue(pairs[2 * k], pairs[2 * k + 1])) << k;
  }
}

TEST(HexDump, PairsThatDoNotConvertAreZero) {
  // The leading digit keeps its own value: 4g is 4, not 0x40.
  EXPECT_EQ(pairValue('4', 'g'), 4);
  EXPECT_EQ(pairValue('0', 'g'), 0);
  EXPECT_EQ(pairValue('g', '4'), 0);
  EXPECT_EQ(pairValue('z', 'z'), 0);
  EXPECT_EQ(pairValue('0', 'x'), 0);
  EXPECT_EQ(pairValue('0', 'X'), 0);
}

}  // namespace
}  // namespace hexnote
