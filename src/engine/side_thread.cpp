#include "engine/side_thread.h"

#include <new>
#include <optional>
#include <utility>

#include "platform/worker_thread.h"

namespace hexnote {

SideThread::~SideThread() {
  tasks_.cancel();
  ended_.cancel();
  if (thread_.joinable()) thread_.join();
}

bool SideThread::start(std::function<void()> task) {
  if (unavailable_) return false;
  if (!thread_.joinable()) {
    try {
      thread_ = startWorker([this] { run(); });
    } catch (const std::exception&) {
      unavailable_ = true;
      return false;
    }
  }
  return tasks_.push(std::move(task));
}

std::exception_ptr SideThread::wait() {
  std::optional<std::exception_ptr> thrown = ended_.pop();
  // Only a thread that could not say how its task ended leaves nothing to pop.
  return thrown ? *thrown : std::make_exception_ptr(std::bad_alloc());
}

void SideThread::run() {
  while (std::optional<std::function<void()>> task = tasks_.pop()) {
    std::exception_ptr thrown;
    try {
      (*task)();
    } catch (...) {
      thrown = std::current_exception();
    }
    try {
      if (!ended_.push(thrown)) return;
    } catch (...) {  // no room to say how it ended: the walk's wait ends at once, as a failure
      ended_.cancel();
      return;
    }
  }
}

}  // namespace hexnote
