#include "engine/dump_size.h"

#include <exception>
#include <string_view>

#include "platform/worker_thread.h"

namespace hexnote {
bool DumpSize::countBlock() {
  if (!block_) block_ = ReadBuffer(blockSize_);
  const std::int64_t got = text_.readAt(offset_, block_.data(), blockSize_);
  if (got < 0) {
    status_.fail(Outcome::ReadError, text_.error());
    return false;
  }
  if (got == 0) {
    counter_.endLine();
    return false;
  }
  counter_.feedText(std::string_view(block_.data(), static_cast<std::size_t>(got)));
  offset_ += static_cast<std::uint64_t>(got);
  return true;
}

void DumpSize::countAll() {
  try {
    for (;;) {
      const bool more = countBlock();
      if (!counts_.push(counter_.settled() / 2) || !more) break;
    }
  } catch (const std::exception&) {  // out of memory
    status_.fail(Outcome::NoMemory);
  }
  counts_.close();
}

DumpExtent DumpSize::extentPast(std::uint64_t index) {
  if (!started_) {
    started_ = true;
    if (onThread_) {
      try {
        thread_ = startWorker([this] { countAll(); });
      } catch (const std::exception&) {  // no thread: count here, as far as each question needs
        onThread_ = false;
      }
    }
  }
  while (known_.bytes <= index && !known_.final) {
    if (thread_.joinable()) {
      if (const std::optional<std::uint64_t> counted = counts_.pop()) {
        known_.bytes = *counted;
      } else {
        known_.final = true;
      }
    } else {
      known_.final = !countBlock();
      known_.bytes = counter_.settled() / 2;
    }
  }
  return known_;
}

void DumpSize::stop() {
  counts_.cancel();
  if (thread_.joinable()) thread_.join();
}

}  // namespace hexnote
