// The report of the strings the walk accepts, one line each, for reading by people and by the
// usual line tools:
//
//   0x00000002<TAB>narrow<TAB>5<TAB>hello
//   0x00000009<TAB>wide<TAB>3<TAB>abc
//
// The offset of the string's first count byte among the dump's bytes (lower-case hexadecimal, at
// least eight digits), its kind, its count in decimal and its characters (for a wide string the low
// byte of each unit), which are all printable, so nothing needs escaping; then a line feed.
//
// This file knows only the format: where the characters come from is the caller's business.
#ifndef HEXNOTE_CORE_LISTING_STRING_REPORT_H_
#define HEXNOTE_CORE_LISTING_STRING_REPORT_H_

#include "core/finder/string_finder.h"
#include "core/listing/block_buffer.h"

namespace hexnote {

// Puts everything of the line before the characters. REQUIRES: out has had settle() called.
void putReportHead(const FoundString& found, BlockBuffer& out);

// Puts the line's end, after the characters.
inline void putReportEnd(BlockBuffer& out) { out.put('\n'); }

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_STRING_REPORT_H_
