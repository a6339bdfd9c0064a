/*
 * Cuts the digit stream into blocks of settled digits with their byte values, carrying unsettled
 * digits over to the next block in tail_. With a worker, four Block objects circulate: from spare_
 * through produce() into filled_, then through next() back to spare_. Without one, next() fills
 * the single inline_ block itself.
 */
#include "engine/digit_blocks.h"

#include <exception>

#include "core/dump/pair_value.h"
#include "platform/worker_thread.h"

namespace hexnote {

namespace {

std::shared_ptr<const StreamPoint> pointAt(DigitStream stream, TextSource& text,
                                           const std::string& digits, std::uint64_t first,
                                           RunStatus& status) {
  stream.readFrom(text);
  return std::make_shared<StreamPoint>(std::move(stream), digits, first, status);
}

}  // namespace

DigitBlocks::DigitBlocks(DigitStream stream, TextSource& aheadText, RunStatus& status,
                         bool onThread)
    : aheadText_(aheadText), status_(status), stream_(std::move(stream)) {
  // Made before the worker starts, because stream_ belongs to the reading side from then on.
  end_ = pointAt(stream_, aheadText_, std::string(), 0, status_);
  if (onThread) {
    for (int k = 0; k < kBlocks; ++k) spare_.push(std::make_unique<Block>());
    try {
      thread_ = startWorker([this] { readAll(); });
      return;
    } catch (const std::exception&) {  // no thread: read each block when it is asked for
    }
  }
  inline_ = std::make_unique<Block>();
}

void DigitBlocks::produce(Block& block) {
  // The room DigitStream::read requires: with 3 digits in the tail and blocks of 262144
  // characters, 262155.
  const std::size_t room = tail_.size() + stream_.blockSize() + 8;
  if (block.digits.size() < room) block.digits.resize(room);
  std::size_t end = tail_.copy(block.digits.data(), tail_.size());
  block.failed = !stream_.read(block.digits.data(), end);
  const std::size_t settled = stream_.settled(end);
  // If end is 1001 and settled is 998, the last 3 digits wait in tail_ and the block holds 499
  // values.
  tail_.assign(block.digits, settled, end - settled);
  // The tail starts the next buffer at index 0, so the filter's positions must move back by the
  // same count.
  stream_.forget(settled);
  block.count = settled;
  if (block.values.size() < settled / 2) block.values.resize(settled / 2);
  block.letters = pairValues(block.digits.data(), settled / 2, block.values.data());
  produced_ += settled / 2;
  block.ended = stream_.ended();
  // Made after forget(), so the copied stream counts from the start of the tail_ that goes with
  // it.
  block.end = block.ended ? nullptr : pointAt(stream_, aheadText_, tail_, produced_, status_);
  block.textRead = stream_.offset();
  if (block.failed) status_.fail(Outcome::ReadError, stream_.error());
}

void DigitBlocks::readAll() {
  try {
    while (std::optional<std::unique_ptr<Block>> block = spare_.pop()) {
      produce(**block);
      const bool last = (*block)->ended || (*block)->failed;
      // A failed block is pushed too: next() hands over what it holds, then returns false.
      if (!filled_.push(std::move(*block)) || last) break;
    }
  } catch (const std::exception&) {  // out of memory
    status_.fail(Outcome::NoMemory);
  }
  // The taker drains what was read, and is then told the end.
  filled_.close();
}

bool DigitBlocks::next(std::string* digits, std::string& values, PairCase& letters) {
  if (ended_) return true;
  std::unique_ptr<Block> block;
  if (inline_) {
    produce(*inline_);
    block = std::move(inline_);
  } else if (std::optional<std::unique_ptr<Block>> filled = filled_.pop()) {
    block = std::move(*filled);
  } else {
    return false;  // the reader failed or was stopped before this block
  }
  letters = joined(letters, block->letters);
  // The case is joined first, so the block that turns it Typed is appended itself; digits of the
  // blocks before it are not.
  if (digits != nullptr && letters == PairCase::Typed)
    digits->append(block->digits, 0, block->count);
  values.append(block->values, 0, block->count / 2);
  end_ = std::move(block->end);
  textRead_ = block->textRead;
  ended_ = block->ended;
  // Kept now, as block is moved away before the return.
  const bool failed = block->failed;
  if (thread_.joinable()) {
    spare_.push(std::move(block));
  } else {
    inline_ = std::move(block);
  }
  return !failed;
}

void DigitBlocks::stop() {
  filled_.cancel();
  spare_.cancel();
  if (thread_.joinable()) thread_.join();
}

}  // namespace hexnote
