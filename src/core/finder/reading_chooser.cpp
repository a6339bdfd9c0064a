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
    for (std::size_t at = k; at < group; ++at) {
      const FoundString& string = strings[at];
      if (!string.shape->paired && (held || at != holder)) continue;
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

}  // namespace hexnote
