// The writer and the sync that put a new file on disk beside the listing's making: a failure of
// either is the run's, with the system's reason, and stopping the sync serves what was asked.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include "engine/background_sync.h"
#include "engine/background_writer.h"
#include "engine/run_status.h"

namespace hexnote {
namespace {

TEST(BackgroundWriter, AFailedWriteIsTheRunsWithItsReason) {
  for (const bool onThread : {true, false}) {
    RunStatus status;
    std::string written;
    int writes = 0;
    BackgroundWriter writer(
        [&](std::string_view block) {
          if (++writes == 3) {
            errno = ENOSPC;
            return false;
          }
          written.append(block);
          return true;
        },
        status, onThread);
    const std::string blocks[] = {"a", "b", "c", "d", "e"};
    bool going = true;
    for (const std::string& block : blocks) going = going && writer.write(block);
    writer.finish();
    EXPECT_FALSE(going);
    EXPECT_EQ(written, "ab");
    EXPECT_EQ(status.result().outcome, Outcome::WriteError);
    EXPECT_EQ(status.result().error, ENOSPC);
  }
}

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
        status, true);
    sync.request();
    sync.stop();  // whether or not the thread has taken the request yet, it is served
  }
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(status.result().outcome, Outcome::WriteError);
  EXPECT_EQ(status.result().error, EIO);
}

}  // namespace
}  // namespace hexnote
