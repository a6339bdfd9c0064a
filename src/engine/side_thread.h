// The walk's second core: a thread that runs a share of the walk's searches while the walk goes on,
// one task at a time, started when first asked for. Where no thread can be had, it says so, and
// the walk does the work itself.
#ifndef HEXNOTE_ENGINE_SIDE_THREAD_H_
#define HEXNOTE_ENGINE_SIDE_THREAD_H_

#include <exception>
#include <functional>

#include "core/finder/walk_loop.h"
#include "engine/worker.h"

namespace hexnote {

class SideThread final : public SideWork {
 public:
  SideThread();
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;

  bool start(std::function<void()> task) override;
  std::exception_ptr wait() override;

 private:
  struct Task {
    std::function<void()> run;
    std::exception_ptr thrown;  // what it threw, or null
  };

  bool unavailable_ = false;  // no thread could be had
  Worker<Task> worker_;       // last: joined before anything else goes
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_SIDE_THREAD_H_
