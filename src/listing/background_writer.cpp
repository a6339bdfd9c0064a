/*
 * Passes one block at a time from the caller to a worker thread through pending_, where a non-null
 * data pointer means the slot is taken; both sides wait on changed_ under mutex_.
 */
#include "listing/background_writer.h"

#include <exception>

#include "listing/worker_thread.h"

namespace hexnote {

BackgroundWriter::BackgroundWriter(Write write) : write_(std::move(write)) {
  try {
    thread_ = startWorker([this] { run(); });
  } catch (const std::exception&) {  // no thread: write() writes each block itself
  }
}

bool BackgroundWriter::write(std::string_view block) {
  if (!thread_.joinable()) {
    // Once a write has failed, write_ is not called again.
    ok_ = ok_ && (block.empty() || write_(block));
    return ok_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return pending_.data() == nullptr; });
  if (!ok_ || block.empty()) return ok_;
  pending_ = block;
  changed_.notify_all();
  return true;
}

bool BackgroundWriter::finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return pending_.data() == nullptr; });
    done_ = true;
    changed_.notify_all();
  }
  // A second call, such as the destructor's after an explicit finish(), finds nothing to join.
  if (thread_.joinable()) thread_.join();
  return ok_;
}

void BackgroundWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_.data() != nullptr || done_; });
    if (pending_.data() == nullptr) return;
    const std::string_view block = pending_;
    lock.unlock();
    const bool written = write_(block);
    lock.lock();
    ok_ = ok_ && written;
    // Freed only after ok_ is updated, so whoever sees the slot empty also sees that block's
    // result.
    pending_ = {};
    changed_.notify_all();
  }
}

}  // namespace hexnote
