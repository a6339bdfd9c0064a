#include "core/finder/reading_chooser.h"

#include <algorithm>
#include <cassert>

namespace hexnote {
namespace {

// One past its last byte: the NUL after the characters, where its count counts one.
std::uint64_t endOf(const FoundString& string) {
  return string.first + string.length + (string.shape->nul ? 1 : 0);
}

}  // namespace

void ReadingChooser::choose(std::vector<FoundString>& strings,
                            const std::vector<std::size_t>& rank) {
  std::size_t kept = 0;
  std::size_t k = 0;
  // Where the string that set the reach went among those kept, while it is in this batch and may
  // still give way.
  std::size_t reacher = strings.size();
  const auto dropReacher = [&] {
    assert(reacher < kept);
    std::move(strings.begin() + static_cast<std::ptrdiff_t>(reacher + 1),
              strings.begin() + static_cast<std::ptrdiff_t>(kept),
              strings.begin() + static_cast<std::ptrdiff_t>(reacher));
    --kept;
    reacher = strings.size();
  };
  while (k < strings.size()) {
    const std::uint64_t offset = strings[k].offset;
    // The strings that start at one byte: the longest of them, and of those the first asked for,
    // is the one that may hold the others; a narrow or wide one holds them all.
    std::size_t group = k;
    std::uint64_t longest = 0;
    std::size_t holder = strings.size();
    std::uint64_t pairedEnd = 0;  // the furthest end of the group's narrow and wide strings
    for (; group < strings.size() && strings[group].offset == offset; ++group) {
      const FoundString& string = strings[group];
      const std::uint64_t end = endOf(string);
      if (string.shape->paired) {
        pairedEnd = std::max(pairedEnd, end);
        continue;
      }
      if (holder == strings.size() || end > longest ||
          (end == longest && rank[string.shape->id] < rank[strings[holder].shape->id])) {
        holder = group;
        longest = end;
      }
    }
    const bool paired = pairedEnd != 0;
    // A narrow or wide string takes its bytes from the string kept before it.
    const bool overlaps = offset < reach_ && reacher != strings.size();
    if (paired && overlaps && reachSpan_ <= kLongestDisplaced) {
      dropReacher();
      reach_ = offset;
    }
    // Held inside a kept string, or straddling its end and no longer than it: a piece of it whose
    // count is one of its characters, running on into what follows. Any that starts inside a
    // narrow or wide string, or where one starts, gives way to it.
    // One that reads the same bytes as a narrow or wide string stays beside it: the report makes
    // them one line, under the first shape asked for.
    const bool held = holder != strings.size() && longest != pairedEnd &&
                      (paired || (offset < reach_ && reachPaired_) || longest <= reach_ ||
                       (offset < reach_ && longest - offset <= reachSpan_));
    // Straddling its end and longer: the kept one is more likely a misreading of the bytes before
    // this one's count and of its first characters (a reference's index read as a 4-byte count,
    // the tag and the count after it as characters).
    if (holder != strings.size() && !held && offset < reach_ && reacher != strings.size() &&
        reachSpan_ <= kLongestDisplaced) {
      dropReacher();
    }
    for (std::size_t at = k; at < group; ++at) {
      const FoundString& string = strings[at];
      if (!string.shape->paired && (held || at != holder)) continue;
      if (!string.shape->paired) reacher = kept;
      strings[kept++] = string;
    }
    if (paired && pairedEnd > reach_) {
      reach_ = pairedEnd;
      reachSpan_ = pairedEnd - offset;
      reachPaired_ = true;
      reacher = strings.size();
    } else if (!held && holder != strings.size() && longest > reach_) {
      reach_ = longest;
      reachSpan_ = longest - offset;
      reachPaired_ = false;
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
    if (settled - string.offset > kMostWaiting) break;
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
