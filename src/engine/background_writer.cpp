/*
 * Passes each block to a worker through one single-slot queue and takes an acknowledgement back
 * through another, so at most one block is in flight. Without a worker, write() writes the block
 * before it returns.
 */
#include "engine/background_writer.h"

#include <cerrno>
#include <exception>

#include "platform/worker_thread.h"

namespace hexnote {

BackgroundWriter::BackgroundWriter(Write write, RunStatus& status, bool onThread)
    : write_(std::move(write)), status_(status) {
  if (!onThread) return;
  try {
    thread_ = startWorker([this] { run(); });
  } catch (const std::exception&) {  // no thread: write() writes each block itself
  }
}

BackgroundWriter::~BackgroundWriter() {
  blocks_.cancel();
  written_.cancel();
  if (thread_.joinable()) thread_.join();
}

bool BackgroundWriter::writeHere(std::string_view block) {
  if (write_(block)) return true;
  status_.fail(Outcome::WriteError, errno);
  return false;
}

bool BackgroundWriter::write(std::string_view block) {
  if (!thread_.joinable()) return !status_.failed() && (block.empty() || writeHere(block));
  if (inFlight_) {
    // Takes the previous block's acknowledgement; after a failed write the worker has cancelled
    // this queue, which ends the wait.
    written_.pop();
    inFlight_ = false;
  }
  if (status_.failed() || block.empty()) return !status_.failed();
  inFlight_ = blocks_.push(block);
  return inFlight_ && !status_.failed();
}

void BackgroundWriter::finish() {
  write(std::string_view());
  // The empty write has already waited for the block in flight, so closing only ends the worker's
  // loop.
  blocks_.close();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::run() {
  while (const std::optional<std::string_view> block = blocks_.pop()) {
    if (!writeHere(*block)) {
      // Nothing more is written: the caller, waiting for this block, is told at once.
      written_.cancel();
      blocks_.cancel();
      return;
    }
    if (!written_.push(true)) return;
  }
}

}  // namespace hexnote
