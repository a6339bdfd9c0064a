// The one way a stage gets a thread: the same jobs served in the same order on a thread or without
// one, a stop that ends every wait, a last job that ends the stage once taken, and running out of
// memory on the thread told to the run.
#include "engine/worker.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <vector>

#include "engine/run_status.h"

namespace hexnote {
namespace {

TEST(Worker, ServesInOrderAndHandsBackWithOrWithoutAThread) {
  for (const bool wanted : {true, false}) {
    RunStatus run(wanted);
    std::vector<int> served;
    Worker<int> worker(2, &run, [&served](int& job) {
      served.push_back(job);
      job *= 10;
      return job == 50 ? Served::Last : Served::More;
    });
    EXPECT_EQ(worker.start(), wanted);
    worker.seed(-1);  // a blank, straight back
    EXPECT_EQ(worker.back(), -1);
    std::vector<int> back;
    for (int job = 1; job <= 5; ++job) {
      ASSERT_TRUE(worker.give(job));
      back.push_back(*worker.back());
    }
    EXPECT_FALSE(worker.back());  // the last came back and was taken: the end
    worker.finish();
    EXPECT_EQ(served, (std::vector<int>{1, 2, 3, 4, 5})) << wanted;
    EXPECT_EQ(back, (std::vector<int>{10, 20, 30, 40, 50})) << wanted;
  }
}

TEST(Worker, AStopEndsEveryWaitAndRefusesWhatComesAfter) {
  for (const bool wanted : {true, false}) {
    RunStatus run(wanted);
    Worker<int> worker(1, &run, [](int& job) { return job == 2 ? Served::Stop : Served::More; });
    worker.start();
    ASSERT_TRUE(worker.give(1));
    EXPECT_EQ(worker.back(), 1);
    worker.give(2);               // stops the stage, on the thread or here
    EXPECT_FALSE(worker.back());  // the wait ends at once
    EXPECT_FALSE(worker.give(3)) << wanted;
    // Work that may be left undone is dropped, and dropping the worker joins its thread.
    worker.offer(4);
  }
}

TEST(Worker, NoMemoryOnTheThreadIsTheRunsAndEndsTheWait) {
  RunStatus status;
  Worker<int> worker(1, &status, [](int&) -> Served { throw std::bad_alloc(); });
  ASSERT_TRUE(worker.start());
  worker.give(1);
  EXPECT_FALSE(worker.back());
  worker.cancel();
  EXPECT_EQ(status.result().outcome, Outcome::NoMemory);
}

}  // namespace
}  // namespace hexnote
