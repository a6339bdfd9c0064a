/*
 * Passes blocks to a worker one at a time; a failed write reaches the caller through the run's
 * status.
 */
#include "engine/background_writer.h"

#include <cerrno>

namespace hexnote {

BackgroundWriter::BackgroundWriter(Write write, RunStatus& status)
    : write_(std::move(write)),
      status_(status),
      worker_(1, &status, [this](std::string_view& block) { return writeOne(block); }) {
  worker_.start();
}

Served BackgroundWriter::writeOne(std::string_view block) {
  if (write_(block)) return Served::More;
  status_.fail(Outcome::WriteError, errno);
  return Served::Stop;  // nothing more is written: the caller, waiting for this block, is told
}

bool BackgroundWriter::write(std::string_view block) {
  if (inFlight_) {
    worker_.back();
    inFlight_ = false;
  }
  // Checked after the wait, so a failed previous block keeps this one from being handed over.
  if (status_.failed() || block.empty()) return !status_.failed();
  inFlight_ = worker_.give(block);
  return inFlight_ && !status_.failed();
}

void BackgroundWriter::finish() {
  // The empty block takes back the last one before the worker ends.
  write(std::string_view());
  worker_.finish();
}

}  // namespace hexnote
