// What one line of input contributes to a dump: its ASCII letters and digits, in order, with each
// "0x" prefix (a 0 directly followed by a lower-case x in the line) removed. Every other character
// is dropped without delimiting anything, so "4 1" and "41" are the same byte.
#ifndef HEXNOTE_DUMP_LINE_FILTER_H_
#define HEXNOTE_DUMP_LINE_FILTER_H_

#include <string>
#include <string_view>

namespace hexnote {

// The kept characters of a whole line.
std::string filterDigits(std::string_view line);

// The same filter for a line that arrives in pieces, so that a line of any length is filtered
// without ever being held whole. The kept characters are appended to `out`.
class DigitFilter {
 public:
  // Starts a new line whose kept characters will follow the current end of `out`.
  void beginLine(const std::string& out);
  // Filters the next piece of the current line into `out`.
  void feed(std::string_view piece, std::string& out);
  // Ends the current line: drops its last kept character when it kept an odd number, so that a
  // pair never spans two lines.
  void endLine(std::string& out);

 private:
  std::size_t lineStart_ = 0;
  bool afterZero_ = false;  // the previous character of the line was the digit 0
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_LINE_FILTER_H_
