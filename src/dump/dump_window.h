// The stretch of the dump that the walk and the listing are working on: a HexDump holding the bytes
// from first() to end(), loaded block by block from a DigitStream at the end and dropped at the
// front once they are done with, so that memory stays bounded whatever the size of the dump.
// Positions are byte indexes in the whole dump.
#ifndef HEXNOTE_DUMP_DUMP_WINDOW_H_
#define HEXNOTE_DUMP_DUMP_WINDOW_H_

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "dump/digit_stream.h"
#include "dump/hex_dump.h"

namespace hexnote {

class DumpWindow {
 public:
  explicit DumpWindow(DigitStream stream) : stream_(std::move(stream)) {}

  std::uint64_t first() const { return first_; }
  std::uint64_t end() const { return first_ + dump_.marks.size(); }
  // end() is the end of the dump.
  bool ended() const { return stream_.ended(); }

  // Loads the next block of text. Returns false when the read failed.
  bool load();

  // The bytes before `index` are no longer needed. REQUIRES: index <= end()
  void dropBefore(std::uint64_t index);

  // Loaded bytes up to and including `last` get `mark` as they come.
  void markAhead(ByteMark mark, std::uint64_t last) {
    aheadMark_ = mark;
    aheadLast_ = last;
  }

  // REQUIRES: first() <= i < end()
  std::uint8_t value(std::uint64_t i) const { return dump_.byteValue(local(i)); }
  std::string_view pairText(std::uint64_t i) const { return dump_.pairText(local(i)); }
  // REQUIRES: the bytes from i on that are read are loaded
  std::uint16_t readU16(std::uint64_t i) const { return dump_.readU16(local(i)); }
  std::uint32_t readU32(std::uint64_t i) const { return dump_.readU32(local(i)); }
  ByteMark mark(std::uint64_t i) const { return dump_.marks[static_cast<std::size_t>(local(i))]; }
  void setMark(std::uint64_t i, ByteMark mark) {
    dump_.marks[static_cast<std::size_t>(local(i))] = mark;
  }

  // A stream that goes on from the end of what is loaded here, for reading further ahead without
  // holding it here. Its output must start with `out`, which this sets.
  DigitStream forkAhead(std::string& out) const { return stream_.fork(dump_.digits, out); }

  // How much of the text has been read.
  std::uint64_t textRead() const { return stream_.offset(); }

 private:
  std::int64_t local(std::uint64_t i) const {
    assert(i >= first_ && i < end());
    return static_cast<std::int64_t>(i - first_);
  }

  DigitStream stream_;
  // The loaded bytes; `digits` may end with a character or two whose byte is not settled yet, and
  // `marks` has one entry per settled byte.
  HexDump dump_;
  std::uint64_t first_ = 0;
  ByteMark aheadMark_ = ByteMark::Plain;
  std::uint64_t aheadLast_ = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_DUMP_WINDOW_H_
