// How a run ended, and the one place every thread of a run says that it failed.
#ifndef HEXNOTE_ENGINE_RUN_STATUS_H_
#define HEXNOTE_ENGINE_RUN_STATUS_H_

#include <atomic>

namespace hexnote {

enum class Outcome {
  Done,        // the file was rewritten, or the listing fully delivered
  CannotOpen,  // missing, not a regular file, or not readable
  ReadError,   // opened, but a read failed, or there was no memory to read with
  WriteError,  // the listing could not be delivered, or there was no memory to write with
  Changed,     // the file was changed by someone else while it was being read; left as it is now
  Differs,     // the dump is not its own listing (a check only)
  NotText,     // binary data (a NUL byte near the start), not a text hex dump; left as it is
};

// A run's failure, set by whichever thread meets one first: the main reader, the size pass, a read
// ahead, the renderer or the writer. Later failures are consequences of the first (a queue
// cancelled under a thread, say) and are not recorded. Read by the pipeline once its threads are
// joined, so that how the run ended is decided in one place.
class RunStatus {
 public:
  // Records `outcome` unless a failure was recorded before. REQUIRES: outcome != Done
  void fail(Outcome outcome) noexcept {
    Outcome none = Outcome::Done;
    state_.compare_exchange_strong(none, outcome, std::memory_order_acq_rel);
  }

  bool failed() const noexcept { return state_.load(std::memory_order_acquire) != Outcome::Done; }

  // The first failure recorded, or Done.
  Outcome outcome() const noexcept { return state_.load(std::memory_order_acquire); }

 private:
  std::atomic<Outcome> state_{Outcome::Done};
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_RUN_STATUS_H_
