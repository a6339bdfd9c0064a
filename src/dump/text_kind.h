// Whether a file given to the tool is a text hex dump at all. A binary given by mistake (the
// program itself, not its `xxd -p`) would otherwise be rewritten as a listing of junk pairs.
#ifndef HEXNOTE_DUMP_TEXT_KIND_H_
#define HEXNOTE_DUMP_TEXT_KIND_H_

#include <cstddef>

#include "dump/text_source.h"

namespace hexnote {

enum class TextKind {
  Text,        // no NUL byte where it was looked for
  Binary,      // a NUL byte in the first kSniffSize characters
  Unreadable,  // the read failed
};

// How far a text is looked at: the rule git, grep and diff use for telling binary data from text.
constexpr std::size_t kSniffSize = std::size_t{64} << 10;

// Reads the first kSniffSize characters of `text` (fewer if it is shorter) and looks for a NUL.
TextKind sniffText(TextSource& text);

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_TEXT_KIND_H_
