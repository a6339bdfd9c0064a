// The stretch of the dump that the walk and the listing are working on: the bytes from first() to
// end() (their pair texts as typed, values and marks), loaded block by block from a DumpSource at
// the end and dropped at the front once they are done with, so that memory stays bounded whatever
// the size of the dump. Positions are byte indexes in the whole dump.
#ifndef HEXNOTE_CORE_DUMP_DUMP_WINDOW_H_
#define HEXNOTE_CORE_DUMP_DUMP_WINDOW_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/dump/byte_stretch.h"
#include "core/dump/dump_source.h"
#include "core/dump/pair_value.h"
#include "core/finder/string_shape.h"

namespace hexnote {

// What the window keeps a bit of, for each byte, so that finders can look at 64 of them at once.
enum class ByteClass : unsigned {
  Printable,  // 0x20 to 0x7E
  Zero,       // 0
  Below2,     // 0 or 1
  Below4,     // 0 to 3
  Below8,     // 0 to 7
  Below32,    // 0 to 31
  Below64,    // 0 to 63
  Utf8,       // part of a character that UTF-8 strings may hold (see utf8CharLength), as the
              // bytes are read from the start of the dump
  Text,       // printable, or TAB, LF or CR (see isTextByte)
};
constexpr unsigned kByteClasses = 9;

// A set of byte classes.
using ByteClasses = unsigned;
constexpr ByteClasses classBit(ByteClass kind) { return 1u << static_cast<unsigned>(kind); }

class DumpWindow {
 public:
  // How far past the bytes loaded their bits may be read: the searches look at 256 positions at
  // once, from any loaded one.
  static constexpr std::uint64_t kPastEnd = 256;

  // `holds`: about how many bytes the window will need to hold at most, reserved at once so that
  // growing never copies it (pages it never reaches cost nothing). `pairs`: whether it keeps the
  // bytes' characters as typed, which only a listing needs. `classes`: which byte classes it keeps
  // bits of besides Printable and Zero, which it always keeps.
  DumpWindow(DumpSource& source, std::size_t holds, bool pairs = true, ByteClasses classes = 0);

  std::uint64_t first() const { return first_; }
  std::uint64_t end() const { return first_ + marks_.size(); }
  // end() is the end of the dump.
  bool ended() const { return source_.ended(); }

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
  std::uint8_t value(std::uint64_t i) const {
    return static_cast<std::uint8_t>(values_[static_cast<std::size_t>(local(i))]);
  }
  // The little-endian value of bytes i - 3 to i, bytes before the dump counting as 0.
  // REQUIRES: the bytes from i - 3 (or 0) to i are loaded
  std::uint32_t last4(std::uint64_t i) const {
    std::uint32_t bytes = 0;
    if (i >= 3) {
      std::memcpy(&bytes, values_.data() + local(i - 3), 4);
      return bytes;  // in the order of a little-endian machine
    }
    for (std::uint64_t k = 0; k <= i; ++k) bytes |= std::uint32_t{value(k)} << (8 * (k + 3 - i));
    return bytes;
  }
  ByteMark mark(std::uint64_t i) const { return marks_[static_cast<std::size_t>(local(i))]; }
  // Bytes [from, to) get `mark`. REQUIRES: first() <= from <= to <= end()
  void setMarks(std::uint64_t from, std::uint64_t to, ByteMark mark) {
    assert(first_ <= from && from <= to && to <= end());
    std::fill(marks_.begin() + static_cast<std::ptrdiff_t>(from - first_),
              marks_.begin() + static_cast<std::ptrdiff_t>(to - first_), mark);
  }

  // Bit b is set when byte i + b is of class `kind` and loaded (for Utf8: and known to be: see
  // classified()). REQUIRES: first() <= i <= end() + kPastEnd, and the window keeps the class
  std::uint64_t bits(ByteClass kind, std::uint64_t i) const {
    return bitsFrom(classes_[static_cast<unsigned>(kind)], i);
  }
  std::uint64_t printableBits(std::uint64_t i) const { return bits(ByteClass::Printable, i); }
  // Bit b is set when byte i + b is loaded and from `low` to `high`: for the few searches that
  // need a range of values no class keeps. REQUIRES: first() <= i
  std::uint64_t rangeBits(std::uint64_t i, std::uint8_t low, std::uint8_t high) const;
  std::uint64_t zeroBits(std::uint64_t i) const { return bits(ByteClass::Zero, i); }

