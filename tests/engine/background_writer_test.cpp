// The writer that puts a new file on disk beside the listing's making: a failure is the run's, with
// the system's reason.
#include "engine/background_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include "engine/run_status.h"

namespace hexnote {
namespace {

TEST(BackgroundWriter, AFailedWriteIsTheRunsWithItsReason) {
  for (const bool onThread : {true, false}) {
    RunStatus status(onThread);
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
        status);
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

}  // namespace
}  // namespace hexnote
