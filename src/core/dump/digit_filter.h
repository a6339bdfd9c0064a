// What a dump file's text contributes to a dump: of each line, up to its first '#', the ASCII
// letters and digits in order, with each "0x" prefix (a 0 directly followed by a lower-case x in
// the line) removed, paired from the start of the line; an odd last character of a line is dropped.
// Every other character is dropped without delimiting anything, so "4 1" and "41" are the same
// byte.
#ifndef HEXNOTE_CORE_DUMP_DIGIT_FILTER_H_
#define HEXNOTE_CORE_DUMP_DIGIT_FILTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hexnote {

// How many characters the filter classifies at a time; the result is the same whichever it is.
enum class FilterPath {
  OneByOne,  // one character at a time
  Chunks16,  // 16 at a time where the processor can (SSSE3), else one by one
  Chunks32,  // 32 at a time where the processor can (AVX2), else as Chunks16
  Fastest,   // 64 at a time where the processor can (AVX-512 with VBMI2), else as Chunks32
};

// The filter for text that arrives in pieces split anywhere, so that a file of any size, or a line
// of any length, is filtered without being held whole. Kept characters are appended to `out`, which
// the caller may empty from the front as it uses them (see settled and forget).
class DigitFilter {
 public:
  explicit DigitFilter(FilterPath path = FilterPath::Fastest);

  // Filters the next piece of text: a line feed ends a line, and a '#' starts a comment that runs
  // to the end of its line.
  void feedText(std::string_view text, std::string& out);
  // The same into a buffer the caller keeps (and need not clear): the kept characters go to
  // out[end] on; returns where they end. REQUIRES: room for end + text.size() + 8 characters
  std::size_t feedText(std::string_view text, char* out, std::size_t end);

  // Ends the current line, as the end of the text does: drops its last kept character when it kept
  // an odd number, so that a pair never spans two lines.
  void endLine(std::string& out);
  // The same for a buffer whose characters end at `end`; returns where they end then.
  std::size_t endLine(std::size_t end);

  // How many leading characters of `out` no later text can change: the whole pairs, less a last 0
  // that a next x would take back.
  std::size_t settled(const std::string& out) const { return settled(out.size()); }
  std::size_t settled(std::size_t end) const;

  // The caller has removed the first `count` characters of `out`.
  // REQUIRES: count is even and count <= settled(out)
  void forget(std::size_t count);

 private:
  std::size_t lineStart_ = 0;  // in `out`; always even
  bool afterZero_ = false;     // the previous character of the line was the digit 0
  bool inComment_ = false;
  bool chunked_;
  bool chunks32_;
  bool chunks64_;
};

// The same filter when only how many characters it keeps matters: nothing is stored, so a pass
// that counts a dump's bytes costs little more than reading its text.
class DigitCounter {
 public:
  explicit DigitCounter(FilterPath path = FilterPath::Fastest);

  // As DigitFilter's.
  void feedText(std::string_view text);
  void endLine();

  // How many kept characters no later text can change (an even number).
  std::uint64_t settled() const;

 private:
  std::size_t end_ = 0;  // kept characters so far
  std::size_t lineStart_ = 0;
  bool afterZero_ = false;
  bool inComment_ = false;
  bool chunked_;
  bool chunks32_;
  bool chunks64_;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_DIGIT_FILTER_H_
