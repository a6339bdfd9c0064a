// A dump's settled digits a block at a time, each block with what it takes to read on from its end:
// read when asked on the caller's thread, or read ahead on a thread of their own, which then runs
// run() while the caller takes the blocks, so that reading and filtering the text overlaps the
// walk and the listing.
#ifndef HEXNOTE_DUMP_DIGIT_BLOCKS_H_
#define HEXNOTE_DUMP_DIGIT_BLOCKS_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "dump/digit_stream.h"

namespace hexnote {

class DigitBlocks {
 public:
  explicit DigitBlocks(DigitStream stream);

  // Whether the blocks are read ahead, some thread calling run(), or on the caller's thread as they
  // are asked for (the default). Set before any block is asked for, and before run() starts.
  void readAhead(bool ahead) { ahead_ = ahead; }

  // For the reading thread: reads blocks until the end of the text, a failed read, or stop().
  void run();

  // Ends run() early, and every wait on it.
  void stop();

  // Appends the next block of settled digits (an even number) to `digits`, and the value of each
  // of their bytes to `values`. Returns false when the read failed. After the last block, appends
  // nothing.
  bool next(std::string& digits, std::string& values);

  // The last block has been taken: the digits taken are the whole dump's.
  bool ended() const { return ended_; }

  // A stream that reads on from the end of the blocks taken so far. Its output must start with
  // `out`, which this sets.
  DigitStream forkAhead(std::string& out) const {
    out = resumeOut_;
    return resume_;
  }

  // How much of the text the blocks taken so far come from.
  std::uint64_t textRead() const { return resume_.offset(); }

 private:
  struct Block {
    std::string digits;
    std::string values;                 // of each byte, worked out on the reading side
    std::optional<DigitStream> resume;  // the stream after these digits
    std::string resumeOut;              // and its output so far: the digits not yet settled
    bool ended = false;
    bool failed = false;
  };
  static constexpr int kBlocks = 4;

  void readAll();
  void produce(Block& block);
  void take(Block& block, std::string& digits, std::string& values);

  // The reading side.
  DigitStream stream_;
  std::string tail_;  // the stream's digits that are not settled yet
  // Blocks read ahead, in turn; read ahead_ only before run() starts.
  bool ahead_ = false;
  Block blocks_[kBlocks];
  std::mutex mutex_;
  std::condition_variable changed_;
  int filled_ = 0;  // blocks read and not yet taken
  int nextIn_ = 0;
  int nextOut_ = 0;
  bool stopped_ = false;
  // The taking side.
  DigitStream resume_;
  std::string resumeOut_;
  bool ended_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_DIGIT_BLOCKS_H_
