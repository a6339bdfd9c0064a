// Hands blocks of output to a thread of their own, so that writing one block to the file overlaps
// rendering the next.
#ifndef HEXNOTE_LISTING_BACKGROUND_WRITER_H_
#define HEXNOTE_LISTING_BACKGROUND_WRITER_H_

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

namespace hexnote {

class BackgroundWriter {
 public:
  // Writes a whole block; false when it could not.
  using Write = std::function<bool(std::string_view block)>;

  // Starts the thread; where no thread can be had, every block is written there and then.
  explicit BackgroundWriter(Write write);
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  // Waits for the last block and ends the thread.
  ~BackgroundWriter() { finish(); }

  // Waits for the previous block to be written, then starts writing this one, which must stay
  // valid and unchanged until the next call. False once a write has failed. An empty block only
  // waits.
  bool write(std::string_view block);

  // Waits for the last block and ends the thread; false when any write failed.
  bool finish();

 private:
  void run();

  Write write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string_view pending_;  // the block being written; empty when there is none
  bool done_ = false;
  bool ok_ = true;
  std::thread thread_;  // last: starts once everything it uses is ready
};

}  // namespace hexnote

#endif  // HEXNOTE_LISTING_BACKGROUND_WRITER_H_
