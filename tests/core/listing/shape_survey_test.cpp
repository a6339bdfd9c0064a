#include "core/listing/shape_survey.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/memory_dump.h"

namespace hexnote {
namespace {

using namespace std::string_literals;

const char* const kWords[] = {"player", "castle", "dragon",  "forest",  "silver",
                              "harbor", "meadow", "lantern", "compass", "orchard"};

// The bytes as a dump's text.
std::string hexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
    text += ' ';
  }
  return text;
}

// What a survey of `bytes` chooses: the preset's name, or "" for none.
std::string chosenFor(const std::string& bytes, std::size_t blockBytes = 64) {
  test::MemoryDump source(hexOf(bytes), blockBytes);
  ShapeSurvey survey(4);
  EXPECT_TRUE(walkDump(source, survey));
  EXPECT_FALSE(survey.stopped());
  EXPECT_EQ(survey.looked(), bytes.size());
  const ShapePreset* chosen = survey.chosen();
  return chosen != nullptr ? std::string(chosen->name) : std::string();
}

TEST(ShapeSurvey, ChoosesTheFormatWhoseTagsComeBeforeTheCounts) {
  // The same words kept by three formats that all count them in a byte: a pickle's
  // SHORT_BINUNICODE (8c, then a memo byte), MessagePack's fixstrs in an array, marshal's short
  // ASCII (z).
  std::string pickle = "\x80\x04\x95\x40\x00\x00\x00\x00\x00\x00\x00]\x94("s;
  std::string msgpack = "\xdc\x00\x1e"s;
  std::string marshal = "\xe3\x00\x00\x00\x00)\x1e"s;
  for (int round = 0; round < 3; ++round) {
    for (const char* word : kWords) {
      const std::string text = std::string(word) + std::to_string(round);
      const char count = static_cast<char>(text.size());
      pickle += std::string("\x8c") + count + text + "\x94";
      msgpack += static_cast<char>(0xA0 | text.size()) + text;
      marshal += std::string("z") + count + text;
    }
  }
  EXPECT_EQ(chosenFor(pickle + "e."), "pickle");
  EXPECT_EQ(chosenFor(msgpack), "msgpack");
  EXPECT_EQ(chosenFor(marshal, 7), "pyc");
}

TEST(ShapeSurvey, ChoosesNoneInRandomBytesAndRepeatedCode) {
  std::mt19937 random(41);
  std::string bytes(1 << 18, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  EXPECT_EQ(chosenFor(bytes, 4096), "");
  // A table of one word behind one tag, over and over: each text credits once.
  std::string table;
  for (int k = 0; k < 4000; ++k) table += std::string("\x8c\x06") + kWords[0] + "\x94";
  EXPECT_EQ(chosenFor(table, 4096), "");
  EXPECT_EQ(chosenFor(""), "");
}

TEST(ShapeSurvey, StopsOnceItHasLookedAtWhatItSurveys) {
  std::string bytes;
  while (bytes.size() < 20000) {
    for (const std::string word : kWords) {
      bytes += "\x01\x00"s + static_cast<char>(word.size()) + word;
    }
  }
  test::MemoryDump source(hexOf(bytes), 512);
  ShapeSurvey survey(4, 2048);
  EXPECT_FALSE(walkDump(source, survey));  // refused to go on
  EXPECT_TRUE(survey.stopped());
  EXPECT_GE(survey.looked(), 2048u);
  EXPECT_LT(survey.looked(), bytes.size());
  ASSERT_NE(survey.chosen(), nullptr);
  EXPECT_EQ(survey.chosen()->name, "java");
}

}  // namespace
}  // namespace hexnote
