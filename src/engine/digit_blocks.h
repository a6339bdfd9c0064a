// A dump's settled digits a block at a time, each block with its bytes' values and the point to
// read on from at its end: read ahead on a thread of its own, so that reading and filtering the
// text overlaps the walk and the listing, or, where no thread can be had, read when asked on the
// caller's thread. A read that fails fails the run.
#ifndef HEXNOTE_ENGINE_DIGIT_BLOCKS_H_
#define HEXNOTE_ENGINE_DIGIT_BLOCKS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/digit_stream.h"
#include "engine/read_ahead.h"
#include "engine/run_status.h"
#include "engine/worker.h"

namespace hexnote {

class DigitBlocks {
 public:
  // Starts reading ahead where the run has threads and one can be had. What reads on from the end
  // of a block reads through `aheadText`, the same text as the stream's.
  DigitBlocks(DigitStream stream, TextSource& aheadText, RunStatus& status);
  DigitBlocks(const DigitBlocks&) = delete;
  DigitBlocks& operator=(const DigitBlocks&) = delete;
  ~DigitBlocks() { stop(); }

  // Appends the value of each byte of the next block to `values`, joins the case of their pairs to
  // `letters`, and once that is Typed, appends the block's settled digits (an even number) to
  // `digits` unless it is null. False when the read failed, or the blocks were stopped. After the
  // last block, appends nothing.
  bool next(std::string* digits, std::string& values, PairCase& letters);

  // Reads the first block, if it has not been read, for next() to take: whether the read went
  // well (the dump proved readable).
  bool readFirst();

  // The last block has been taken: the digits taken are the whole dump's.
  bool ended() const { return ended_; }

  // The end of the blocks taken so far, to read on from; null once they are the whole dump.
  const std::shared_ptr<const StreamPoint>& endPoint() const { return end_; }

  // How much of the text the blocks taken so far come from.
  std::uint64_t textRead() const { return textRead_; }

  // Ends the reading ahead, and joins its thread.
  void stop();

 private:
  // Its strings keep their size from one use to the next, as growing a string clears what it
  // adds: only their first `count` digits and count / 2 values are the block's.
  struct Block {
    std::string digits;
    std::string values;  // of each byte, worked out on the reading side
    std::size_t count = 0;
    PairCase letters = PairCase::Digits;  // of its digits
    std::shared_ptr<const StreamPoint> end;
    std::uint64_t textRead = 0;
    bool ended = false;
    bool failed = false;
  };
  static constexpr int kBlocks = 4;

  void produce(Block& block);
  Served readInto(Block& block);
  // The next block read; none once the reader failed or was stopped.
  std::unique_ptr<Block> fetch();

  // The reading side.
  TextSource& aheadText_;
  RunStatus& status_;
  DigitStream stream_;
  std::string tail_;            // the stream's digits that are not settled yet
  std::uint64_t produced_ = 0;  // bytes in the blocks read
  // The blocks go round through it: read into, taken, handed back to be read into again. Where
  // there is no thread, the one block is handed over only when the next is asked for.
  Worker<std::unique_ptr<Block>> reader_;
  std::unique_ptr<Block> spare_;  // without a thread: the block to read into when asked
  // The taking side.
  std::unique_ptr<Block> first_;  // read by readFirst(), not taken yet
  bool begun_ = false;            // a block has been asked for
  std::shared_ptr<const StreamPoint> end_;
  std::uint64_t textRead_ = 0;
  bool ended_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_DIGIT_BLOCKS_H_
