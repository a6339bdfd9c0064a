// The run behind a StringStream (see engine/hexnote.h): the report of the strings on a thread of
// its own, its records handed over a batch at a time.
#ifndef HEXNOTE_ENGINE_STRING_STREAM_H_
#define HEXNOTE_ENGINE_STRING_STREAM_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "core/listing/string_records.h"
#include "engine/hexnote.h"
#include "engine/piece_stream.h"

namespace hexnote {

struct StringStream::Run {
  // Gives the strings to `sink`, and says how the report ended.
  using Report = std::function<Result(RecordSink& sink)>;

  Run() = default;
  // A stream that ended before it began, with `failed`.
  explicit Run(Result failed) : batches(std::move(failed)) {}

  // Starts the report on a thread of its own: false when no thread can be had.
  bool start(Report report);

  std::vector<StringRecord> batch;  // the one the reader takes from
  std::size_t taken = 0;            // of batch
  // Last: the batches the report may run ahead of its reader, and its thread.
  PieceStream<std::vector<StringRecord>> batches{8};
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_STRING_STREAM_H_
