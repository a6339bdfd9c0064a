// The engine's threads never take the signals that end a run: only the main thread, whose state
// the handlers read, does. The caller's own mask is left as it was.
#include "platform/worker_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

namespace hexnote {
namespace {

bool blocked(int signal) {
  sigset_t current;
  pthread_sigmask(SIG_BLOCK, nullptr, &current);
  return sigismember(&current, signal) == 1;
}

TEST(WorkerThread, TakesNoSignalThatEndsARun) {
  ASSERT_FALSE(blocked(SIGINT));
  bool inWorker[4] = {};
  std::thread worker = startWorker([&inWorker] {
    inWorker[0] = blocked(SIGINT);
    inWorker[1] = blocked(SIGTERM);
    inWorker[2] = blocked(SIGHUP);
    inWorker[3] = blocked(SIGSEGV);  // a fault is the faulting thread's own
  });
  worker.join();
  EXPECT_TRUE(inWorker[0] && inWorker[1] && inWorker[2]);
  EXPECT_FALSE(inWorker[3]);
  EXPECT_FALSE(blocked(SIGINT) || blocked(SIGTERM) || blocked(SIGHUP));
}

}  // namespace
}  // namespace hexnote
