/*
 * Reads a text block by block and passes each through one filter whose state carries over, so a
 * line may be split between blocks.
 */
#include "engine/digit_stream.h"

#include <string_view>

namespace hexnote {

DigitStream::DigitStream(TextSource& source, std::size_t blockSize, FilterPath path)
    : source_(&source), blockSize_(blockSize), filter_(path) {}

// block_ is left out: it holds nothing needed between reads, and the copy allocates its own.
DigitStream::DigitStream(const DigitStream& other)
    : source_(other.source_),
      blockSize_(other.blockSize_),
      offset_(other.offset_),
      filter_(other.filter_),
      ended_(other.ended_) {}

DigitStream& DigitStream::operator=(const DigitStream& other) {
  source_ = other.source_;
  blockSize_ = other.blockSize_;
  offset_ = other.offset_;
  filter_ = other.filter_;
  ended_ = other.ended_;
  return *this;
}

bool DigitStream::read(std::string& out) {
  std::size_t end = out.size();
  out.resize(end + blockSize_ + 8);
  const bool read = this->read(out.data(), end);
  // A failed read leaves `end` alone, so `out` gets back its old size.
  out.resize(end);
  return read;
}

bool DigitStream::read(char* out, std::size_t& end) {
  if (ended_) return true;
  if (!block_) block_ = ReadBuffer(blockSize_);
  const std::int64_t got = source_->readAt(offset_, block_.data(), blockSize_);
  // offset_ has not moved, so another call tries the same text again.
  if (got < 0) return false;
  if (got == 0) {
    end = filter_.endLine(end);
    ended_ = true;
    return true;
  }
  offset_ += static_cast<std::uint64_t>(got);
  end = filter_.feedText(std::string_view(block_.data(), static_cast<std::size_t>(got)), out, end);
  return true;
}

}  // namespace hexnote
