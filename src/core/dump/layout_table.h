// The table of the layouts hexnote reads: for each, how its lines are written (its offset column,
// its groups, its text column: a RowStyle), what its `*` line means, whether an end offset closes
// it, whether it comes a packet at a time, and the settings a first line of it may have been
// written with. The reader and the judge both work from it: a new layout is one entry.
#ifndef HEXNOTE_CORE_DUMP_LAYOUT_TABLE_H_
#define HEXNOTE_CORE_DUMP_LAYOUT_TABLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/dump/dump_layout.h"
#include "core/dump/layout_row.h"

namespace hexnote::layout {

// How the lines of a layout come.
enum class Form {
  Rows,     // a line of bytes after another, each at its offset
  Packets,  // rows a packet at a time, each from offset 0, among the packets' header lines
  Array,    // a C array's head, its lines of bytes, its end and its length
  Table,    // rows of offsets and pairs that no one tool writes, so never written out again
};

// What a `*` line stands for.
enum class Star {
  None,     // the layout never writes one
  Repeats,  // the line before, again up to the next line's offset (hexdump, od)
  Zeros,    // the same, and only for lines of zeros (xxd -a)
  Lost,     // something the offsets cannot tell (od -A n): never read as standing for nothing
};

struct LayoutEntry {
  LayoutKind kind;
  Form form;
  // The settings a first line may have been written with, appended to `tries`; what the line
  // shows decides, not yet whether it fits.
  void (*settings)(std::string_view line, std::vector<Layout>& tries);
  // Lines of its own that show no bytes, set aside wherever they stand (column heads); none when
  // null. Given the line without its indentation.
  bool (*heading)(std::string_view line) = nullptr;
};

// Whether a line is a heading of any layout.
bool isHeading(std::string_view line);
// Whether a line is a `*` line, in the borders its layout draws around it.
bool isStarLine(std::string_view line);

// Every layout, in the order a first line is tried against them.
const std::vector<LayoutEntry>& layoutTable();
const LayoutEntry& entryOf(LayoutKind kind);

RowStyle rowStyle(const Layout& layout);
Star starOf(const Layout& layout);
bool hasEndLine(const Layout& layout);
// Bytes on a full line, and in a word of the dump (od's -t x2, x4, x8; hexdump's words).
unsigned bytesPerLine(const Layout& layout);
std::size_t wordSize(const Layout& layout);
// The radix of the offsets, and the digits an offset has at least.
unsigned offsetBase(const Layout& layout);
int offsetWidth(const Layout& layout);

// Reads a line of `layout` that stands after its indentation: its offset and pairs, no more
// bytes than a line of it holds. False when it has not the fields of one.
bool readLine(const Layout& layout, std::string_view text, Line& line);
// Whether a line, indented or not, that read as `line` is exactly what the layout's tool writes for
// those bytes (od -A n's own first blank aside); a table of offsets, with no one way of writing,
// always is. `rendered` is scratch.
bool writtenAs(const Layout& layout, std::string_view text, const Line& line,
               std::string& rendered);
// Whether a line reads as a line of the layout and is written as its tool writes it.
bool lineFits(const Layout& layout, std::string_view text, Line& line, std::string& rendered);

// "unsigned char NAME[] = {": the name, when the line is that.
bool readArrayHead(std::string_view line, std::string& name);

}  // namespace hexnote::layout

#endif  // HEXNOTE_CORE_DUMP_LAYOUT_TABLE_H_
