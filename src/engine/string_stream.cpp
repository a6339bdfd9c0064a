#include "engine/string_stream.h"

#include <optional>
#include <utility>
#include <vector>

namespace hexnote {
namespace {

// Strings handed over at once: enough to keep the hand-overs few, few enough to keep memory
// bounded (the queue holds a few batches).
constexpr std::size_t kBatch = 256;

// Gathers the report's records into batches, and hands each over as it fills.
class Batches : public RecordSink {
 public:
  explicit Batches(WorkQueue<std::vector<StringRecord>>& queue) : queue_(queue) {}

  bool head(const StringHead& string) override {
    filling_.push_back({string.offset,
                        Shape::at(string.shape->id),
                        string.count,
                        {},
                        string.score.score,
                        string.score.reasons});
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

bool StringStream::Run::start(Report report) {
  return batches.start([report = std::move(report)](WorkQueue<std::vector<StringRecord>>& queue) {
    Batches filling(queue);
    const Result result = report(filling);
    filling.flush();
    return result;
  });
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
  if (!run_ || run_->batches.ended()) return false;  // what it still holds was closed away
  Run& run = *run_;
  while (run.taken == run.batch.size()) {
    std::optional<std::vector<StringRecord>> batch = run.batches.next();
    if (!batch) return false;
    run.batch = std::move(*batch);
    run.taken = 0;
  }
  found = std::move(run.batch[run.taken++]);
  return true;
}

std::size_t StringStream::ready() const {
  return run_ && !run_->batches.ended() ? run_->batch.size() - run_->taken : 0;
}

Result StringStream::result() const {
  return run_ ? run_->batches.result() : Result(Outcome::NoMemory);
}

void StringStream::close() {
  if (run_) run_->batches.close();
}

}  // namespace hexnote
