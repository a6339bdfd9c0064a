#include "engine/layout_reader.h"

#include <cerrno>
#include <cstring>

namespace hexnote {
namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;

}  // namespace

bool LayoutReader::readLine() {
  line_.clear();
  if (!chunk_) chunk_ = std::make_unique<char[]>(kChunk);
  for (;;) {
    if (chunkAt_ == chunkSize_) {
      const std::int64_t got = text_.readAt(offset_, chunk_.get(), kChunk);
      if (got < 0) return false;
      if (got == 0) {
        ended_ = true;
        return true;
      }
      offset_ += static_cast<std::uint64_t>(got);
      chunkSize_ = static_cast<std::size_t>(got);
      chunkAt_ = 0;
    }
    const char* start = chunk_.get() + chunkAt_;
    const void* feed = std::memchr(start, '\n', chunkSize_ - chunkAt_);
    const std::size_t length =
        feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - start)
                        : chunkSize_ - chunkAt_;
    line_.append(start, length);
    chunkAt_ += length + (feed != nullptr ? 1 : 0);
    if (line_.size() > kLongestLayoutLine) return unfit();
    if (feed != nullptr) return true;
  }
}

bool LayoutReader::unfit() {
  errno = 0;  // no system error: the text is not what its start said
  return false;
}

bool LayoutReader::fill() {
  out_.clear();
  outAt_ = 0;
  if (failed_) return false;
  // Many lines at a time: what is read goes to a spool, a write each time. A failure comes after
  // what was read before it.
  while (out_.size() < kChunk) {
    if (decoder_.pending()) {
      decoder_.drain(out_, kChunk);
      continue;
    }
    if (ended_) return true;
    bool read = readLine();
    // A last line without a line feed counts; the end of the text after a line feed is no line.
    if (read &&
        ((!(ended_ && line_.empty()) && !decoder_.take(line_)) || (ended_ && !decoder_.finish()))) {
      read = unfit();
    }
    if (!read) {
      failed_ = true;
      return !out_.empty();
    }
  }
  return true;
}

std::int64_t LayoutReader::read(char* buffer, std::size_t size) {
  if (outAt_ == out_.size() && !fill()) return -1;
  const std::size_t n = std::min(size, out_.size() - outAt_);
  std::memcpy(buffer, out_.data() + outAt_, n);
  outAt_ += n;
  return static_cast<std::int64_t>(n);  // 0 only once everything has been read
}

}  // namespace hexnote
