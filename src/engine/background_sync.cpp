/*
 * Runs the caller's sync on a worker that sleeps on a one-slot queue; closing the queue lets it
 * end normally, while the destructor cancels it.
 */
#include "engine/background_sync.h"

#include <cerrno>
#include <exception>

#include "platform/worker_thread.h"

namespace hexnote {

BackgroundSync::BackgroundSync(Sync sync, RunStatus& status, bool onThread)
    : sync_(std::move(sync)), status_(status) {
  if (!onThread) return;
  try {
    thread_ = startWorker([this] {
      while (requests_.pop()) {
        // errno is per thread, so it is read here, right after the sync.
        if (!sync_()) status_.fail(Outcome::WriteError, errno);
      }
    });
  } catch (const std::exception&) {  // no thread: the final sync does it all
  }
}

BackgroundSync::~BackgroundSync() {
  requests_.cancel();
  if (thread_.joinable()) thread_.join();
}

void BackgroundSync::stop() {
  requests_.close();
  if (thread_.joinable()) thread_.join();
}

}  // namespace hexnote
