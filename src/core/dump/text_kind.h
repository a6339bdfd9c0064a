// What a file given to the tool holds: a text hex dump in the loose layout, a dump in the layout
// of one of the tools people use, or binary data. A binary given by mistake (the program itself,
// not its `xxd -p`) would otherwise be rewritten as a listing of junk pairs, and a tool's dump read
// loosely would take its offsets and text column for bytes.
#ifndef HEXNOTE_CORE_DUMP_TEXT_KIND_H_
#define HEXNOTE_CORE_DUMP_TEXT_KIND_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace hexnote {

// How far a text is looked at: the rule git, grep and diff use for telling binary data from text,
// and where the layout of a dump is recognised.
constexpr std::size_t kSniffSize = std::size_t{64} << 10;

// The byte order of a text in UTF-16 (what Windows PowerShell 5.1's `>` writes), from a head of it
// that starts with a byte-order mark and holds nothing but text in it: white space, printable ASCII
// and the characters of other scripts, no controls. None for any other head.
enum class Utf16 { LittleEndian, BigEndian };
std::optional<Utf16> utf16Of(std::string_view head);

// Whether a head is binary data: a NUL among its first kSniffSize characters, where it is no text
// in UTF-16.
bool isBinary(std::string_view head);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_TEXT_KIND_H_
