// A request run on a thread of its own, its output handed to the caller a piece at a time through
// a bounded queue, as the caller asks for it: what StringStream (batches of records) and
// ListingStream (blocks of the listing) are made of. Memory stays bounded however slowly the
// caller takes the pieces: the request waits for room.
#ifndef HEXNOTE_ENGINE_PIECE_STREAM_H_
#define HEXNOTE_ENGINE_PIECE_STREAM_H_

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "engine/run_result.h"
#include "engine/work_queue.h"
#include "engine/worker.h"

namespace hexnote {

template <typename Piece>
class PieceStream {
 public:
  // Runs the request, pushing its pieces to `queue` (a push fails once the caller closed the
  // stream), and says how it ended.
  using Produce = std::function<Result(WorkQueue<Piece>& queue)>;

  // Up to `depth` pieces wait for the caller.
  explicit PieceStream(std::size_t depth) : queue_(depth) {}
  // A stream that ended before it began, with `failed`.
  explicit PieceStream(Result failed) : queue_(1), result_(std::move(failed)), ended_(true) {}
  PieceStream(const PieceStream&) = delete;
  PieceStream& operator=(const PieceStream&) = delete;

  // Starts the request on a thread of its own: false when no thread can be had.
  bool start(Produce produce) { return worker_.start() && worker_.give(std::move(produce)); }

  // Waits for the next piece: none at the end, or once the request failed or was closed; result()
  // then tells which.
  std::optional<Piece> next() {
    if (ended_) return std::nullopt;
    std::optional<Piece> piece = queue_.pop();
    if (!piece) join();
    return piece;
  }

  // Done once the request ran to its end; its failure otherwise. REQUIRES: next() gave none
  const Result& result() const { return result_; }
  bool ended() const { return ended_; }

  // Stops the request where it is, and waits for its thread.
  void close() {
    if (ended_) return;
    queue_.cancel();  // the request's next push fails, and it stops there
    join();
    if (result_.ok()) return;  // it had ended anyway
    result_ = Result(Outcome::OutputError);
  }

 private:
  void join() {
    worker_.finish();
    ended_ = true;
  }

  WorkQueue<Piece> queue_;
  Result result_;       // the request's, written by its thread before it closes the queue
  bool ended_ = false;  // the queue gave its end, and the thread is joined
  // Last: its thread, whose one job is the whole request, is joined before anything else goes.
  Worker<Produce> worker_{1, nullptr, [this](Produce& produce) {
                            try {
                              result_ = produce(queue_);
                            } catch (const std::exception&) {
                              result_ = Result(Outcome::NoMemory);
                            }
                            queue_.close();
                            return Served::Last;
                          }};
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_PIECE_STREAM_H_
