// Gathers text in fixed buffers and hands it on a block at a time to a sink, two buffers in turn so
// that the sink may still be using one block while the next is being filled.
#ifndef HEXNOTE_CORE_LISTING_BLOCK_BUFFER_H_
#define HEXNOTE_CORE_LISTING_BLOCK_BUFFER_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace hexnote {

// Receives text in consecutive blocks; returns false to refuse it. A block stays valid and
// unchanged until the sink's next call returns. The last call has an empty block, and comes from
// finish() or, when the buffer is dropped unfinished, from its destructor.
using BlockSink = std::function<bool(std::string_view block)>;

class BlockBuffer {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  // Room for the largest single piece put without a capacity check.
  static constexpr std::size_t kSlack = 256;

  // `expected` is about how much text will come: a little of it needs no full-size blocks.
  BlockBuffer(BlockSink sink, std::size_t expected)
      : sink_(std::move(sink)),
        blockSize_(std::max<std::size_t>(std::min(expected, kBlockSize), 1)),
        buffers_{std::make_unique<char[]>(blockSize_ + kSlack),
                 std::make_unique<char[]>(blockSize_ + kSlack)},
        data_(buffers_[0].get()) {}
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;
  // Dropped unfinished, it still makes the sink's last call, so that no block of it is in use
  // once it is gone.
  ~BlockBuffer() {
    if (!finished_) sink_(std::string_view());
  }

  // REQUIRES: text.size() <= kSlack, and settle() called since kSlack characters were put
  void put(std::string_view text) {
    assert(text.size() <= kSlack);
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void put(char c) { data_[size_++] = c; }

  // For writing in place: where the next character goes, and how many may go there before
  // settle() must be called.
  char* cursor() { return data_ + size_; }
  std::size_t room() const { return blockSize_ + kSlack - size_; }
  // REQUIRES: count <= room()
  void advance(std::size_t count) {
    assert(count <= room());
    size_ += count;
  }

  // Hands the block on once it is full; false once the sink has refused one.
  bool settle() { return size_ < blockSize_ || flush(); }

  // Hands on what is left, then an empty block: the sink's last call.
  bool finish() {
    flush();
    finished_ = true;
    const bool last = sink_(std::string_view());
    return ok_ && last;
  }

 private:
  bool flush() {
    if (ok_ && size_ > 0) {
      ok_ = sink_(std::string_view(data_, size_));
      current_ ^= 1;
      data_ = buffers_[current_].get();
    }
    size_ = 0;
    return ok_;
  }

  BlockSink sink_;
  std::size_t blockSize_;
  std::unique_ptr<char[]> buffers_[2];
  int current_ = 0;
  char* data_;
  std::size_t size_ = 0;
  bool ok_ = true;
  bool finished_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_BLOCK_BUFFER_H_
