/*
 * Keeps a count under a mutex and wakes every waiter after each publish, to compare it again with
 * its own target.
 */
#include "dump/mark_progress.h"

namespace hexnote {

void MarkProgress::publish(std::size_t bytes) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    settled_ = bytes;
  }
  changed_.notify_all();
}

std::size_t MarkProgress::waitFor(std::size_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return settled_ >= bytes; });
  return settled_;
}

}  // namespace hexnote
