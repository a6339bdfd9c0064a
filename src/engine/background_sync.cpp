#include "engine/background_sync.h"

#include <exception>

#include "platform/worker_thread.h"

namespace hexnote {

BackgroundSync::BackgroundSync(Sync sync) : sync_(std::move(sync)) {
  try {
    thread_ = startWorker([this] {
      while (requests_.pop()) {
        if (!sync_()) ok_ = false;
      }
    });
  } catch (const std::exception&) {  // no thread: the final sync does it all
    requests_.cancel();
  }
}

bool BackgroundSync::stop() {
  requests_.cancel();
  if (thread_.joinable()) thread_.join();
  return ok_;
}

}  // namespace hexnote
