#include "engine/digit_stream.h"

#include <string_view>

namespace hexnote {

DigitStream::DigitStream(TextSource& source, std::size_t blockSize, FilterPath path)
    : source_(&source), blockSize_(blockSize), filter_(path) {}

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
  if (ended_) return true;
  if (!block_) block_ = std::make_unique<char[]>(blockSize_);
  const std::int64_t got = source_->readAt(offset_, block_.get(), blockSize_);
  if (got < 0) return false;
  if (got == 0) {
    filter_.endLine(out);
    ended_ = true;
    return true;
  }
  offset_ += static_cast<std::uint64_t>(got);
  filter_.feedText(std::string_view(block_.get(), static_cast<std::size_t>(got)), out);
  return true;
}

}  // namespace hexnote
