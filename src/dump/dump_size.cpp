#include "dump/dump_size.h"

#include <new>
#include <string>

#include "dump/digit_stream.h"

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
  DigitStream stream(source);
  std::string digits;
  std::uint64_t counted = 0;
  for (;;) {
    const bool read = stream.read(digits);
    const std::size_t done = stream.settled(digits);
    counted += done / 2;
    digits.erase(0, done);
    stream.forget(done);
    const std::lock_guard<std::mutex> lock(mutex_);
    counted_ = counted;
    if (!read || stream.ended() || stopped_) {
      failed_ = !read;
      ended_ = true;
    }
    changed_.notify_all();
    if (ended_) return;
  }
}

bool DumpSize::has(std::uint64_t index) {
  if (!asked_) {
    asked_ = true;
    start_();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return counted_ > index || ended_; });
  return counted_ > index;
}

bool DumpSize::failed() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

void DumpSize::stop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  ended_ = true;
  changed_.notify_all();
}

}  // namespace hexnote
