/*
 * Cuts a stream's digits into blocks of settled pairs and passes them from a reading side to a
 * taking side. produce() fills a block, next() adds it to the caller's strings and gives it back
 * to be filled again, and digits not yet settled wait in tail_ to open the following block. Once
 * the reader has started, stream_, tail_ and produced_ belong to the reading side, so the taker
 * learns how far it got from the block's own fields.
 */
#include "engine/digit_blocks.h"

#include <exception>

#include "core/dump/pair_value.h"

namespace hexnote {

namespace {

// The stream comes by value, so the point gets a copy that reads through its own source and leaves
// the original as it is.
std::shared_ptr<const StreamPoint> pointAt(DigitStream stream, TextSource& text,
                                           const std::string& digits, std::uint64_t first,
                                           RunStatus& status) {
  stream.readFrom(text);
  return std::make_shared<StreamPoint>(std::move(stream), digits, first, status);
}

}  // namespace

DigitBlocks::DigitBlocks(DigitStream stream, TextSource& aheadText, RunStatus& status)
    : aheadText_(aheadText),
      status_(status),
      stream_(std::move(stream)),
      reader_(kBlocks, &status,
              [this](std::unique_ptr<Block>& block) { return readInto(*block); }) {
  // Copied before the reader starts, as its thread may move stream_ from then on.
  end_ = pointAt(stream_, aheadText_, std::string(), 0, status_);
  if (reader_.start()) {
    for (int k = 0; k < kBlocks; ++k) reader_.give(std::make_unique<Block>());
  } else {
    spare_ = std::make_unique<Block>();
  }
}

void DigitBlocks::produce(Block& block) {
  const std::size_t room = tail_.size() + stream_.blockSize() + 8;
  if (block.digits.size() < room) block.digits.resize(room);
  std::size_t end = tail_.copy(block.digits.data(), tail_.size());
  block.failed = !stream_.read(block.digits.data(), end);
  // With 13 characters of which 12 are settled, the block gets 6 values and the last character
  // goes to tail_.
  const std::size_t settled = stream_.settled(end);
  tail_.assign(block.digits, settled, end - settled);
  // Must come before pointAt(), so that the stream copied there counts from the start of the tail
  // stored with it.
  stream_.forget(settled);
  block.count = settled;
  if (block.values.size() < settled / 2) block.values.resize(settled / 2);
  block.letters = pairValues(block.digits.data(), settled / 2, block.values.data());
  produced_ += settled / 2;
  block.ended = stream_.ended();
  block.end = block.ended ? nullptr : pointAt(stream_, aheadText_, tail_, produced_, status_);
  block.textRead = stream_.offset();
  if (block.failed) status_.fail(Outcome::ReadError, stream_.error());
}

Served DigitBlocks::readInto(Block& block) {
  try {
    produce(block);
  } catch (const std::exception&) {  // out of memory
    status_.fail(Outcome::NoMemory);
    return Served::Stop;
  }
  // After the last block, or one whose read failed, the taker is told the end.
  return block.ended || block.failed ? Served::Last : Served::More;
}

std::unique_ptr<DigitBlocks::Block> DigitBlocks::fetch() {
  if (spare_) reader_.give(std::move(spare_));  // no thread: read now
  std::optional<std::unique_ptr<Block>> taken = reader_.back();
  return taken ? std::move(*taken) : nullptr;  // none: the reader failed or was stopped
}

bool DigitBlocks::readFirst() {
  if (!begun_) {
    begun_ = true;
    first_ = fetch();
  }
  return first_ && !first_->failed;
}

bool DigitBlocks::next(std::string* digits, std::string& values, PairCase& letters) {
  if (ended_) return true;
  // Keeps a later readFirst() from fetching a block out of turn.
  begun_ = true;
  std::unique_ptr<Block> block = first_ ? std::move(first_) : fetch();
  if (!block) return false;
  letters = joined(letters, block->letters);
  if (digits != nullptr && letters == PairCase::Typed)
    digits->append(block->digits, 0, block->count);
  values.append(block->values, 0, block->count / 2);
  end_ = std::move(block->end);
  textRead_ = block->textRead;
  ended_ = block->ended;
  const bool failed = block->failed;
  if (reader_.onThread()) {
    if (!ended_ && !failed) reader_.give(std::move(block));
  } else {
    spare_ = std::move(block);
  }
  return !failed;
}

void DigitBlocks::stop() { reader_.cancel(); }

}  // namespace hexnote
