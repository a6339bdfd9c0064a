#include "engine/string_stream.h"

#include <exception>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/listing/report_reader.h"
#include "platform/worker_thread.h"

namespace hexnote {
namespace {

// Strings handed over at once: enough to keep the hand-overs few, few enough to keep memory
// bounded (the queue holds a few batches).
constexpr std::size_t kBatch = 256;

}  // namespace

void StringStream::Run::start(Report report) {
  thread = startWorker([this, report = std::move(report)] { run(report); });
}

void StringStream::Run::run(const Report& report) {
  try {
    std::vector<StringRecord> filling;
    const auto handOver = [this, &filling] {
      if (filling.empty()) return true;
      const bool handed = queue.push(std::move(filling));
      filling = {};
      return handed;
    };
    ReportReader reader([&filling, &handOver](ReportedString& string) {
      filling.push_back(
          {string.offset, Shape::at(string.shape->id), string.count, std::move(string.text)});
      return filling.size() < kBatch || handOver();
    });
    result = report([&reader, &handOver](std::string_view block) {
      // The last, empty block: what is left goes too.
      return block.empty() ? reader.finish() && handOver() : reader.read(block);
    });
  } catch (const std::exception&) {
    result = Result(Outcome::NoMemory);
  }
  queue.close();
}

void StringStream::Run::join() {
  if (thread.joinable()) thread.join();
  ended = true;
}

StringStream::StringStream(std::unique_ptr<Run> run) : run_(std::move(run)) {}
StringStream::StringStream(StringStream&&) noexcept = default;
StringStream& StringStream::operator=(StringStream&& other) noexcept {
  if (this != &other) {
    close();
    run_ = std::move(other.run_);
  }
  return *this;
}
StringStream::~StringStream() { close(); }

bool StringStream::next(StringRecord& found) {
  if (!run_ || run_->ended) return false;
  Run& run = *run_;
  while (run.taken == run.batch.size()) {
    std::optional<std::vector<StringRecord>> batch = run.queue.pop();
    if (!batch) {
      run.join();
      return false;
    }
    run.batch = std::move(*batch);
    run.taken = 0;
  }
  found = std::move(run.batch[run.taken++]);
  return true;
}

Result StringStream::result() const { return run_ ? run_->result : Result(Outcome::NoMemory); }

void StringStream::close() {
  if (!run_ || run_->ended) return;
  // The report's next hand-over fails, and it stops there.
  run_->queue.cancel();
  run_->join();
  if (run_->result.ok()) return;  // it had ended anyway
  run_->result = Result(Outcome::OutputError);
}

}  // namespace hexnote
