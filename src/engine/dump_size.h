// How many bytes a dump holds, learnt by a pass of its own over the text. Whether a position may
// start a wide string can depend on how many bytes follow it to the very end of the dump; most
// dumps never ask, so the pass starts only at the first question: on a thread of its own, which
// then runs ahead of the walk, or, where no thread can be had, on the asker's, as far as the
// question needs. A read that fails fails the run.
#ifndef HEXNOTE_ENGINE_DUMP_SIZE_H_
#define HEXNOTE_ENGINE_DUMP_SIZE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/dump/digit_filter.h"
#include "core/dump/dump_source.h"
#include "engine/run_status.h"
#include "engine/work_queue.h"
#include "platform/read_buffer.h"
#include "platform/text_source.h"

namespace hexnote {

class DumpSize {
 public:
  // Reads `text` in blocks of `blockSize` characters.
  DumpSize(TextSource& text, std::size_t blockSize, RunStatus& status, bool onThread,
           FilterPath path)
      : text_(text), blockSize_(blockSize), status_(status), onThread_(onThread), counter_(path) {}
  DumpSize(const DumpSize&) = delete;
  DumpSize& operator=(const DumpSize&) = delete;
  ~DumpSize() { stop(); }

  // Waits until the dump is known to have more than `index` bytes, or all of them are counted.
  // After a failed or stopped count, what was counted until then, as final.
  DumpExtent extentPast(std::uint64_t index);

  // Ends the count early, and joins its thread.
  void stop();

 private:
  // Counts the next block of text; false at the end, or when the read failed.
  bool countBlock();
  void countAll();

  TextSource& text_;
  std::size_t blockSize_;
  RunStatus& status_;
  bool onThread_;
  bool started_ = false;
  // The counting side.
  DigitCounter counter_;
  std::uint64_t offset_ = 0;  // in the text
  ReadBuffer block_;
  // The counts as they grow, a block at a time; closed at the end of the text. Room for a count of
  // every block of the largest dumps, so that the pass never waits for the walk.
  WorkQueue<std::uint64_t> counts_{std::size_t{1} << 14};
  std::thread thread_;
  // The asking side.
  DumpExtent known_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_DUMP_SIZE_H_
