// Turns the raw text of a dump file into a HexDump, a block at a time: splits it into lines at line
// feeds, cuts each line at its first '#', and appends what is left as one line. Blocks may be split
// anywhere, inside a line, a comment or a "0x", and no line is ever held whole.
#ifndef HEXNOTE_DUMP_TEXT_LOADER_H_
#define HEXNOTE_DUMP_TEXT_LOADER_H_

#include <string_view>

#include "dump/hex_dump.h"
#include "dump/line_filter.h"

namespace hexnote {

class TextLoader {
 public:
  explicit TextLoader(HexDump& dump);

  // Loads the next block of the file's text.
  void feed(std::string_view text);
  // Ends the input: the last line counts even without a line feed. Adds the marks of the new bytes.
  void finish();

 private:
  HexDump& dump_;
  DigitFilter filter_;
};

// The whole text of a file at once.
HexDump loadText(std::string_view text);

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_TEXT_LOADER_H_
