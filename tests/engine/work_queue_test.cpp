// The queue every hand-off between the engine's threads goes through, and the size pass, which
// answers through it.
#include "engine/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/dump_size.h"
#include "engine/run_status.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

TEST(WorkQueue, HandsOverInOrderAndDrainsOnceClosed) {
  WorkQueue<int> queue(2);
  std::thread producer([&] {
    for (int k = 0; k < 1000; ++k) ASSERT_TRUE(queue.push(k));
    queue.close();
  });
  std::vector<int> got;
  while (const std::optional<int> item = queue.pop()) got.push_back(*item);
  producer.join();
  ASSERT_EQ(got.size(), 1000u);
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(got[static_cast<std::size_t>(k)], k);
  EXPECT_FALSE(queue.push(1));  // closed: nothing more goes in
  EXPECT_FALSE(queue.pop());
}

TEST(WorkQueue, CancelEndsEveryWaitAndDropsWhatIsQueued) {
  WorkQueue<int> full(1);
  ASSERT_TRUE(full.push(1));
  EXPECT_FALSE(full.tryPush(2));  // no room
  std::atomic<bool> pushed{true};
  std::thread blockedProducer([&] { pushed = full.push(3); });
  WorkQueue<int> empty(1);
  std::atomic<bool> popped{true};
  std::thread blockedConsumer([&] { popped = empty.pop().has_value(); });
  full.cancel();
  empty.cancel();
  blockedProducer.join();
  blockedConsumer.join();
  EXPECT_FALSE(pushed);
  EXPECT_FALSE(popped);
  EXPECT_FALSE(full.pop());  // the item queued before is dropped
}

// A producer that fails closes the queue after what it made: the consumer takes that, then is told
// the end, and learns from the run's status that it was a failure.
TEST(WorkQueue, AProducerThatFailsEndsTheConsumerWithTheFailure) {
  WorkQueue<int> queue(4);
  RunStatus status;
  std::thread producer([&] {
    queue.push(1);
    queue.push(2);
    status.fail(Outcome::ReadError);
    status.fail(Outcome::WriteError);  // a consequence: the first failure stands
    queue.close();
  });
  int taken = 0;
  while (queue.pop()) ++taken;
  producer.join();
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(status.result().outcome, Outcome::ReadError);
}

}  // namespace
}  // namespace hexnote
