// What each piece of evidence does to a string's score, and that the reasons say it.
#include "core/finder/string_score.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace hexnote {
namespace {

StringScore scoreOf(const std::string& text, const TextEvidence::Around& around) {
  TextEvidence evidence;
  for (const char c : text) evidence.add(static_cast<unsigned char>(c));
  return evidence.score(text.size(), around);
}

TEST(StringScore, EvidenceAndReasons) {
  struct Case {
    std::string text;
    TextEvidence::Around around;
    std::uint16_t reasons;
  };
  const Case cases[] = {
      {"java/lang/Object",
       {true, true, false, false},
       kAfterString | kBeforeString | kLong | kReadsAsText},
      {"name", {false, false, false, false}, kReadsAsText | kShort},
      {"\x7f$]{~|", {false, false, false, false}, kOddCharacters},
      {"UUUUUUU", {false, false, false, false}, kReadsAsText | kRepeated | kUnlikeWords},
      {"xQzKpWvR", {false, false, false, false}, kReadsAsText | kUnlikeWords},
      // Spaces over and over are indentation, kept as a string as often as words; a run of TABs
      // or line ends is a program's padding.
      {"        ", {false, false, false, false}, 0},
      {"\t\t\t\t\t\t", {false, false, false, false}, kOddCharacters | kRepeated},
      {"\r\n\r\nab", {false, false, false, false}, kOddCharacters},
      {"one\ttwo\nthree", {false, false, false, false}, kLong | kReadsAsText},
      {"NU C Library (Debian)",
       {false, true, true, true},
       kBeforeString | kLong | kReadsAsText | kRunsOn | kCountInText},
  };
  for (const Case& c : cases) EXPECT_EQ(scoreOf(c.text, c.around).reasons, c.reasons) << c.text;
  // Strings beside it weigh most; what weakens a string brings it down; the score stays within
  // 0 to 100.
  const int supported = scoreOf("java/lang/Object", cases[0].around).score;
  const int alone = scoreOf("java/lang/Object", {}).score;
  const int weakened = scoreOf("NU C Library (Debian)", cases[std::size(cases) - 1].around).score;
  EXPECT_EQ(supported, 100);
  EXPECT_GE(supported - alone, 30);
  EXPECT_LT(weakened, alone);
  EXPECT_EQ(scoreOf("\x7f$]", {false, false, true, true}).score, 0);
  // A string longer than what is looked at is long, whatever its first characters.
  TextEvidence evidence;
  for (std::uint32_t k = 0; k < 1000; ++k) evidence.add('a' + k % 26);
  EXPECT_TRUE(evidence.full());
  EXPECT_NE(evidence.score(1000, {}).reasons & kLong, 0);
}

}  // namespace
}  // namespace hexnote
