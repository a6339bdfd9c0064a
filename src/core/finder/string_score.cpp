#include "core/finder/string_score.h"

#include <algorithm>

namespace hexnote {
namespace {

bool isLower(std::uint32_t code) { return code >= 'a' && code <= 'z'; }
bool isUpper(std::uint32_t code) { return code >= 'A' && code <= 'Z'; }
bool isDigit(std::uint32_t code) { return code >= '0' && code <= '9'; }
bool isVowel(std::uint32_t code) {
  switch (code | 0x20) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
      return true;
    default:
      return false;
  }
}
// The punctuation that names, paths, messages and prose hold often.
bool isTextPunctuation(std::uint32_t code) {
  switch (code) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '_':
    case '.':
    case ',':
    case '/':
    case '-':
    case ':':
    case '\'':
    case '(':
    case ')':
    case '%':
    case '<':
    case '>':
    case '=':
    case '$':
    case ';':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string_view reasonName(std::uint16_t reason) {
  switch (reason) {
    case kAfterString:
      return "after a string";
    case kBeforeString:
      return "before a string";
    case kLong:
      return "long";
    case kReadsAsText:
      return "reads as text";
    case kShort:
      return "short";
    case kOddCharacters:
      return "odd characters";
    case kRepeated:
      return "one character repeated";
    case kUnlikeWords:
      return "unlike words";
    case kRunsOn:
      return "text runs on after it";
    case kCountInText:
      return "count among text";
    default:
      return "";
  }
}

void TextEvidence::add(std::uint32_t code) {
  if (looked_ >= kLooked) return;
  if (looked_ == 0) first_ = code;
  repeated_ = repeated_ && code == first_;
  ++looked_;
  const bool lower = isLower(code);
  const bool upper = isUpper(code);
  // Beyond ASCII, a character of any alphabet counts as a letter: text in other languages.
  const bool letter = lower || upper || code >= 0xA0;
  letters_ += letter;
  asciiLetters_ += lower || upper;
  vowels_ += (lower || upper) && isVowel(code);
  plain_ += letter || isDigit(code) || isTextPunctuation(code);
  lineControls_ += code == '\t' || code == '\n' || code == '\r';
  if (upper && lastCase_ == 1) ++caseTurns_;
  if (lower && upperRun_ >= 3) ++caseTurns_;  // "ABCd": not a capital starting a word
  upperRun_ = upper ? upperRun_ + 1 : 0;
  lastCase_ = lower ? 1 : upper ? 2 : 0;
}

StringScore TextEvidence::score(std::uint64_t characters, const Around& around) const {
  int score = 40;
  std::uint16_t reasons = 0;
  const auto weigh = [&score, &reasons](ScoreReason reason, int weight) {
    score += weight;
    reasons = static_cast<std::uint16_t>(reasons | reason);
  };
  if (around.after) weigh(kAfterString, 22);
  if (around.before) weigh(kBeforeString, 22);
  if (around.runsOn) weigh(kRunsOn, -20);
  if (around.countInText) weigh(kCountInText, -20);
  if (characters >= 12) {
    weigh(kLong, 15);
  } else if (characters <= 5) {
    weigh(kShort, -10);
  }
  if (looked_ > 0) {
    if (plain_ * 10 >= looked_ * 9 && letters_ * 2 >= looked_) {
      weigh(kReadsAsText, 15);
    } else if (plain_ * 4 < looked_ * 3 || lineControls_ * 2 > looked_) {
      // Text holds TABs and line ends among words, not mostly them: a run of them is a
      // program's table or padding.
      weigh(kOddCharacters, -25);
    }
    // Spaces over and over are a format's indentation or padding, kept as strings as often as
    // words are; any other character so is seldom text.
    if (repeated_ && looked_ >= 3 && first_ != ' ') weigh(kRepeated, -10);
    if (caseTurns_ * 3 > std::max<std::uint32_t>(letters_, 3) ||
        (asciiLetters_ >= 6 && (vowels_ * 8 < asciiLetters_ || vowels_ * 10 > asciiLetters_ * 8))) {
      weigh(kUnlikeWords, -15);
    }
  }
  return {static_cast<std::uint8_t>(std::clamp(score, 0, 100)), reasons};
}

}  // namespace hexnote
