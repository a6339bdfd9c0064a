// The one way the engine's threads hand work to each other: a bounded queue that a producer can
// close (the consumer then drains what is left, and is told the end) and that either side can
// cancel (every wait ends at once, and what is left is dropped). A thread that waits on a queue is
// never left waiting when the other side stops, whichever way it stops.
#ifndef HEXNOTE_ENGINE_WORK_QUEUE_H_
#define HEXNOTE_ENGINE_WORK_QUEUE_H_

#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace hexnote {

template <typename T>
class WorkQueue {
 public:
  // REQUIRES: capacity >= 1
  explicit WorkQueue(std::size_t capacity) : capacity_(capacity) { assert(capacity >= 1); }
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Waits for room, then queues `item`. False, with the item dropped, once the queue is closed or
  // cancelled.
  bool push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    roomy_.wait(lock, [this] { return items_.size() < capacity_ || closed_; });
    if (closed_) return false;
    items_.push_back(std::move(item));
    lock.unlock();
    filled_.notify_one();
    return true;
  }

  // Queues `item` if there is room now; false otherwise, and once closed or cancelled.
  bool tryPush(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (items_.size() >= capacity_ || closed_) return false;
    items_.push_back(std::move(item));
    lock.unlock();
    filled_.notify_one();
    return true;
  }

  // Waits for the next item. Nothing once the queue is closed and drained, or cancelled.
  std::optional<T> pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    filled_.wait(lock, [this] { return !items_.empty() || closed_; });
    if (items_.empty() || cancelled_) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    roomy_.notify_one();
    return item;
  }

  // The next item if one is queued now; nothing otherwise, and once cancelled.
  std::optional<T> tryPop() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (items_.empty() || cancelled_) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    roomy_.notify_one();
    return item;
  }

  // No more items come: pop() gives what is queued, then the end.
  void close() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    filled_.notify_all();
    roomy_.notify_all();
  }

  // Ends every wait now, on both sides; what is queued is dropped.
  void cancel() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closed_ = cancelled_ = true;
      items_.clear();
    }
    filled_.notify_all();
    roomy_.notify_all();
  }

 private:
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable filled_;  // an item came, or the queue closed
  std::condition_variable roomy_;   // room came, or the queue closed
  std::deque<T> items_;
  bool closed_ = false;
  bool cancelled_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_WORK_QUEUE_H_
