// What a file given to the tool holds: a text hex dump in the loose layout, a dump in the layout
// of one of the tools people use, or binary data. A binary given by mistake (the program itself,
// not its `xxd -p`) would otherwise be rewritten as a listing of junk pairs, and a tool's dump read
// loosely would take its offsets and text column for bytes.
#ifndef HEXNOTE_CORE_DUMP_TEXT_KIND_H_
#define HEXNOTE_CORE_DUMP_TEXT_KIND_H_

#include <cstddef>
#include <string_view>

#include "core/dump/dump_layout.h"

namespace hexnote {

// How far a text is looked at: the rule git, grep and diff use for telling binary data from text,
// and where the layout of a dump is recognised.
constexpr std::size_t kSniffSize = std::size_t{64} << 10;

struct TextInspection {
  bool binary = false;  // a NUL byte in the first kSniffSize characters
  TextVerdict verdict;  // for a text: loose, in a layout, or refused
};

// Tells what a text holds from its first kSniffSize characters, `head` (fewer when `whole`: the
// text ends there).
TextInspection inspectText(std::string_view head, bool whole);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_TEXT_KIND_H_
