/*
 * Turns text into blocks of settled digits and their byte values, carrying unsettled digits over
 * to the next block. Read ahead, blocks pass through a ring of slots whose indices and fill count
 * the mutex guards, while their contents are filled and copied outside it. Taking a block also
 * moves the resume point to its end.
 */
#include "dump/digit_blocks.h"

#include <exception>

#include "dump/hex_dump.h"

namespace hexnote {

DigitBlocks::DigitBlocks(DigitStream stream) : stream_(stream), resume_(std::move(stream)) {}

void DigitBlocks::produce(Block& block) {
  block.digits.assign(tail_);
  block.failed = !stream_.read(block.digits);
  const std::size_t settled = stream_.settled(block.digits);
  tail_.assign(block.digits, settled, std::string::npos);
  block.digits.resize(settled);
  // The carried digits now open the output, so the stream must forget the removed ones before it
  // is copied for resuming.
  stream_.forget(settled);
  block.values.resize(settled / 2);
  pairValues(block.digits.data(), settled / 2, block.values.data());
  block.resume = stream_;
  block.resumeOut = tail_;
  block.ended = stream_.ended();
}

void DigitBlocks::take(Block& block, std::string& digits, std::string& values) {
  digits.append(block.digits);
  values.append(block.values);
  resume_ = *block.resume;
  resumeOut_ = block.resumeOut;
  ended_ = block.ended;
}

void DigitBlocks::run() {
  try {
    readAll();
  } catch (const std::exception&) {  // out of memory: the taking side sees a failed read
    stop();
  }
}

void DigitBlocks::readAll() {
  for (;;) {
    Block* block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return filled_ < kBlocks || stopped_; });
      if (stopped_) return;
      block = &blocks_[nextIn_];
    }
    // Needs no lock: the taker cannot reach this slot until filled_ counts it.
    produce(*block);
    const bool last = block->ended || block->failed;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      nextIn_ = (nextIn_ + 1) % kBlocks;
      ++filled_;
    }
    changed_.notify_all();
    if (last) return;
  }
}

void DigitBlocks::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool DigitBlocks::next(std::string& digits, std::string& values) {
  if (ended_) return true;
  if (!ahead_) {
    produce(blocks_[0]);
    take(blocks_[0], digits, values);
    return !blocks_[0].failed;
  }
  Block* block;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return filled_ > 0 || stopped_; });
    // Blocks filled before a stop are still handed out; only an empty ring fails.
    if (filled_ == 0) return false;  // stopped before the block came
    block = &blocks_[nextOut_];
  }
  take(*block, digits, values);
  // Copied before the slot is released, since the reading thread may then overwrite it.
  const bool failed = block->failed;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    nextOut_ = (nextOut_ + 1) % kBlocks;
    --filled_;
  }
  changed_.notify_all();
  return !failed;
}

}  // namespace hexnote
