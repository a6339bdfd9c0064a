// The run behind a StringStream (see engine/hexnote.h): the report of the strings on a thread of
// its own, its records handed over a batch at a time through a bounded queue.
#ifndef HEXNOTE_ENGINE_STRING_STREAM_H_
#define HEXNOTE_ENGINE_STRING_STREAM_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "core/listing/string_records.h"
#include "engine/hexnote.h"
#include "engine/work_queue.h"
#include "engine/worker.h"

namespace hexnote {

struct StringStream::Run {
  // Gives the strings to `sink`, and says how the report ended.
  using Report = std::function<Result(RecordSink& sink)>;

  Run() = default;
  // A stream that ended before it began, with `failed`.
  explicit Run(Result failed) : result(std::move(failed)), ended(true) {}

  // Starts the report on a thread of its own: false when no thread can be had.
  bool start(Report report);
  // Waits for the thread. The queue must be closed or cancelled.
  void join();

  // Batches the report may run ahead of its reader.
  WorkQueue<std::vector<StringRecord>> queue{8};
  Result result;  // the report's, written by its thread before it closes the queue
  std::vector<StringRecord> batch;  // the reader's
  std::size_t taken = 0;            // of batch
  bool ended = false;               // the queue gave its end, and the thread is joined

 private:
  void run(const Report& report);

  // Last: its thread, whose one job is the whole report, is joined before anything else goes.
  Worker<Report> worker_{1, nullptr, [this](Report& report) {
                           run(report);
                           return Served::Last;
                         }};
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_STRING_STREAM_H_
