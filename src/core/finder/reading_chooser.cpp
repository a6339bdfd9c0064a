#include "core/finder/reading_chooser.h"

#include <algorithm>

namespace hexnote {
namespace {

std::uint64_t endOf(const FoundString& string) { return string.first + string.length; }

}  // namespace

void ReadingChooser::choose(std::vector<FoundString>& strings,
                            const std::vector<std::size_t>& rank) {
  std::size_t kept = 0;
  std::size_t k = 0;
  // Where the string that set the reach went among those kept, while it is in this batch.
  std::size_t reacher = strings.size();
  while (k < strings.size()) {
    // The strings that start at one byte: the longest of them, and of those the first asked for,
    // is the one that may hold the others.
    std::size_t group = k;
    std::uint64_t longest = 0;
    std::size_t holder = strings.size();
    for (; group < strings.size() && strings[group].offset == strings[k].offset; ++group) {
      const FoundString& string = strings[group];
      if (string.shape->paired) continue;
      const std::uint64_t end = endOf(string);
      if (holder == strings.size() || end > longest ||
          (end == longest && rank[string.shape->id] < rank[strings[holder].shape->id])) {
        holder = group;
        longest = end;
      }
    }
    // Held inside a kept string, or straddling its end and no longer than it: a piece of it whose
    // count is one of its characters, running on into what follows.
    const bool held = holder != strings.size() &&
                      (longest <= reach_ ||
                       (strings[k].offset < reach_ && longest - strings[k].offset <= reachSpan_));
    // Straddling its end and longer: the kept one is more likely a misreading of the bytes before
    // this one's count and of its first characters (a reference's index read as a 4-byte count,
    // the tag and the count after it as characters).
    const bool displaces = holder != strings.size() && !held && reacher != strings.size() &&
                           strings[k].offset < reach_ && reachSpan_ <= kLongestDisplaced;
    if (displaces) {
      std::move(strings.begin() + static_cast<std::ptrdiff_t>(reacher + 1),
                strings.begin() + static_cast<std::ptrdiff_t>(kept),
                strings.begin() + static_cast<std::ptrdiff_t>(reacher));
      --kept;
    }
    for (std::size_t at = k; at < group; ++at) {
      const FoundString& string = strings[at];
      if (!string.shape->paired && (held || at != holder)) continue;
      if (!string.shape->paired) reacher = kept;
      strings[kept++] = string;
    }
    if (!held && holder != strings.size() && longest > reach_) {
      reach_ = longest;
      reachSpan_ = longest - strings[k].offset;
    }
    k = group;
  }
  strings.resize(kept);
}

std::size_t ReadingChooser::undecided(const std::vector<FoundString>& strings,
                                      std::uint64_t settled) {
  // From the last on: a string that runs past the point may give way to one that starts inside it,
  // found later; then so may any before it that runs past its offset. Strings that start more than
  // kLongestDisplaced before the point are never displaced.
  std::uint64_t point = settled;
  std::size_t from = strings.size();
  for (std::size_t k = strings.size(); k-- > 0;) {
    const FoundString& string = strings[k];
    if (string.offset + kLongestDisplaced < point) break;
    if (string.shape->paired || endOf(string) <= point) continue;
    if (endOf(string) - string.offset > kLongestDisplaced) continue;
    point = string.offset;
    from = k;
  }
  // Strings that start at that byte go together.
  while (from > 0 && from < strings.size() && strings[from - 1].offset == strings[from].offset) {
    --from;
  }
  return from;
}

}  // namespace hexnote
