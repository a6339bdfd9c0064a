// What one line of input contributes to a dump: its ASCII letters and digits, in order, with each
// "0x" prefix (a 0 directly followed by a lower-case x in the line) removed. Every other character
// is dropped without delimiting anything, so "4 1" and "41" are the same byte.
#ifndef HEXNOTE_DUMP_LINE_FILTER_H_
#define HEXNOTE_DUMP_LINE_FILTER_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace hexnote {

// The kept characters of a whole line.
std::string filterDigits(std::string_view line);

// The same filter for text that arrives in pieces, so that a line of any length is filtered without
// ever being held whole. Kept characters are appended to `out`.
class DigitFilter {
 public:
  // Starts a new line whose kept characters will follow the current end of `out`.
  void beginLine(const std::string& out);

  // Filters the next piece of the current line, every character taken as it is.
  void feed(std::string_view piece, std::string& out);

  // Filters the next piece of a file's text: a line feed ends a line, and a '#' starts a comment
  // that runs to the end of its line.
  void feedText(std::string_view text, std::string& out);

  // Ends the current line: drops its last kept character when it kept an odd number, so that a
  // pair never spans two lines.
  void endLine(std::string& out);

 private:
  template <bool kText>
  void filter(std::string_view text, std::string& out);

  std::size_t lineStart_ = 0;
  bool afterZero_ = false;  // the previous character of the line was the digit 0
  bool inComment_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_LINE_FILTER_H_
