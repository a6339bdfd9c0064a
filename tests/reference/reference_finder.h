// The walk over a whole dump held in memory, as the tool did it before it streamed: the measure
// that the streaming walk is held to. Finds the length-prefixed strings in a dump and marks their
// bytes, count included:
//  - narrow: a 2-byte little-endian count n, then n bytes, one character each;
//  - wide: a 4-byte little-endian count n, then n UTF-16LE units, each character taken from the
//    unit's low byte (the high bytes are not examined).
// A string is accepted only when its count is not 0, it fits in the dump and every character is
// printable (0x20 to 0x7E).
#ifndef HEXNOTE_TESTS_REFERENCE_REFERENCE_FINDER_H_
#define HEXNOTE_TESTS_REFERENCE_REFERENCE_FINDER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reference/reference_dump.h"

namespace hexnote::reference {

// A string the walk accepted: where its count starts, its kind and its count.
struct Accepted {
  std::uint64_t offset = 0;
  bool wide = false;
  std::uint32_t count = 0;
};

// One forward walk over the bytes, a candidate at the last byte of each possible count. At a
// position whose 4-byte count is below the number of bytes from it to the end, only a wide string
// is tried; elsewhere a narrow one. After a narrow string the walk resumes at the byte after it,
// after a wide string one byte further. A later string's marks overwrite an earlier one's. Runs in
// time linear in the size of the dump, whatever the data.
void findStrings(HexDump& dump);

// The same walk, which also tells every string it accepts, in the order it accepts them.
std::vector<Accepted> acceptedStrings(HexDump& dump);

// What `hexnote --strings=MIN` prints for the accepted strings of `dump`.
std::string stringReport(const HexDump& dump, const std::vector<Accepted>& accepted,
                         std::uint32_t minCount);

// The same walk in steps, so that the bytes whose marks are settled can be used while the rest of
// the dump is still being searched. Walking to the end in any steps marks exactly what findStrings
// marks.
class StringFinder {
 public:
  // `accepted`, when given, receives every string the walk accepts.
  explicit StringFinder(HexDump& dump, std::vector<Accepted>* accepted = nullptr);
  StringFinder(const StringFinder&) = delete;
  StringFinder& operator=(const StringFinder&) = delete;
  ~StringFinder();

  // Walks on until the cursor reaches `limit` or the end of the dump. Returns how many leading
  // bytes have settled marks, which no later step changes: all of them once the walk has ended.
  std::size_t walkTo(std::size_t limit);

 private:
  struct Walk;
  std::unique_ptr<Walk> walk_;
};

// The values of bytes start, start+2, ..., at most n of them, stopping at the end of the dump.
std::string extractWide(const HexDump& dump, std::int64_t start, std::uint32_t n);

// The values of bytes start to start+n-1, stopping at the end of the dump.
std::string extractNarrow(const HexDump& dump, std::int64_t start, std::uint16_t n);

}  // namespace hexnote::reference

#endif  // HEXNOTE_TESTS_REFERENCE_REFERENCE_FINDER_H_
