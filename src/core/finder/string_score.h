// How likely a string found is a string the data really keeps, from 0 to 100, and why: a count
// and text read by chance from other data (code, numbers, compressed bytes) or from a piece of
// another string rarely has strings right beside it, and rarely reads as names or text do.
#ifndef HEXNOTE_CORE_FINDER_STRING_SCORE_H_
#define HEXNOTE_CORE_FINDER_STRING_SCORE_H_

#include <cstdint>
#include <string_view>

namespace hexnote {

// What supports a string or weakens it, one bit each.
enum ScoreReason : std::uint16_t {
  kAfterString = 1 << 0,    // supports: another string ends right before its count, or a byte
                            // before (a tag)
  kBeforeString = 1 << 1,   // supports: another string starts right after it, or a byte after
  kLong = 1 << 2,           // supports: a dozen characters or more
  kReadsAsText = 1 << 3,    // supports: letters, digits, spaces and the punctuation of names
  kShort = 1 << 4,          // weakens: five characters or fewer
  kOddCharacters = 1 << 5,  // weakens: many characters that names and text seldom hold
  kRepeated = 1 << 6,       // weakens: one character over and over
  kUnlikeWords = 1 << 7,    // weakens: letters as no words have them (cases turning within a
                            // word, too few or too many vowels)
  kRunsOn = 1 << 8,         // weakens: printable characters right after it, as where a piece
                            // of longer text is read (a C string's, counted by its first letter)
  kCountInText = 1 << 9,    // weakens: its count's last byte a printable character, and the byte
                            // before its count one too: the count is a letter of running text
};
constexpr int kScoreReasons = 10;
// The reasons that support a string; the others weaken it.
constexpr std::uint16_t kSupports = kAfterString | kBeforeString | kLong | kReadsAsText;

// The name a reason is given by ("after a string"). REQUIRES: reason is one bit
std::string_view reasonName(std::uint16_t reason);

struct StringScore {
  std::uint8_t score = 0;     // 0 to 100
  std::uint16_t reasons = 0;  // ScoreReason bits
};

// Gathers what a string's first characters say.
class TextEvidence {
 public:
  // At most this many characters are looked at: beyond them, a string is long.
  static constexpr std::uint32_t kLooked = 64;

  // The next character, by its code point. Only the first kLooked count.
  void add(std::uint32_t code);
  bool full() const { return looked_ >= kLooked; }

  // What is known of a string beside its characters.
  struct Around {
    bool after = false;        // another string right before it
    bool before = false;       // another string right after it
    bool runsOn = false;       // printable characters right after it
    bool countInText = false;  // a printable count's last byte after a printable byte
  };
  // The score of a string of `characters` characters whose first ones were added.
  StringScore score(std::uint64_t characters, const Around& around) const;

 private:
  std::uint32_t looked_ = 0;
  std::uint32_t letters_ = 0;
  std::uint32_t vowels_ = 0;  // of the ASCII letters
  std::uint32_t asciiLetters_ = 0;
  std::uint32_t plain_ = 0;         // letters, digits, spaces and the punctuation of names and text
  std::uint32_t lineControls_ = 0;  // TAB, LF and CR
  std::uint32_t caseTurns_ = 0;     // an upper-case letter after a lower-case one, or a lower-case
                                    // one after three upper-case ones
  std::uint32_t first_ = 0;         // the first character
  bool repeated_ = true;            // every character so far is the first
  int lastCase_ = 0;                // of the character before: 1 lower, 2 upper, 0 none
  int upperRun_ = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_FINDER_STRING_SCORE_H_