  // How far the Utf8 class is known: a character's bytes are told once all of them are loaded.
  std::uint64_t classified() const { return utf8Next_; }

  // The first of the bytes from, from + stride, ... that is not printable, if it is below `limit`;
  // otherwise the first of them at or past `limit`. Not loaded counts as not printable.
  // REQUIRES: first() <= from, stride is 1 or 2
  std::uint64_t firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                  std::uint64_t stride) const;

  // Copies bytes [from, to) into `stretch`, with what it takes to read on from `to`.
  // REQUIRES: first() <= from <= to <= end(), and the window keeps the pairs
  void copyTo(ByteStretch& stretch, std::uint64_t from, std::uint64_t to) const;

  // Copies what the listing of bytes [from, to) needs: the three bytes before, which hold the count
  // of an annotation, and up to three after, where a narrow string's characters run on past the
  // last settled byte; longer strings' are read on from the copy's end.
  // REQUIRES: first() <= from <= to <= end()
  void copyForListing(ByteStretch& stretch, std::uint64_t from, std::uint64_t to) const {
    copyTo(stretch, std::max(from < 3 ? 0 : from - 3, first()), std::min(to + 3, end()));
  }

  // A reader that goes on from the end of what is loaded here, for reading further ahead without
  // holding it here. REQUIRES: !ended()
  std::unique_ptr<BytesAhead> readAhead() const { return source_.endPoint()->readOn(); }

  // Whether the dump has byte `index`, loaded or not. The source is asked only when neither what
  // is loaded nor what it said last can tell: the walk asks millions of times on some data.
  bool hasByte(std::uint64_t index) {
    if (index < end()) return true;
    if (!extent_.tells(index)) extent_ = source_.extentPast(index);
    return extent_.bytes > index;
  }

  // How much of the text the loaded bytes come from.
  std::uint64_t textRead() const { return source_.textRead(); }

 private:
  // The 64 bits of `bitmap` from byte i on.
  std::uint64_t bitsFrom(const std::vector<std::uint64_t>& bitmap, std::uint64_t i) const {
    assert(i >= first_ && i <= end() + kPastEnd);
    const std::uint64_t k = i - first_;
    const std::uint64_t shift = k % 64;
    const std::uint64_t* word = bitmap.data() + k / 64;
    // Without a branch, which the searches would mispredict: shifting by 64 is not defined.
    return word[0] >> shift | (word[1] << 1) << (63 - shift);
  }

  std::int64_t local(std::uint64_t i) const {
    assert(i >= first_ && i < end());
    return static_cast<std::int64_t>(i - first_);
  }

  // Classifies the bytes loaded from `from` (an index in the window) on.
  void classify(std::size_t from);
  void classifyUtf8();

  DumpSource& source_;
  bool pairs_;
  ByteClasses kept_;
  DumpExtent extent_;  // what the source said last of the dump's size
  // The case of the loaded bytes' pairs, and once it is Typed, the pairs, two characters each, as
  // typed; until then the values give them back, and the listing is spared moving them.
  PairCase letters_ = PairCase::Digits;
  std::string digits_;
  std::string values_;  // their values
  std::vector<ByteMark> marks_;
  // For each class kept, bit k % 64 of word k / 64 for byte first_ + k: whether it is of the class,
  // 0 past the end, with spare words at the end so that any 64 bits from up to kPastEnd bytes past
  // the last loaded byte can be read. first_ moves by whole words.
  std::vector<std::uint64_t> classes_[kByteClasses];
  std::uint64_t first_ = 0;
  std::uint64_t utf8Next_ = 0;  // where the next UTF-8 character to classify starts
  ByteMark aheadMark_ = ByteMark::Plain;
  std::uint64_t aheadLast_ = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_DUMP_WINDOW_H_
