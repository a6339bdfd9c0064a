// Hands blocks of output to a thread of their own, so that writing one block overlaps rendering the
// next.
#ifndef HEXNOTE_ENGINE_BACKGROUND_WRITER_H_
#define HEXNOTE_ENGINE_BACKGROUND_WRITER_H_

#include <functional>
#include <string_view>

#include "engine/run_status.h"
#include "engine/worker.h"

namespace hexnote {

class BackgroundWriter {
 public:
  // Writes a whole block; false, with errno set, when it could not.
  using Write = std::function<bool(std::string_view block)>;

  // Starts the thread when `onThread`; where no thread can be had, every block is written there
  // and then. A failed write goes to `status`.
  BackgroundWriter(Write write, RunStatus& status);
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Waits for the previous block to be written, then starts writing this one, which must stay
  // valid and unchanged until the next call. False once the run has failed. An empty block only
  // waits.
  bool write(std::string_view block);

  // Waits for the last block and ends the thread.
  void finish();

 private:
  Served writeOne(std::string_view block);

  Write write_;
  RunStatus& status_;
  bool inFlight_ = false;  // a block has been handed over and not yet taken back
  // Last: its thread starts once everything it uses is ready, and is joined (without waiting for
  // a block in flight to be taken up) before any of it goes.
  Worker<std::string_view> worker_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_BACKGROUND_WRITER_H_
