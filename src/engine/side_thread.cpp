#include "engine/side_thread.h"

#include <new>
#include <optional>
#include <utility>

namespace hexnote {

SideThread::SideThread()
    : worker_(1, nullptr, [](Task& task) {
        try {
          task.run();
        } catch (...) {
          task.thrown = std::current_exception();
        }
        return Served::More;
      }) {}

bool SideThread::start(std::function<void()> task) {
  if (unavailable_) return false;
  if (!worker_.onThread() && !worker_.start()) {
    unavailable_ = true;
    return false;
  }
  return worker_.give({std::move(task), nullptr});
}

std::exception_ptr SideThread::wait() {
  std::optional<Task> ended = worker_.back();
  // Only a thread that could not say how its task ended (no memory to hand it back with) leaves
  // nothing to take.
  return ended ? ended->thrown : std::make_exception_ptr(std::bad_alloc());
}

}  // namespace hexnote
