#include "listing/background_sync.h"

#include <unistd.h>

#include "listing/worker_thread.h"

namespace hexnote {

BackgroundSync::BackgroundSync(int fd) : fd_(fd), thread_(startWorker([this] { run(); })) {}

void BackgroundSync::request() {
  const std::lock_guard<std::mutex> lock(mutex_);
  wanted_ = true;
  changed_.notify_all();
}

bool BackgroundSync::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  return ok_;
}

void BackgroundSync::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return wanted_ || done_; });
    // What is left at the end is the final sync's to do.
    if (done_) return;
    wanted_ = false;
    lock.unlock();
    // The data and what it takes to read it back; the rest is for the final sync.
    const bool synced = ::fdatasync(fd_) == 0;
    lock.lock();
    ok_ = ok_ && synced;
  }
}

}  // namespace hexnote
