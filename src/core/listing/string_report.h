// The report of the strings the walk accepts, one line each, for reading by people and by the
// usual line tools:
//
//   0x00000002<TAB>narrow<TAB>5<TAB>hello
//   0x00000009<TAB>wide<TAB>3<TAB>abc
//
// The offset of the string's first count byte among the dump's bytes (lower-case hexadecimal, at
// least eight digits), its shape's name, its count as stored, in decimal, and its characters as
// UTF-8, none of them a control character, so nothing needs escaping; then a line feed.
#ifndef HEXNOTE_CORE_LISTING_STRING_REPORT_H_
#define HEXNOTE_CORE_LISTING_STRING_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/finder/walk_loop.h"
#include "core/listing/block_buffer.h"

namespace hexnote {

// Reports the strings as the walk accepts them, on its thread: there are far fewer of them than
// bytes. Characters past the window are read ahead of it.
class StringReport : public WalkReceiver {
 public:
  // Lines for the strings of `shapes` with at least `minCount` characters go to `sink`, in blocks
  // of up to `blockSize`; offsets count from `firstOffset`, the offset of the dump's first byte.
  StringReport(BlockSink sink, std::size_t blockSize, std::uint32_t minCount,
               std::uint64_t firstOffset, std::vector<const StringShape*> shapes = pairedShapes())
      : out_(std::move(sink), blockSize),
        minCount_(minCount),
        firstOffset_(firstOffset),
        shapes_(std::move(shapes)) {}

  bool takesFound() const override { return true; }
  bool mayTake(const FoundString& string) const override;
  bool needsPairs() const override { return false; }
  std::vector<const StringShape*> shapes() const override { return shapes_; }
  bool take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>& found) override;
  bool finish() override { return out_.finish(); }

  // How many lines it has reported.
  std::uint64_t reported() const { return reported_; }

 private:
  // Whether the string has at least minCount_ characters.
  bool longEnough(const DumpWindow& window, const FoundString& string) const;
  bool putCharacters(const DumpWindow& window, const FoundString& string);

  BlockBuffer out_;
  std::uint32_t minCount_;
  std::uint64_t firstOffset_;
  std::vector<const StringShape*> shapes_;
  std::uint64_t reported_ = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_STRING_REPORT_H_
