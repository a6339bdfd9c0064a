// Loading a dump exactly as its input rules are stated, one line and one character at a time, into
// a HexDump held whole: the measure that the streaming filter is held to.
#ifndef HEXNOTE_TESTS_REFERENCE_REFERENCE_DUMP_H_
#define HEXNOTE_TESTS_REFERENCE_REFERENCE_DUMP_H_

#include <string>
#include <string_view>

#include "dump/hex_dump.h"

namespace hexnote::reference {

// The kept characters of one line, already cut at its first '#': its ASCII letters and digits, a 0
// directly followed by a lower-case x dropped together with the x.
std::string filterDigits(std::string_view line);

// Appends one line, already cut at its first '#': its kept characters, paired from the start of
// the line (an odd last one dropped), and one Plain mark per new byte.
void appendLine(HexDump& dump, std::string_view line);

// The dump of a whole file's text: read line by line, each cut at its first '#'.
HexDump loadText(std::string_view text);

}  // namespace hexnote::reference

#endif  // HEXNOTE_TESTS_REFERENCE_REFERENCE_DUMP_H_
