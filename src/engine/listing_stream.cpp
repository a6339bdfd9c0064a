/*
 * Hands out a run's listing block by block, recycling the caller's used strings, and stops the
 * request on close, replacement or destruction.
 */
#include "engine/listing_stream.h"

#include <optional>
#include <utility>

namespace hexnote {

ListingStream::ListingStream(std::unique_ptr<Run> run) : run_(std::move(run)) {}
ListingStream::ListingStream(ListingStream&&) noexcept = default;
ListingStream& ListingStream::operator=(ListingStream&& other) noexcept {
  if (this != &other) {
    close();
    run_ = std::move(other.run_);
  }
  return *this;
}
ListingStream::~ListingStream() { close(); }

bool ListingStream::next(std::string& block) {
  if (!run_) return false;
  // The caller's old text is given up here, even when no block follows.
  if (block.capacity() > 0) run_->spares.tryPush(std::move(block));
  std::optional<std::string> made = run_->blocks.next();
  if (!made) return false;
  block = std::move(*made);
  return true;
}

Result ListingStream::result() const {
  // A moved-from stream has no run and reports NoMemory.
  return run_ ? run_->blocks.result() : Result(Outcome::NoMemory);
}

void ListingStream::close() {
  if (run_) run_->blocks.close();
}

}  // namespace hexnote
