#include "engine/raw_bytes.h"

#include <algorithm>

#include "core/dump/char_classes.h"
#include "core/dump/pair_value.h"
#include "platform/read_buffer.h"

namespace hexnote {
namespace {

// Reads the bytes on from a point, a block at a time, keeping only the current block.
class RawAhead final : public BytesAhead {
 public:
  RawAhead(TextSource& bytes, std::uint64_t first, RunStatus& status)
      : bytes_(bytes), first_(first), status_(status) {}

  std::uint64_t position() const override { return first_; }

  int value(std::uint64_t i) override {
    if (!reach(i)) return kMissing;
    return static_cast<std::uint8_t>(block_.data()[i - first_]);
  }

  std::uint64_t firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                  std::uint64_t stride) override {
    std::uint64_t i = from;
    for (; i < limit; i += stride) {
      const int byte = value(i);
      if (byte == kMissing || !isPrintable(static_cast<std::uint8_t>(byte))) return i;
    }
    return i;
  }

 private:
  // Reads on until byte i is at hand; false when the bytes end before it, or a read fails.
  bool reach(std::uint64_t i) {
    if (i >= first_ && i < first_ + held_) return true;
    if (failed_) return false;
    constexpr std::size_t kBlock = std::size_t{64} << 10;
    if (!block_) block_ = ReadBuffer(kBlock);
    const std::int64_t got = bytes_.readAt(i, block_.data(), kBlock);
    if (got < 0) {
      failed_ = true;
      status_.fail(Outcome::ReadError, bytes_.error());
      held_ = 0;
      return false;
    }
    held_ = static_cast<std::size_t>(got);
    first_ = i;
    return got > 0;
  }

  TextSource& bytes_;
  std::uint64_t first_;
  RunStatus& status_;
  ReadBuffer block_;
  std::size_t held_ = 0;  // bytes of block_ read, from first_ on
  bool failed_ = false;
};

class RawPoint final : public ReadOnPoint {
 public:
  RawPoint(TextSource& bytes, std::uint64_t first, RunStatus& status)
      : bytes_(bytes), first_(first), status_(status) {}
  std::unique_ptr<BytesAhead> readOn() const override {
    return std::make_unique<RawAhead>(bytes_, first_, status_);
  }

 private:
  TextSource& bytes_;
  std::uint64_t first_;
  RunStatus& status_;
};

}  // namespace

RawBytes::RawBytes(const TextReaders& bytes, std::optional<std::uint64_t> size,
                   std::size_t blockSize, RunStatus& status, ProgressReport progress)
    : bytes_(bytes),
      size_(size),
      blockSize_(blockSize),
      status_(status),
      progress_(std::move(progress)) {}

bool RawBytes::next(std::string* digits, std::string& values, PairCase& letters) {
  if (ended_) return true;
  const std::size_t at = values.size();
  values.resize(at + blockSize_);
  const std::int64_t got = bytes_.blocks->readAt(offset_, values.data() + at, blockSize_);
  values.resize(at + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  if (got < 0) {
    status_.fail(Outcome::ReadError, bytes_.blocks->error());
    return false;
  }
  ended_ = got == 0;
  offset_ += static_cast<std::uint64_t>(got);
  // The pairs of raw bytes are written in lower case.
  letters = joined(letters, PairCase::Lower);
  if (digits != nullptr && letters == PairCase::Typed) {
    const std::size_t from = digits->size();
    digits->resize(from + 2 * static_cast<std::size_t>(got));
    writePairs(values.data() + at, static_cast<std::size_t>(got), PairCase::Lower,
               digits->data() + from);
  }
  if (progress_) progress_(offset_, size_.value_or(0));
  return true;
}

std::shared_ptr<const ReadOnPoint> RawBytes::endPoint() const {
  if (ended_) return nullptr;
  return std::make_shared<RawPoint>(*bytes_.ahead, offset_, status_);
}

DumpExtent RawBytes::extentPast(std::uint64_t index) {
  if (size_) return {*size_, true};
  // Standard input, whose size shows only at its end: whether byte `index` is there, and if not,
  // where the bytes end, between the bytes taken and it.
  char byte = 0;
  const auto has = [&](std::uint64_t i) {
    const std::int64_t got = bytes_.size->readAt(i, &byte, 1);
    if (got < 0) status_.fail(Outcome::ReadError, bytes_.size->error());
    return got > 0;
  };
  if (has(index)) return {index + 1, false};
  std::uint64_t present = offset_;  // every byte before it is there
  std::uint64_t absent = index;
  while (absent - present > 0) {
    const std::uint64_t middle = present + (absent - present) / 2;
    if (has(middle)) {
      present = middle + 1;
    } else {
      absent = middle;
    }
  }
  size_ = present;
  return {present, true};
}

}  // namespace hexnote
