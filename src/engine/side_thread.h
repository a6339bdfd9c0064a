// The walk's second core: a thread that runs a share of the walk's searches while the walk goes on,
// one task at a time, started when first asked for. Where no thread can be had, it says so, and
// the walk does the work itself.
#ifndef HEXNOTE_ENGINE_SIDE_THREAD_H_
#define HEXNOTE_ENGINE_SIDE_THREAD_H_

#include <exception>
#include <functional>
#include <thread>

#include "core/finder/walk_loop.h"
#include "engine/work_queue.h"

namespace hexnote {

class SideThread final : public SideWork {
 public:
  SideThread() = default;
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;
  ~SideThread() override;

  bool start(std::function<void()> task) override;
  std::exception_ptr wait() override;

 private:
  void run();

  WorkQueue<std::function<void()>> tasks_{1};
  WorkQueue<std::exception_ptr> ended_{1};  // what each task threw, or null
  bool unavailable_ = false;                // no thread could be had
  std::thread thread_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_SIDE_THREAD_H_
