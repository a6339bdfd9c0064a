// The one place where every thread of a run says that it failed: the reader, the size pass, every
// read ahead, the renderer, the writer, the sync, and whatever runs out of memory. The first
// failure stands; later ones are its consequences (a queue cancelled under a thread, say) and are
// not recorded. Read once the run's threads are joined, so that how a run ended is decided in one
// place. It also says, once for the whole run, whether its stages may have threads of their own:
// every stage shares it, so no stage needs telling where it runs.
#ifndef HEXNOTE_ENGINE_RUN_STATUS_H_
#define HEXNOTE_ENGINE_RUN_STATUS_H_

#include <atomic>
#include <mutex>
#include <utility>

#include "engine/run_result.h"

namespace hexnote {

class RunStatus {
 public:
  // `threads`: whether the run's stages start threads of their own, or all run on the caller's.
  explicit RunStatus(bool threads = true) noexcept : threads_(threads) {}
  RunStatus(const RunStatus&) = delete;
  RunStatus& operator=(const RunStatus&) = delete;

  bool threads() const noexcept { return threads_; }

  // Records `failure` unless a failure was recorded before. REQUIRES: !failure.ok()
  void fail(Result failure) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (failed_.load(std::memory_order_relaxed)) return;
    result_ = std::move(failure);
    failed_.store(true, std::memory_order_release);
  }
  void fail(Outcome outcome, int error = 0) { fail(Result(outcome, error)); }

  bool failed() const noexcept { return failed_.load(std::memory_order_acquire); }

  // The run has begun to write its output: a failure from now on tells so (Result::writing).
  void beginWriting() noexcept { writing_.store(true, std::memory_order_release); }

  // The first failure recorded, or Done.
  Result result() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    Result result = result_;
    result.writing = failed() && writing_.load(std::memory_order_acquire);
    return result;
  }

 private:
  const bool threads_;
  mutable std::mutex mutex_;
  std::atomic<bool> failed_{false};
  std::atomic<bool> writing_{false};
  Result result_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_RUN_STATUS_H_
