// Finds the strings of the two paired shapes in a dump and marks their bytes, count included:
//  - narrow: a 2-byte little-endian count n, then n bytes, one character each;
//  - wide: a 4-byte little-endian count n, then n UTF-16LE units, each character taken from the
//    unit's low byte (the high bytes are not examined).
// A string is accepted only when its count is not 0, it fits in the dump and every character is
// printable (0x20 to 0x7E).
//
// One forward walk over the bytes, a candidate at the last byte of each possible count. At a
// position whose 4-byte count is below the number of bytes from it to the end, only a wide string
// is tried; elsewhere a narrow one. After a narrow string the walk resumes at the byte after it,
// after a wide string one byte further. A later string's marks overwrite an earlier one's.
#ifndef HEXNOTE_CORE_FINDER_STRING_FINDER_H_
#define HEXNOTE_CORE_FINDER_STRING_FINDER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/dump/dump_window.h"
#include "core/finder/string_shape.h"

namespace hexnote {

// A string a finder accepted: where its count starts among the dump's bytes, its shape, its count
// as stored, and where its characters are.
struct FoundString {
  std::uint64_t offset = 0;
  const StringShape* shape = nullptr;
  std::uint32_t count = 0;
  std::uint64_t first = 0;   // the first byte of its characters
  std::uint64_t length = 0;  // how many bytes they take (a wide string that ends the dump may lack
                             // its last unit's high byte)

  // The byte index of the first byte of unit k.
  std::uint64_t unitAt(std::uint64_t k) const { return first + shape->unitWidth() * k; }
};

// The walk over a dump that streams through a DumpWindow. It needs the window to hold a stretch
// ahead of the cursor; a wide candidate longer than that is checked by reading ahead
// of the window on the side, and where only the dump's size can tell whether a position may hold a
// wide string, the window's source is asked. Runs in time linear in the size of the dump, whatever
// the data.
class StringFinder {
 public:
  // How far ahead of the cursor the walk may need the window to hold bytes, unless told otherwise.
  // A candidate that reaches further is checked by reading ahead on the side.
  static constexpr std::uint64_t kDefaultReach = std::uint64_t{1} << 20;

  // REQUIRES: reach >= 2^16, so that a narrow string is always decided from the window.
  explicit StringFinder(DumpWindow& window, std::uint64_t reach = kDefaultReach);
  StringFinder(const StringFinder&) = delete;
  StringFinder& operator=(const StringFinder&) = delete;
  ~StringFinder();

  // Keeps, from now on, every string the walk accepts, in the order it accepts them: each one,
  // even the second of two back to back (one run of marks) and one whose last bytes a later string
  // takes over. For the caller to take with takeFound(), which it must do as it goes.
  void keepFound();
  // The strings accepted since the last call, into `into` (what it held is dropped, its room kept
  // for the next). Each was found at a position the walk has passed, so its count lies in the
  // window until the bytes the walk has settled are dropped.
  void takeFound(std::vector<FoundString>& into);

  // Walks on as far as the loaded bytes allow. Returns how many leading bytes of the dump have
  // settled marks, which no later step changes: all of them once done().
  std::uint64_t walk();

  // The walk has passed the end of the dump.
  bool done() const;

 private:
  struct Walk;
  std::unique_ptr<Walk> walk_;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_FINDER_STRING_FINDER_H_
