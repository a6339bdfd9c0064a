// How many leading bytes of a dump have settled marks: told by the thread that finds the strings to
// a thread that uses the marks meanwhile, such as the one writing the listing.
#ifndef HEXNOTE_DUMP_MARK_PROGRESS_H_
#define HEXNOTE_DUMP_MARK_PROGRESS_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace hexnote {

class MarkProgress {
 public:
  // At least `bytes` leading bytes have their final marks; they are not written again.
  void publish(std::size_t bytes);

  // Waits until at least `bytes` leading bytes have their final marks; returns how many do.
  std::size_t waitFor(std::size_t bytes);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t settled_ = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_MARK_PROGRESS_H_
