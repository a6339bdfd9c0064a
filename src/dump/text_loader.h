// Turns the raw text of a dump file into a HexDump: splits it into lines at line feeds, cuts each
// line at its first '#', and appends what is left of each line.
#ifndef HEXNOTE_DUMP_TEXT_LOADER_H_
#define HEXNOTE_DUMP_TEXT_LOADER_H_

#include <string_view>

#include "dump/hex_dump.h"

namespace hexnote {

// The dump of a whole file's text; the last line counts even without a line feed.
HexDump loadText(std::string_view text);

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_TEXT_LOADER_H_
