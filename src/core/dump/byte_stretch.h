// A copy of consecutive loaded bytes of a dump: their pair texts, values and marks, made so that
// another thread can render them while the window moves on, with what it takes to read on from
// their end for a string that runs on past them.
#ifndef HEXNOTE_CORE_DUMP_BYTE_STRETCH_H_
#define HEXNOTE_CORE_DUMP_BYTE_STRETCH_H_

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dump/dump_source.h"
#include "core/dump/pair_value.h"
#include "core/finder/string_shape.h"

namespace hexnote {

struct ByteStretch {
  std::uint64_t first = 0;  // the index of the first byte in the dump
  // How the bytes' pairs are had: as typed, in `digits`, when Typed; otherwise from their values,
  // in that case, and `digits` is empty.
  PairCase letters = PairCase::Typed;
  std::string digits;  // two per byte, as typed
  std::string values;  // one per byte
  std::vector<ByteMark> marks;
  bool ended = false;                         // the stretch reaches the end of the dump
  std::shared_ptr<const ReadOnPoint> resume;  // or, when it ends the bytes at hand, their end

  std::uint64_t end() const { return first + marks.size(); }

  // REQUIRES: first <= i < end()
  std::uint8_t value(std::uint64_t i) const {
    assert(i >= first && i < end());
    return static_cast<std::uint8_t>(values[static_cast<std::size_t>(i - first)]);
  }
  // REQUIRES: letters is Typed
  const char* pairData(std::uint64_t i) const {
    assert(i >= first && i < end() && letters == PairCase::Typed);
    return digits.data() + 2 * static_cast<std::size_t>(i - first);
  }
  const ByteMark* markData(std::uint64_t i) const {
    assert(i >= first && i < end());
    return marks.data() + static_cast<std::size_t>(i - first);
  }
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_BYTE_STRETCH_H_
