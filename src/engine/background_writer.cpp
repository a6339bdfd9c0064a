#include "engine/background_writer.h"

#include <exception>

#include "platform/worker_thread.h"

namespace hexnote {

BackgroundWriter::BackgroundWriter(Write write) : write_(std::move(write)) {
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

bool BackgroundWriter::write(std::string_view block) {
  if (!ok_) return false;
  if (!thread_.joinable()) {
    ok_ = block.empty() || write_(block);
    return ok_;
  }
  if (inFlight_) {
    const std::optional<bool> done = written_.pop();
    inFlight_ = false;
    ok_ = done.value_or(false);
  }
  if (!ok_ || block.empty()) return ok_;
  inFlight_ = blocks_.push(block);
  ok_ = inFlight_;
  return ok_;
}

bool BackgroundWriter::finish() {
  const bool ok = write(std::string_view());
  blocks_.close();
  if (thread_.joinable()) thread_.join();
  return ok;
}

void BackgroundWriter::run() {
  while (const std::optional<std::string_view> block = blocks_.pop()) {
    if (!written_.push(write_(*block))) return;
  }
}

}  // namespace hexnote
