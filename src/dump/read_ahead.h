// Reads the dump ahead of a DumpWindow (or a copy of some of its bytes) without holding it there: a
// stream forked from the window's end, going forward only and keeping just its current block. For
// the few questions that reach far beyond the window: whether a long string's characters are
// printable, and what they are.
#ifndef HEXNOTE_DUMP_READ_AHEAD_H_
#define HEXNOTE_DUMP_READ_AHEAD_H_

#include <cstdint>
#include <string>

#include "dump/digit_stream.h"
#include "dump/dump_window.h"

namespace hexnote {

class ReadAhead {
 public:
  static constexpr int kMissing =
      -1;  // a byte past the end of the dump, or one that failed to read

  explicit ReadAhead(const DumpWindow& window)
      : stream_(window.forkAhead(digits_)), first_(window.end()) {}

  // Reads on from the end of `stretch`. REQUIRES: stretch.resume
  explicit ReadAhead(const ByteStretch& stretch)
      : digits_(stretch.resumeOut), stream_(*stretch.resume), first_(stretch.end()) {}

  // The first byte this reader can still read.
  std::uint64_t position() const { return first_; }

  // The value of byte i, or kMissing. Forgets every byte before i. REQUIRES: i >= position()
  int value(std::uint64_t i);

  // The first of the bytes from, from + stride, ... that is missing or not printable (0x20 to
  // 0x7E), if it is below `limit`; otherwise the first of them at or past `limit`. Forgets every
  // byte before the one it returns. REQUIRES: from >= position()
  std::uint64_t firstNotPrintable(std::uint64_t from, std::uint64_t limit, std::uint64_t stride);

  // A read failed.
  bool failed() const { return failed_; }

 private:
  // Reads on until byte i is at hand; false when the dump ends before it, or a read fails.
  bool reach(std::uint64_t i);

  std::string digits_;  // first: forkAhead fills it before the stream is made
  DigitStream stream_;
  std::uint64_t first_;
  bool failed_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_READ_AHEAD_H_
