// The sync that puts a new file on disk beside the listing's making: a failure is the run's, with
// the system's reason, and stopping it serves what was asked.
#include "engine/background_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "engine/run_status.h"

namespace hexnote {
namespace {

TEST(BackgroundSync, AFailedSyncIsTheRunsAndStoppingServesWhatWasAsked) {
  RunStatus status;
  std::atomic<int> syncs{0};
  {
    BackgroundSync sync(
        [&] {
          ++syncs;
          errno = EIO;
          return false;
        },
        status);
    sync.request();
    sync.stop();  // whether or not the thread has taken the request yet, it is served
  }
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(status.result().outcome, Outcome::WriteError);
  EXPECT_EQ(status.result().error, EIO);
}

}  // namespace
}  // namespace hexnote
