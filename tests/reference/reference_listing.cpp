/*
 * Walks the bytes once, using each one's mark and its place in the current run of equal marks to
 * choose blank lines, string notes and row breaks; the marks must already be set, one per byte.
 */
#include "reference/reference_listing.h"

#include "core/listing/listing_format.h"
#include "reference/reference_dump.h"
#include "reference/reference_finder.h"

namespace hexnote::reference {
namespace {

void annotate(std::string& out, std::uint32_t count, const std::string& chars) {
  out += " # String[" + std::to_string(count) + "]: \"" + chars + "\"";
  out += kLineEnd;
}

}  // namespace

std::string listingText(const HexDump& dump) {
  std::string out;
  std::int64_t position = 0;
  const auto count = static_cast<std::int64_t>(dump.byteCount());
  for (std::int64_t i = 0; i < count; ++i) {
    const Mark mark = dump.marks[static_cast<std::size_t>(i)];
    if (i > 0 && mark != dump.marks[static_cast<std::size_t>(i - 1)]) {
      out += kLineEnd;
      out += kLineEnd;
      // Only a change of mark restarts this, so back-to-back strings of one kind form one run, and
      // only the first is annotated.
      position = 0;
    } else if (i > 0) {
      ++position;
    }
    const std::string pair(pairText(dump, i));
    // A pair can itself be 0x, as when typed 00xx loses its inner 0x.
    out += pair == "0x" ? "0x0 x, " : "0x" + pair + ", ";
    if (mark == Mark::Wide && position == 3) {
      const std::uint32_t units = readU32(dump, i - 3);
      annotate(out, units, extractWide(dump, i + 1, units));
    } else if (mark == Mark::Narrow && position == 1) {
      const std::uint16_t chars = readU16(dump, i - 1);
      annotate(out, chars, extractNarrow(dump, i + 1, chars));
    } else if (position >= 9 && position % 10 == position / 10 + 1) {
      // Rows break after positions 12, 23, 34 and so on to 89; later positions never match.
      out += kLineEnd;
    }
  }
  return out;
}

}  // namespace hexnote::reference
