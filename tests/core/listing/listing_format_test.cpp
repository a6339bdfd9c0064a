#include "core/listing/listing_format.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/hexnote.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

// Text with "\n" for line ends, as this platform writes them.
std::string lines(std::string_view text) {
  std::string out;
  for (const char c : text) c == '\n' ? out.append(kLineEnd) : out.append(1, c);
  return out;
}

// The engine's listing, checked against the reference's.
std::string listingOf(std::string_view input) {
  const std::string listing = test::streamListing(input);
  EXPECT_EQ(listing, test::referenceListing(input)) << input;
  return listing;
}

// Bytes per line of the listing, counting "0x" prefixes.
std::vector<std::size_t> bytesPerLine(const std::string& listing) {
  std::vector<std::size_t> counts;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::size_t n = 0;
    for (std::size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 2))
      ++n;
    counts.push_back(n);
  }
  return counts;
}

std::string hexBytes(std::size_t count, const char* byte) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += std::string(byte) + " ";
  return out;
}

TEST(Listing, GroupsRunsAndAnnotatesStrings) {
  EXPECT_EQ(listingOf("de ad 05 00 68 65 6c 6c 6f 03 00 00 00 61 00 62 00 63 00 ff"),
            lines("0xde, 0xad, \n"
                  "\n"
                  "0x05, 0x00,  # String[5]: \"hello\"\n"
                  "0x68, 0x65, 0x6c, 0x6c, 0x6f, \n"
                  "\n"
                  "0x03, 0x00, 0x00, 0x00,  # String[3]: \"abc\"\n"
                  "0x61, 0x00, 0x62, 0x00, 0x63, 0x00, \n"
                  "\n"
                  "0xff, "));
}

TEST(Listing, SmallCases) {
  struct Case {
    const char* input;
    const char* listing;
  };
  const Case cases[] = {
      {"", ""},
      {"41", "0x41, "},
      {"0 x 4G", "0x0 x, 0x4G, "},  // "0x" is written so that it reads back as one pair
      {"02 00 41 42", "0x02, 0x00,  # String[2]: \"AB\"\n0x41, 0x42, "},
      {"02 00 00 00 41 00 42", "0x02, 0x00, 0x00, 0x00,  # String[2]: \"AB\"\n0x41, 0x00, 0x42, "},
      // Back to back, one run: only the first string is annotated.
      {"01 00 00 00 41 00 01 00 00 00 42 00",
       "0x01, 0x00, 0x00, 0x00,  # String[1]: \"A\"\n0x41, 0x00, 0x01, 0x00, 0x00, 0x00, 0x42, "
       "0x00, "},
      // Characters are written raw, quotes and all.
      {"03 00 22 5c 23", "0x03, 0x00,  # String[3]: \"\"\\#\"\n0x22, 0x5c, 0x23, "},
  };
  for (const Case& c : cases) EXPECT_EQ(listingOf(c.input), lines(c.listing)) << c.input;
}

TEST(Listing, BreaksLongRunsAtFixedPositions) {
  EXPECT_EQ(bytesPerLine(listingOf(hexBytes(100, "00"))),
            (std::vector<std::size_t>{13, 11, 11, 11, 11, 11, 11, 11, 10}));

  // A narrow string of 20 characters: the count and its annotation, then positions 2 to 12, then 13
  // to 21.
  EXPECT_EQ(bytesPerLine(listingOf("14 00 " + hexBytes(20, "61"))),
            (std::vector<std::size_t>{2, 11, 9}));

  // A plain run of 13 bytes ends its line, so two empty lines stand before the string.
  const std::string listing = listingOf(hexBytes(13, "00") + "01 00 41");
  EXPECT_NE(listing.find(lines("0x00, \n\n\n0x01, 0x00,  # String[1]: \"A\"\n0x41, ")),
            std::string::npos)
      << listing;
}

// Read back, a listing gives the digits it came from, so a second run changes nothing.
TEST(Listing, ReadsBackIntoTheSameDigits) {
  std::mt19937 random(4242);
  static const char kChars[] = "0123456789abcdefABCDEFxXgz";
  const char* pieces[] = {"02 00 41 42", "01 00 00 00 41 00", "0 x", "14 00 ", "61 "};
  for (int round = 0; round < 500; ++round) {
    std::string input;
    const int parts = static_cast<int>(random() % 40);
    for (int k = 0; k < parts; ++k) {
      if (random() % 3 == 0) {
        input += pieces[random() % 5];
      } else {
        input += kChars[random() % 26];
        input += kChars[random() % 26];
      }
      input += random() % 7 == 0 ? "\n" : " ";
    }
    const std::string listing = listingOf(input);
    ASSERT_EQ(test::dumpOf(listing).digits, test::dumpOf(input).digits) << input;
    ASSERT_EQ(listingOf(listing), listing) << input;
  }
}

TEST(Listing, StopsWhenTheSinkRefuses) {
  const std::string text = hexBytes(300000, "41");
  Dump dump = Dump::ofText(test::readerOf(std::make_shared<test::StringText>(text)), text.size());
  int blocks = 0;
  EXPECT_EQ(dump.listing([&blocks](std::string_view) { return ++blocks < 1; }).outcome,
            Outcome::OutputError);
  EXPECT_EQ(blocks, 2);  // the refused block, then the last call
}

}  // namespace
}  // namespace hexnote
