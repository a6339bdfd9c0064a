/*
 * Runs the sync callback on a worker and reports its failures through the run's status.
 */
#include "engine/background_sync.h"

#include <cerrno>

namespace hexnote {

BackgroundSync::BackgroundSync(Sync sync, RunStatus& status)
    : sync_(std::move(sync)),
      status_(status),
      worker_(
          1, &status,
          [this](bool&) {
            // A failure is recorded, but later requests are still served.
            if (!sync_()) status_.fail(Outcome::WriteError, errno);
            return Served::More;
          },
          false) {
  worker_.start();
}

}  // namespace hexnote
