#include "engine/string_stream.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace hexnote {
namespace {

// Strings handed over at once: enough to keep the hand-overs few, few enough to keep memory
// bounded (the queue holds a few batches).
constexpr std::size_t kBatch = 256;

}  // namespace

bool StringStream::Run::start(Report report) {
  return worker_.start() && worker_.give(std::move(report));
}

namespace {

// Gathers the report's records into batches, and hands each over as it fills.
class Batches : public RecordSink {
 public:
  explicit Batches(WorkQueue<std::vector<StringRecord>>& queue) : queue_(queue) {}

  bool head(const StringHead& string) override {
    filling_.push_back({string.offset, Shape::at(string.shape->id), string.count, {}});
    whole_ = false;
    return true;
  }
  bool text(std::string_view piece) override {
    filling_.back().text.append(piece);
    return true;
  }
  bool end() override {
    whole_ = true;
    return filling_.size() < kBatch || handOver();
  }
  bool finish() override { return handOver(); }

  // Hands over what is whole, once the report ended, however it ended.
  void flush() {
    if (!whole_) filling_.pop_back();
    whole_ = true;
    handOver();
  }

 private:
  bool handOver() {
    if (filling_.empty()) return true;
    const bool handed = queue_.push(std::move(filling_));
    filling_ = {};
    return handed;
  }

  WorkQueue<std::vector<StringRecord>>& queue_;
  std::vector<StringRecord> filling_;
  bool whole_ = true;  // the last record has its whole text
};

}  // namespace

void StringStream::Run::run(const Report& report) {
  try {
    Batches batches(queue);
    result = report(batches);
    batches.flush();
  } catch (const std::exception&) {
    result = Result(Outcome::NoMemory);
  }
  queue.close();
}

void StringStream::Run::join() {
  worker_.finish();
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
