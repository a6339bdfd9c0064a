// A stage of the engine on a thread of its own: the one way a stage gets a thread. The caller hands
// jobs over, the thread serves them in order and hands each back, so that the caller may use it
// again (a block to read into, a copy to render, a block to write). Where no thread can be had, or
// none is wanted, each job is served on the caller's thread as it is handed over, and is back at
// once: the same jobs, served in the same order, only not beside the caller. The thread is joined
// by finish(), cancel() or the destructor, whichever comes first; the hand-offs are WorkQueues.
#ifndef HEXNOTE_ENGINE_WORKER_H_
#define HEXNOTE_ENGINE_WORKER_H_

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "engine/run_status.h"
#include "engine/work_queue.h"
#include "platform/worker_thread.h"

namespace hexnote {

// What serving a job came to.
enum class Served {
  More,  // it goes back, and the next one is served
  Last,  // it goes back, and no more are served: the caller takes what came back, then the end
  Stop,  // the stage stops now, having told the run why: every wait on it ends at once
};

template <typename Job>
class Worker {
 public:
  // Serves one job, on the thread or on the caller's.
  using Serve = std::function<Served(Job& job)>;

  // Up to `depth` jobs wait on each side. Running out of memory on the thread (with no room to
  // hand a job back) goes to `status`, when there is one, and stops the stage. `handsBack`:
  // whether jobs come back to the caller once served (a request that needs no answer does not).
  Worker(std::size_t depth, RunStatus* status, Serve serve, bool handsBack = true)
      : status_(status),
        serve_(std::move(serve)),
        handsBack_(handsBack),
        given_(depth),
        served_(depth) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { cancel(); }

  // Starts the thread, where the run has threads (a worker with no status always wants one) and
  // one can be had. Whether the jobs are served on it.
  bool start() {
    if (status_ != nullptr && !status_->threads()) return false;
    try {
      thread_ = startWorker([this] { run(); });
    } catch (const std::exception&) {  // no thread: served on the caller's
    }
    return onThread();
  }
  bool onThread() const { return thread_.joinable(); }

  // Hands a job over: queued for the thread, or served here and now (what serving throws then
  // comes out of here). False once the stage has stopped or served its last.
  bool give(Job job) {
    if (onThread()) return given_.push(std::move(job));
    if (over_) return false;
    const Served served = serve_(job);
    over_ = served != Served::More;
    if (served == Served::Stop) return false;
    if (handsBack_) back_.push_back(std::move(job));
    return true;
  }

  // For work that may be left undone: queued if there is room now for the thread; else, and
  // without a thread, dropped.
  void offer(Job job) {
    if (onThread()) given_.tryPush(std::move(job));
  }

  // Puts a job straight among those that came back, for the caller to take: a blank to fill.
  void seed(Job job) {
    if (onThread()) {
      served_.push(std::move(job));
    } else {
      back_.push_back(std::move(job));
    }
  }

  // The next job that came back, waiting for it on the thread; nothing once none will (the stage
  // stopped, or gave back its last and the caller took it).
  std::optional<Job> back() {
    if (onThread()) return served_.pop();
    if (back_.empty()) return std::nullopt;
    Job job = std::move(back_.front());
    back_.pop_front();
    return job;
  }

  // No more jobs come: the thread serves what waits, and is joined.
  void finish() {
    given_.close();
    if (thread_.joinable()) thread_.join();
  }

  // Every wait on the stage ends now, what waits is dropped, and the thread is joined.
  void cancel() {
    given_.cancel();
    served_.cancel();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    try {
      while (std::optional<Job> job = given_.pop()) {
        const Served served = serve_(*job);
        if (served == Served::Stop) {
          given_.cancel();
          served_.cancel();
          return;
        }
        if (handsBack_ && !served_.push(std::move(*job))) return;  // cancelled
        if (served == Served::Last) {
          given_.close();  // a job handed over after the last is refused, never left waiting
          break;
        }
      }
      served_.close();  // the caller takes what came back, then the end
    } catch (...) {
      if (status_ != nullptr) status_->fail(Outcome::NoMemory);
      given_.cancel();
      served_.cancel();
    }
  }

  RunStatus* status_;
  Serve serve_;
  bool handsBack_;
  WorkQueue<Job> given_;   // to be served
  WorkQueue<Job> served_;  // back, for the caller
  std::deque<Job> back_;   // without a thread: what came back
  bool over_ = false;      // without a thread: the stage stopped, or served its last
  std::thread thread_;     // last: starts once everything it uses is ready
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_WORKER_H_
