// What the walk and the listing ask of whatever reads a dump: the window's next block of bytes, and
// the two questions that reach past any window (how many bytes the dump has; the bytes of a string
// longer than the window). The engine answers them from the file, with threads of its own; a test
// or a single-threaded build may answer them from memory. Positions are byte indexes in the whole
// dump.
#ifndef HEXNOTE_CORE_DUMP_DUMP_SOURCE_H_
#define HEXNOTE_CORE_DUMP_DUMP_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/dump/pair_value.h"

namespace hexnote {

// Reads a dump on from some byte, forward only, keeping little of it: for the few questions that
// reach far beyond the window. A read that fails is the source's to report; here it gives kMissing,
// as the end of the dump does.
class BytesAhead {
 public:
  static constexpr int kMissing =
      -1;  // a byte past the end of the dump, or one that failed to read

  virtual ~BytesAhead() = default;

  // The first byte it can still read.
  virtual std::uint64_t position() const = 0;

  // The value of byte i, or kMissing. Forgets every byte before i. REQUIRES: i >= position()
  virtual int value(std::uint64_t i) = 0;

  // The values of bytes from, from + stride, ..., at most `count` of them, into `out`, up to the
  // first that is missing: how many. Forgets every byte before the last it gives.
  // REQUIRES: from >= position()
  virtual std::size_t values(std::uint64_t from, std::uint64_t stride, std::size_t count,
                             char* out) {
    std::size_t k = 0;
    for (; k < count; ++k) {
      const int byte = value(from + k * stride);
      if (byte == kMissing) break;
      out[k] = static_cast<char>(byte);
    }
    return k;
  }

  // The first of the bytes from, from + stride, ... that is missing or not printable (0x20 to
  // 0x7E), if it is below `limit`; otherwise the first of them at or past `limit`. Forgets every
  // byte before the one it returns. REQUIRES: from >= position()
  virtual std::uint64_t firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                          std::uint64_t stride) = 0;
};

// A point in the dump to read on from, kept with a copy of the bytes before it so that whoever
// holds the copy (another thread, later) can read past it.
class ReadOnPoint {
 public:
  virtual ~ReadOnPoint() = default;
  virtual std::unique_ptr<BytesAhead> readOn() const = 0;
};

// How many bytes a dump has, as far as its source knows.
struct DumpExtent {
  std::uint64_t bytes = 0;  // the dump has at least these
  bool final = false;       // and no more
  // And no more than these, where that is known before they are all counted.
  std::uint64_t atMost = ~std::uint64_t{0};

  // Whether it tells if the dump has byte `index`.
  bool tells(std::uint64_t index) const { return bytes > index || final || atMost <= index; }
};

class DumpSource {
 public:
  virtual ~DumpSource() = default;

  // Appends the next block of bytes: one value each to `values`; and joins the case of their pairs
  // to `letters`, the case of the pairs of the bytes taken before. Once that is Typed, and unless
  // `digits` is null, it appends their two characters each, as typed, to `digits`; before, the
  // values and `letters` give them back. False when the read failed. After the last block,
  // appends nothing.
  virtual bool next(std::string* digits, std::string& values, PairCase& letters) = 0;

  // The last block has been taken: the bytes taken are the whole dump's.
  virtual bool ended() const = 0;

  // How much of the text the bytes taken so far come from, for telling how far a run is.
  virtual std::uint64_t textRead() const = 0;

  // A point at the end of the bytes taken so far; null once they are the whole dump.
  virtual std::shared_ptr<const ReadOnPoint> endPoint() const = 0;

  // Waits until the dump is known to have more than `index` bytes, or no more than `index`, or all
  // of them are known.
  virtual DumpExtent extentPast(std::uint64_t index) = 0;

  // Whether everything it told so far holds: false once a read of its, here or ahead, failed.
  virtual bool sound() const { return true; }

  // The walk is done: stops whatever reads ahead, and tells whether everything it told held.
  virtual bool finish() { return sound(); }
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_DUMP_SOURCE_H_
