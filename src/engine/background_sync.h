// Puts what has been written to a file on disk on a thread of its own, while more is being
// written. Left to the end, putting a large file on disk makes everything wait once the content is
// complete; asked for as the file grows, it overlaps the making of the rest, and the final sync has
// little left to do.
#ifndef HEXNOTE_ENGINE_BACKGROUND_SYNC_H_
#define HEXNOTE_ENGINE_BACKGROUND_SYNC_H_

#include <functional>

#include "engine/run_status.h"
#include "engine/worker.h"

namespace hexnote {

class BackgroundSync {
 public:
  // Puts what has been written on disk; false, with errno set, when that failed.
  using Sync = std::function<bool()>;

  // Starts the thread where the run has threads; where no thread can be had, requests are ignored
  // and the final sync does all the work: slower, as safe. A failed sync goes to `status`: the
  // system may report a write error only once, to whichever sync comes first, so the final sync
  // alone cannot be trusted to see it.
  BackgroundSync(Sync sync, RunStatus& status);
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Asks for what has been written so far to go to disk; returns at once. A request made while a
  // sync runs is served by the next one.
  void request() { worker_.offer(true); }

  // Serves the request still queued, if any, and ends the thread.
  void stop() { worker_.finish(); }

 private:
  Sync sync_;
  RunStatus& status_;
  Worker<bool> worker_;  // last: its thread starts once everything it uses is ready
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_BACKGROUND_SYNC_H_
