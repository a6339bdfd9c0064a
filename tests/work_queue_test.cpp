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
#include "test_support.h"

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
  EXPECT_EQ(status.outcome(), Outcome::ReadError);
}

// A text that counts the reads made of it, from whichever thread.
class CountedText : public TextSource {
 public:
  explicit CountedText(std::string text) : text_(std::move(text)) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    ++reads_;
    return text_.readAt(offset, buffer, size);
  }
  int reads() const { return reads_; }

 private:
  test::StringText text_;
  std::atomic<int> reads_{0};
};

// The size pass counts the dump's bytes only once asked, as far as the question needs (on the
// asker's thread) or on to the end (on its own), and a failed read is the run's failure.
TEST(DumpSize, CountsWhenFirstAskedAndReportsAFailedRead) {
  std::string text;
  for (int k = 0; k < 5000; ++k) text += "0x41, 0x42 # two\n";  // 10000 bytes
  for (const bool onThread : {false, true}) {
    CountedText source(text);
    RunStatus status;
    DumpSize size(source, 1000, status, onThread, FilterPath::Fastest);
    EXPECT_EQ(source.reads(), 0);
    const DumpExtent some = size.extentPast(500);
    EXPECT_GT(source.reads(), 0);
    EXPECT_GT(some.bytes, 500u);
    EXPECT_EQ(size.extentPast(9999).bytes, 10000u);
    const DumpExtent all = size.extentPast(10000);
    EXPECT_TRUE(all.final);
    EXPECT_EQ(all.bytes, 10000u);
    EXPECT_FALSE(status.failed());
  }
  for (const bool onThread : {false, true}) {
    test::StringText failing(text, 6000);  // reads from character 6000 on fail
    RunStatus status;
    DumpSize size(failing, 1000, status, onThread, FilterPath::Fastest);
    const DumpExtent extent = size.extentPast(9999);
    EXPECT_TRUE(extent.final);
    EXPECT_LT(extent.bytes, 9999u);
    EXPECT_EQ(status.outcome(), Outcome::ReadError);
  }
}

// Stopped while it counts on its own, the pass ends and its thread is joined.
TEST(DumpSize, StopsWhileCounting) {
  std::string text(std::size_t{8} << 20, 'a');
  test::StringText source(text);
  RunStatus status;
  DumpSize size(source, 4096, status, true, FilterPath::Fastest);
  EXPECT_GT(size.extentPast(10).bytes, 10u);
  size.stop();
  EXPECT_FALSE(status.failed());
}

}  // namespace
}  // namespace hexnote
