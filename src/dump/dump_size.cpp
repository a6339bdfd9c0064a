/*
 * Counts the dump's bytes in one pass, publishing the total under the mutex after each read so
 * that a waiting question can be answered before the pass ends. End of text, a failed read, lack
 * of memory or a stop ends every wait.
 */
#include "dump/dump_size.h"

#include <memory>
#include <new>
#include <string_view>

#include "dump/line_filter.h"

namespace hexnote {

void DumpSize::count(TextSource& source) {
  try {
    countAll(source);
  } catch (const std::bad_alloc&) {
    const std::lock_guard<std::mutex> lock(mutex_);
    failed_ = ended_ = true;
    changed_.notify_all();
  }
}

void DumpSize::countAll(TextSource& source) {
  // Larger blocks than the reader's: this pass runs ahead on its own, and fewer reads cost less.
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const auto block = std::make_unique<char[]>(kBlock);
  DigitCounter counter;
  std::uint64_t offset = 0;
  for (;;) {
    const std::int64_t got = source.readAt(offset, block.get(), kBlock);
    if (got > 0) {
      counter.feedText(std::string_view(block.get(), static_cast<std::size_t>(got)));
      offset += static_cast<std::uint64_t>(got);
    } else if (got == 0) {
      counter.endLine();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // A digit without its partner is not a byte yet: 7 settled digits give 3.
    counted_ = counter.settled() / 2;
    if (got <= 0 || stopped_) {
      failed_ = got < 0;
      ended_ = true;
    }
    changed_.notify_all();
    if (ended_) return;
  }
}

bool DumpSize::ask(std::uint64_t index) {
  if (!asked_) {
    asked_ = true;
    // Called before locking, because it may run the whole count on this thread, which takes the
    // same mutex.
    start_();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return counted_ > index || ended_; });
  known_ = counted_;
  knownEnded_ = ended_;
  return counted_ > index;
}

bool DumpSize::failed() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

void DumpSize::stop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  // Set here too, so waiters need not sit out a read in progress.
  ended_ = true;
  changed_.notify_all();
}

}  // namespace hexnote
