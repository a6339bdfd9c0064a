// How many bytes a dump holds, learnt by a pass of its own over the text, usually on a thread of
// its own that runs far ahead of the walk. Whether a position may start a wide string depends on
// how many bytes follow it to the very end of the dump; the walk asks only when the bytes it holds
// cannot tell.
#ifndef HEXNOTE_DUMP_DUMP_SIZE_H_
#define HEXNOTE_DUMP_DUMP_SIZE_H_

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "dump/text_source.h"

namespace hexnote {

class DumpSize {
 public:
  // `start` is called on the first question unless started() was: it is to get count() running.
  explicit DumpSize(std::function<void()> start) : start_(std::move(start)) {}

  // count() is running already.
  void started() { asked_ = true; }

  // Counts the bytes of the dump in `source` to the end, or until stopped.
  void count(TextSource& source);

  // Whether the dump has a byte `index` (numbered from 0). Waits until the count tells; after a
  // failed or stopped count, false unless the bytes counted until then included it.
  bool has(std::uint64_t index) {
    // The count only grows, and once ended it has its last value: what was seen then answers
    // without the lock, as it does for nearly every question.
    if (known_ > index || knownEnded_) return known_ > index;
    return ask(index);
  }

  // Whether the count has failed to read; only meaningful once it has ended, or never started.
  bool failed();

  // Ends the count early, and every wait on it.
  void stop();

 private:
  void countAll(TextSource& source);
  bool ask(std::uint64_t index);

  std::function<void()> start_;
  // Only the asking thread reads and writes these.
  bool asked_ = false;       // or started
  std::uint64_t known_ = 0;  // counted_ when last looked at: the walk asks millions of times
  bool knownEnded_ = false;  // and ended_, then
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t counted_ = 0;  // bytes known to exist
  bool ended_ = false;
  bool failed_ = false;
  bool stopped_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_DUMP_SIZE_H_
