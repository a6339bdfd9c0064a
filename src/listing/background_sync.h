// Puts what has been written to a file on disk on a thread of its own, while more is being
// written. Left to the end, putting a large file on disk makes everything wait once the content is
// complete; asked for as the file grows, it overlaps the making of the rest, and the final sync has
// little left to do.
#ifndef HEXNOTE_LISTING_BACKGROUND_SYNC_H_
#define HEXNOTE_LISTING_BACKGROUND_SYNC_H_

#include <condition_variable>
#include <mutex>
#include <thread>

namespace hexnote {

class BackgroundSync {
 public:
  // Starts the thread for the open file `fd`, which must stay open until stop() or destruction.
  // Throws std::system_error when no thread can be started.
  explicit BackgroundSync(int fd);
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;
  ~BackgroundSync() { stop(); }

  // Asks for what has been written so far to go to disk; returns at once. A request made while a
  // sync runs is served by the next one.
  void request();

  // Waits for the sync under way, if any, and ends the thread. False when any sync failed: the
  // system may report a write error only once, to whichever sync comes first, so the final sync
  // alone cannot be trusted to see it.
  bool stop();

 private:
  void run();

  const int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool wanted_ = false;
  bool done_ = false;
  bool ok_ = true;
  std::thread thread_;  // last: starts once everything it uses is ready
};

}  // namespace hexnote

#endif  // HEXNOTE_LISTING_BACKGROUND_SYNC_H_
