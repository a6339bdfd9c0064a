// What a text is: a tool's dump whole, read as the bytes it shows; a loose dump; or a text that
// plainly carries offsets and cannot be read as one layout whole, refused.
#include <algorithm>
#include <optional>

#include "core/dump/dump_layout.h"
#include "core/dump/layout_table.h"
#include "core/dump/layout_text.h"

namespace hexnote {
namespace {

using layout::Line;

// The layouts a first line may be in, as it stands or without a comment at its end; `near`
// collects those whose fields it has but not written as their tool writes them.
std::vector<Layout> layoutsOf(std::string_view line, std::vector<Layout>* near) {
  std::vector<std::string_view> readings = layout::withoutComments(line);
  readings.insert(readings.begin(), line);
  std::vector<Layout> layouts;
  Line read;
  std::string rendered;
  for (const std::string_view reading : readings) {
    for (const layout::LayoutEntry& entry : layout::layoutTable()) {
      std::vector<Layout> tries;
      entry.settings(reading, tries);
      for (Layout& candidate : tries) {
        if (entry.form == layout::Form::Array) {
          layouts.push_back(candidate);
        } else if (layout::lineFits(candidate, reading, read, rendered)) {
          candidate.firstOffset = read.offset;
          layouts.push_back(candidate);
        } else if (near != nullptr &&
                   layout::readLine(candidate, layout::trimLeft(reading), read)) {
          near->push_back(candidate);
        }
      }
    }
  }
  return layouts;
}

// The digits of a text whose every line reads by the loose rules as plainly the pairs it shows:
// groups of an even number of hexadecimal digits, maybe behind 0x, apart by blanks or commas, up
// to a comment. None for any other text. Such a text reads two ways where a layout reads other
// bytes.
std::optional<std::string> plainPairs(const std::vector<std::string_view>& lines) {
  std::string digits;
  std::string blanks;
  for (std::string_view line : lines) {
    line = layout::plainLine(layout::withoutMarks(line), blanks);
    line = line.substr(0, line.find('#'));
    for (std::string_view rest = layout::trimLeft(line); !rest.empty();) {
      std::size_t length = 0;
      while (length < rest.size() && !layout::isBlank(rest[length])) ++length;
      std::string_view word = rest.substr(0, length);
      rest = layout::trimLeft(rest.substr(length));
      if (word.back() == ',') word.remove_suffix(1);
      if (word.substr(0, 2) == "0x") word.remove_prefix(2);
      if (word.empty() || word.size() % 2 != 0 ||
          !std::all_of(word.begin(), word.end(), layout::isHexDigit)) {
        return std::nullopt;
      }
      digits += word;
    }
  }
  return digits;
}

// The first line of a head that some layout may be in, past the blank, `#` and framing lines
// before it (and a stray `*`, which the layout must then refuse), and those layouts; none when a
// line that is none of these comes first. `leading`: the lines before the first that is not set
// aside or framing.
std::size_t firstDumpLine(const std::vector<std::string_view>& lines, std::vector<Layout>& found,
                          std::vector<Layout>& near, std::size_t& leading) {
  leading = lines.size();
  std::string blanks;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view raw = layout::withoutMarks(lines[k]);
    const std::string_view line = layout::trimRight(layout::plainLine(raw, blanks));
    if (layout::setAside(line) || layout::isHeading(line)) continue;
    const bool star = layout::isStarLine(line);
    if (!star) found = layoutsOf(line, &near);
    if (!found.empty() || star) leading = std::min(leading, k);
    if (!found.empty()) return k;
    if (star) continue;
    if ((raw.front() == '\t' && layout::damagedOffset(line)) || !layout::isFraming(line)) {
      leading = std::min(leading, k);
      return k;
    }
  }
  return lines.size();
}

// Whether a head plainly carries offsets, so that it must be read as a layout or refused: the head
// of a C array, a line whose offset a colon follows or borders enclose, or two lines whose first
// groups count up as offsets do. A line of digits alone, or one line of bytes behind a group,
// carries none.
bool carriesOffsets(const std::vector<std::string_view>& lines) {
  std::optional<std::uint64_t> last;
  std::string name;
  std::string blanks;
  for (std::string_view line : lines) {
    line = layout::trimRight(layout::plainLine(layout::withoutMarks(line), blanks));
    if (layout::setAside(line)) continue;
    std::uint64_t offset = 0;
    if (layout::offsetWithColon(line) || layout::offsetInBorders(line) ||
        layout::readArrayHead(line, name)) {
      return true;
    }
    if (!layout::offsetWithBlanks(line, offset)) continue;
    if (last && offset > *last) return true;
    last = offset;
  }
  return false;
}

std::string twoWays(const Layout& one, const Layout& other) {
  if (one.kind == LayoutKind::Xxd && other.kind == LayoutKind::Xxd &&
      one.swapped != other.swapped) {
    return "its groups read two ways, as " + one.describe() + " and as " + other.describe() +
           " (its text column shows no letter to tell): dump it again with xxd -g 1";
  }
  return "it reads as other bytes as " + one.describe() + " and as " + other.describe() +
         " (its offsets do not tell the two apart): dump it again with -v, or read it with --loose";
}

// What a candidate made of the head, as far as the budget goes, and how much more a * line shows.
struct Reading {
  Layout layout;
  std::string pairs;
  std::uint64_t beyond = 0;
  bool operator==(const Reading& other) const {
    return pairs == other.pairs && beyond == other.beyond;
  }
};

// How many of the `leading` lines before the dump a layout sets aside: all of them, but from the
// first that is only another layout's column heading (Format-Hex's "00 01 02 ... 0F" before od's
// bytes is a line of bytes, to be read or refused, never skipped).
std::size_t leadingOf(const Layout& layout, const std::vector<std::string_view>& lines,
                      std::size_t leading) {
  const auto own = layout::entryOf(layout.kind).heading;
  std::string blanks;
  for (std::size_t k = 0; k < leading; ++k) {
    const std::string_view line =
        layout::trimRight(layout::plainLine(layout::withoutMarks(lines[k]), blanks));
    if (layout::setAside(line) || !layout::isHeading(line)) continue;
    if (own == nullptr || !own(layout::trimLeft(line))) return k;
  }
  return leading;
}

// The candidates that read the head whole; of the others, `verdict` keeps what went furthest.
std::vector<Reading> readWhole(const std::vector<std::string_view>& lines, bool whole,
                               std::uint64_t linesBefore, std::size_t leading, std::size_t first,
                               const std::vector<Layout>& candidates, std::size_t budget,
                               TextVerdict& verdict, bool& unreadable) {
  std::vector<Reading> readings;
  std::uint64_t furthest = 0;
  for (Layout candidate : candidates) {
    candidate.leadingLines = linesBefore + leadingOf(candidate, lines, leading);
    LayoutDecoder decoder(candidate, linesBefore);
    std::string pairs;
    bool fits = true;
    for (const std::string_view line : lines) {
      fits = decoder.take(line);
      if (!fits) break;
      decoder.drain(pairs, budget);
    }
    if (fits && whole) fits = decoder.finish();
    if (fits) decoder.drain(pairs, budget);
    // One line of bytes is never a table: offsets that follow each other tell one, or a colon.
    if (fits && candidate.kind == LayoutKind::Offsets &&
        !layout::offsetWithColon(layout::trimLeft(lines[first])) &&
        std::count(pairs.begin(), pairs.end(), '\n') < 2) {
      continue;
    }
    if (fits) {
      readings.push_back({decoder.layout(), std::move(pairs), decoder.pendingSize()});
      continue;
    }
    // What went furthest says best what was expected; what cannot be told, above all.
    const bool lost = decoder.unreadable() && !unreadable;
    if (lost || decoder.line() > furthest) {
      unreadable = unreadable || lost;
      furthest = lost ? ~std::uint64_t{0} : decoder.line();
      verdict.line = decoder.line();
      verdict.reason = decoder.failure();
      verdict.layout = decoder.layout();
    }
  }
  return readings;
}

// Of the readings of a head, the one it is read as, or why it reads two ways.
TextVerdict chosen(const std::vector<Reading>& readings, const std::vector<std::string_view>& lines,
                   std::uint64_t line) {
  const Reading& taken = readings.front();
  TextVerdict verdict;
  verdict.kind = TextVerdict::Kind::Refused;
  verdict.line = line;
  for (const Reading& other : readings) {
    if (other == taken) continue;
    verdict.reason = twoWays(taken.layout, other.layout);
    return verdict;
  }
  // A text of bare pairs that a layout reads as other bytes, with little to show it is one: a
  // line of bytes and an end offset ("000000 05 00 68" and "000003": od -A x -t x1 of three
  // bytes, or six loose ones), or lines of words and no offsets at all (od -A n -t x2).
  const bool weak = std::count(taken.pairs.begin(), taken.pairs.end(), '\n') < 2 ||
                    (taken.layout.kind == LayoutKind::Od && taken.layout.radix == OdRadix::None &&
                     taken.layout.unit == OdUnit::Word);
  if (weak) {
    std::string shown = taken.pairs;
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    const std::optional<std::string> loose = plainPairs(lines);
    if (loose && (*loose != shown || taken.beyond != 0)) {
      verdict.reason = "it reads as other bytes as " + taken.layout.describe() +
                       " and as loose pairs: read it with --loose, or dump it again with xxd";
      return verdict;
    }
  }
  verdict = TextVerdict();
  verdict.kind = TextVerdict::Kind::Layout;
  verdict.layout = taken.layout;
  return verdict;
}

}  // namespace

