#include "listing/listing_writer.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "listing/atomic_file.h"

namespace hexnote {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// Room for the largest single piece put without a capacity check: a byte, two line ends and the
// head of an annotation.
constexpr std::size_t kSlack = 256;

// Gathers the listing in fixed buffers and hands them on a block at a time, two buffers in turn so
// that the sink may still be using one block while the next is being filled.
class BlockBuffer {
 public:
  // `expected` is about how large the listing will be: a small one needs no full-size blocks.
  BlockBuffer(const ListingSink& sink, std::size_t expected)
      : sink_(sink),
        blockSize_(std::min(expected, kBlockSize)),
        buffers_{std::unique_ptr<char[]>(new char[blockSize_ + kSlack]),
                 std::unique_ptr<char[]>(new char[blockSize_ + kSlack])},
        data_(buffers_[0].get()) {}

  // REQUIRES: text.size() <= kSlack
  void put(std::string_view text) {
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void put(char c) { data_[size_++] = c; }

  // Hands the block on once it is full; false once the sink has refused one.
  bool settle() { return size_ < blockSize_ || flush(); }

  // Hands on what is left, then an empty block: the sink's last call, after which no block of
  // this buffer is used any more.
  bool finish() { return flush() && (ok_ = sink_(std::string_view())); }

  bool flush() {
    if (ok_ && size_ > 0) {
      ok_ = sink_(std::string_view(data_, size_));
      current_ ^= 1;
      data_ = buffers_[current_].get();
    }
    size_ = 0;
    return ok_;
  }

 private:
  const ListingSink& sink_;
  std::size_t blockSize_;
  std::unique_ptr<char[]> buffers_[2];
  int current_ = 0;
  char* data_;
  std::size_t size_ = 0;
  bool ok_ = true;
};

// Writes blocks to the file on a second thread while the next block is rendered. A block is written
// before the sink's next call returns, which is as long as BlockBuffer leaves it untouched.
class BackgroundWriter {
 public:
  explicit BackgroundWriter(AtomicFile& file) : file_(file), thread_([this] { run(); }) {}
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter() { finish(); }

  // Waits for the previous block, then starts writing this one; false once a write has failed.
  bool write(std::string_view block) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return pending_.data() == nullptr; });
    if (!ok_ || block.empty()) return ok_;
    pending_ = block;
    changed_.notify_all();
    return true;
  }

  // Waits for the last block and ends the thread; false when any write failed.
  bool finish() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return pending_.data() == nullptr; });
      done_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    return ok_;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return pending_.data() != nullptr || done_; });
      if (pending_.data() == nullptr) return;
      const std::string_view block = pending_;
      lock.unlock();
      const bool written = file_.write(block.data(), block.size());
      lock.lock();
      ok_ = ok_ && written;
      pending_ = {};
      changed_.notify_all();
    }
  }

  AtomicFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string_view pending_;  // the block being written; empty when there is none
  bool done_ = false;
  bool ok_ = true;
  std::thread thread_;  // last: starts once everything it uses is ready
};

void putByte(BlockBuffer& out, std::string_view pair) {
  if (pair == "0x") {
    // Written as "0x0x" it would read back as two prefixes and lose the byte; the blank keeps the
    // x from being taken for one.
    out.put("0x0 x, ");
    return;
  }
  char text[6] = {'0', 'x', pair[0], pair[1], ',', ' '};
  out.put(std::string_view(text, sizeof text));
}

// " # String[count]: \"chars\"" and a line end; the characters are the values of bytes first,
// first+step, ..., at most `count` of them, stopping at the end of the dump.
bool putAnnotation(BlockBuffer& out, const HexDump& dump, std::uint32_t count, std::size_t first,
                   std::size_t step) {
  out.put(" # String[");
  out.put(std::to_string(count));
  out.put("]: \"");
  const std::size_t end = dump.byteCount();
  std::size_t at = first;
  for (std::uint32_t k = 0; k < count && at < end; ++k, at += step) {
    out.put(static_cast<char>(dump.byteValue(static_cast<std::int64_t>(at))));
    if (!out.settle()) return false;
  }
  out.put('"');
  out.put(kLineEnd);
  return true;
}

// Long runs break after these positions within the run, and past 89 not at all.
bool endsLine(std::size_t position) {
  return position >= 12 && position <= 89 && (position - 1) % 11 == 0;
}

}  // namespace

bool renderListing(const HexDump& dump, const ListingSink& sink, MarkProgress* progress) {
  const std::size_t count = dump.byteCount();
  BlockBuffer out(sink, 8 * count);
  std::size_t settled = progress == nullptr ? count : 0;  // bytes whose marks may be read
  std::size_t position = 0;                               // of byte i within its run
  for (std::size_t i = 0; i < count; ++i) {
    if (i == settled) settled = progress->waitFor(i + 1);
    const ByteMark mark = dump.marks[i];
    const auto at = static_cast<std::int64_t>(i);
    if (i > 0 && mark != dump.marks[i - 1]) {
      out.put(kLineEnd);
      out.put(kLineEnd);
      position = 0;
    } else if (i > 0) {
      ++position;
    }
    putByte(out, dump.pairText(at));
    if (mark == ByteMark::WideString && position == 3) {
      if (!putAnnotation(out, dump, dump.readU32(at - 3), i + 1, 2)) return false;
    } else if (mark == ByteMark::NarrowString && position == 1) {
      if (!putAnnotation(out, dump, dump.readU16(at - 1), i + 1, 1)) return false;
    } else if (endsLine(position)) {
      out.put(kLineEnd);
    }
    if (!out.settle()) return false;
  }
  return out.finish();
}

std::string listingText(const HexDump& dump) {
  std::string text;
  renderListing(dump, [&text](std::string_view block) {
    text.append(block);
    return true;
  });
  return text;
}

bool writeListing(const HexDump& dump, const std::string& path, MarkProgress* progress) {
  AtomicFile file;
  if (!file.open(path)) return false;
  BackgroundWriter writer(file);
  const bool rendered = renderListing(
      dump, [&writer](std::string_view block) { return writer.write(block); }, progress);
  return writer.finish() && rendered && file.commit();
}

}  // namespace hexnote
