// Decides between the readings of the same bytes by several shapes, so that each byte is part of
// one string at most: each shape is searched on its own, and a piece of a longer string (a
// character of it read as a count, the rest as the text) or the same string read by two shapes
// (an ASCII one as `u8:ascii` and `u8:utf8`) would otherwise be reported as well. Of strings that
// take the same bytes, the first of the shapes asked for stands; a string whose bytes all lie
// within another's, of another shape, gives way to it, and so does one that starts inside it and
// runs on past its end but is no longer than it (a piece counted by one of its characters). A
// longer one is more likely the next string, its start taken by a short misreading: the one it
// straddles gives way to it, unless that one is longer than kLongestDisplaced. Narrow and wide
// strings are never dropped, and any other string that shares a byte with one gives way to it:
// their marks are the listing's, which no other shape changes.
//
// So that the choice never depends on where the walk happens to hand over its strings, a string
// that may still give way to one not yet found waits, with all after it (see undecided()).
#ifndef HEXNOTE_CORE_FINDER_READING_CHOOSER_H_
#define HEXNOTE_CORE_FINDER_READING_CHOOSER_H_

#include <cstdint>
#include <vector>

#include "core/finder/string_finder.h"

namespace hexnote {

class ReadingChooser {
 public:
  // Drops from `strings` those that give way to another, in place. `strings` are those found next,
  // in the order of their offsets, by the order of the shapes asked for (`rank`, by shape id) where
  // two start at one byte; no string given later starts before the last of them.
  void choose(std::vector<FoundString>& strings, const std::vector<std::size_t>& rank);

  // Strings longer than this are never taken for a misreading of the start of a longer one: few
  // misreadings are long, and what waits for the choice stays small.
  static constexpr std::uint64_t kLongestDisplaced = 4096;

  // How far back from where the walk has settled strings wait at most: what waits stays in the
  // walk's window. Past it (strings of several shapes that overlap one another, one after
  // another, for that long; the benchmark's dump has them for 74 bytes at most) the choice may
  // depend on where the walk's blocks end.
  static constexpr std::uint64_t kMostWaiting = std::uint64_t{1} << 16;

  // Of `strings` (in the order of their offsets), where those start that cannot be chosen yet when
  // no string found later starts before `settled`: the first that overlaps one that runs on past
  // it, and all after it, up to kMostWaiting before `settled`; `strings.size()` when all can.
  static std::size_t undecided(const std::vector<FoundString>& strings, std::uint64_t settled);

 private:
  std::uint64_t reach_ = 0;      // the furthest end of the strings kept so far
  std::uint64_t reachSpan_ = 0;  // the bytes of the string that ends there, from its offset
  bool reachPaired_ = false;     // and whether it is a narrow or wide one
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_FINDER_READING_CHOOSER_H_