std::size_t notesAtStart(std::string_view text, bool whole, std::uint64_t& lines) {
  lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos && !whole) break;
    if (end == std::string_view::npos) end = text.size();
    if (!layout::setAside(layout::withoutMarks(text.substr(start, end - start)))) break;
    ++lines;
    start = std::min(end + 1, text.size());
  }
  return start;
}

TextVerdict judgeText(std::string_view head, bool whole, std::uint64_t firstLine) {
  // The lines of the head, the last one only when the head is the whole text.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < head.size();) {
    std::size_t end = head.find('\n', start);
    if (end == std::string_view::npos) {
      if (!whole) break;
      end = head.size();
    }
    lines.push_back(head.substr(start, end - start));
    start = end + 1;
  }
  const std::uint64_t linesBefore = firstLine - 1;
  std::vector<Layout> near;
  std::vector<Layout> candidates;
  std::size_t leading = 0;
  const std::size_t first = firstDumpLine(lines, candidates, near, leading);
  if (first == lines.size()) return TextVerdict();  // nothing but notes and framing: loose
  // What a candidate read is compared and its lines counted, and a * line only repeats a line
  // already read: no more of its repeats than the head's own size is needed, where all of them
  // could be gigabytes.
  const std::size_t budget = head.size() + kLongestLayoutLine;
  TextVerdict verdict;
  bool unreadable = false;  // plainly in a layout, and what it shows cannot be told
  const std::vector<Reading> readings =
      readWhole(lines, whole, linesBefore, leading, first, candidates, budget, verdict, unreadable);
  if (!readings.empty()) return chosen(readings, lines, linesBefore + first + 1);
  if (!carriesOffsets(lines) && !unreadable) return TextVerdict();
  verdict.kind = TextVerdict::Kind::Refused;
  if (verdict.reason.empty()) {
    verdict.line = linesBefore + first + 1;
    const auto named = std::find_if(near.begin(), near.end(), [](const Layout& layout) {
      return layout.kind != LayoutKind::Offsets;
    });
    verdict.reason = named != near.end()
                         ? "not a line of " + named->describe() + " as it writes it"
                         : "a line that starts with an offset but fits no dump hexnote reads";
  }
  return verdict;
}

}  // namespace hexnote
