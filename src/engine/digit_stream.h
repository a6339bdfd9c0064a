// A dump's digits as they come out of its text, block by block: the text is read in fixed blocks
// through a TextSource and filtered as it arrives, so memory does not grow with the file.
#ifndef HEXNOTE_ENGINE_DIGIT_STREAM_H_
#define HEXNOTE_ENGINE_DIGIT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/dump/digit_filter.h"
#include "platform/read_buffer.h"
#include "platform/text_source.h"

namespace hexnote {

class DigitStream {
 public:
  static constexpr std::size_t kDefaultBlock = std::size_t{256} << 10;

  explicit DigitStream(TextSource& source, std::size_t blockSize = kDefaultBlock,
                       FilterPath path = FilterPath::Fastest);
  // A copy reads on from the same point on its own; the text buffer is not shared.
  DigitStream(const DigitStream& other);
  DigitStream& operator=(const DigitStream& other);
  DigitStream(DigitStream&&) = default;
  DigitStream& operator=(DigitStream&&) = default;

  // Reads the next block of text and appends its digits to `out`; at the end of the text, ends the
  // last line. Returns false when the read failed.
  bool read(std::string& out);
  // The same into a buffer the caller keeps, which need not be cleared: the digits go to out[end]
  // on, and `end` moves past them. REQUIRES: room for end + blockSize() + 8 characters
  bool read(char* out, std::size_t& end);
  // How many characters of text each read takes at most.
  std::size_t blockSize() const { return blockSize_; }

  // The whole text has been read: every character in `out` is settled.
  bool ended() const { return ended_; }

  // How many leading characters of `out` are final (an even number).
  std::size_t settled(const std::string& out) const { return settled(out.size()); }
  std::size_t settled(std::size_t end) const { return ended_ ? end : filter_.settled(end); }

  // The caller has removed the first `count` characters of `out`.
  // REQUIRES: count is even and count <= settled(out)
  void forget(std::size_t count) { filter_.forget(count); }

  // Reads on from where it is through `source`, another source of the same text.
  void readFrom(TextSource& source) { source_ = &source; }

  // How much of the text has been read.
  std::uint64_t offset() const { return offset_; }

  // The system's error number behind the first failed read of the text, 0 when none said why.
  int error() const { return source_->error(); }

 private:
  TextSource* source_;
  std::size_t blockSize_;
  ReadBuffer block_;  // allocated on the first read
  std::uint64_t offset_ = 0;
  DigitFilter filter_;
  bool ended_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_DIGIT_STREAM_H_
