// A dump held whole in memory as a DumpSource, so that the core runs on its own: no thread, no
// file, no engine. Its blocks are as small as a test likes, to put block ends everywhere.
#ifndef HEXNOTE_TESTS_MEMORY_DUMP_H_
#define HEXNOTE_TESTS_MEMORY_DUMP_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/dump/char_classes.h"
#include "core/dump/digit_filter.h"
#include "core/dump/dump_source.h"
#include "core/dump/pair_value.h"

namespace hexnote::test {

// Filters a whole text into digits and byte values once, in the constructor, then gives them out
// block by block, with taken_ as the only state that moves. The bytes are shared, so an end point
// or a reader made from it keeps them alive by itself and can read on past taken_ without moving
// it.
class MemoryDump : public DumpSource {
 public:
  // The dump of `text`, given `blockBytes` bytes at a time (at least 1).
  MemoryDump(std::string_view text, std::size_t blockBytes)
      : bytes_(std::make_shared<Bytes>()), blockBytes_(std::max<std::size_t>(blockBytes, 1)) {
    DigitFilter filter;
    filter.feedText(text, bytes_->digits);
    filter.endLine(bytes_->digits);
    // Two digits make one value, so five digits would give two values.
    bytes_->values.resize(bytes_->digits.size() / 2);
    pairValues(bytes_->digits.data(), bytes_->values.size(), bytes_->values.data());
    textSize_ = text.size();
  }

  bool next(std::string* digits, std::string& values, PairCase& letters) override {
    const std::size_t count = std::min(blockBytes_, bytes_->values.size() - taken_);
    std::string scratch(count, '\0');
    // The values are already held. The pairs are read again into scratch only to learn this
    // block's letter case, which is joined to the case passed in.
    letters =
        joined(letters, pairValues(bytes_->digits.data() + 2 * taken_, count, scratch.data()));
    // Digit offsets are twice the byte offsets: with 3 bytes taken and a count of 2, digits 6 to 9
    // are appended.
    if (digits != nullptr && letters == PairCase::Typed) {
      digits->append(bytes_->digits, 2 * taken_, 2 * count);
    }
    values.append(bytes_->values, taken_, count);
    taken_ += count;
    // True even when nothing was left to append, so the end shows only in ended().
    return true;
  }
  bool ended() const override { return taken_ == bytes_->values.size(); }
  std::uint64_t textRead() const override { return ended() ? textSize_ : 0; }
  std::shared_ptr<const ReadOnPoint> endPoint() const override {
    return ended() ? nullptr : std::make_shared<Point>(bytes_, taken_);
  }
  DumpExtent extentPast(std::uint64_t) override { return {bytes_->values.size(), true}; }

 private:
  struct Bytes {
    std::string digits;
    std::string values;
  };

  class Ahead : public BytesAhead {
   public:
    Ahead(std::shared_ptr<const Bytes> bytes, std::uint64_t first)
        : bytes_(std::move(bytes)), first_(first) {}
    std::uint64_t position() const override { return first_; }
    int value(std::uint64_t i) override {
      first_ = i;
      // The cast keeps a byte such as 0xFF at 255 instead of a negative number where char is
      // signed.
      return i < bytes_->values.size() ? static_cast<std::uint8_t>(bytes_->values[i]) : kMissing;
    }
    std::uint64_t firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                    std::uint64_t stride) override {
      std::uint64_t i = from;
      for (; i < limit; i += stride) {
        const int v = value(i);
        if (v == kMissing || !isPrintable(static_cast<std::uint8_t>(v))) break;
      }
      // When the limit ends the loop, value() has left first_ one stride behind. The result may
      // pass the limit: from 0 to 5 by 2 gives 6.
      first_ = i;
      return i;
    }

   private:
    std::shared_ptr<const Bytes> bytes_;
    std::uint64_t first_;
  };

  class Point : public ReadOnPoint {
   public:
    Point(std::shared_ptr<const Bytes> bytes, std::uint64_t first)
        : bytes_(std::move(bytes)), first_(first) {}
    std::unique_ptr<BytesAhead> readOn() const override {
      return std::make_unique<Ahead>(bytes_, first_);
    }

   private:
    std::shared_ptr<const Bytes> bytes_;
    std::uint64_t first_;
  };

  std::shared_ptr<Bytes> bytes_;
  std::size_t blockBytes_;
  std::size_t taken_ = 0;
  std::uint64_t textSize_ = 0;
};

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_MEMORY_DUMP_H_
