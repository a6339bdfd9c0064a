#include "engine/pipeline.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/dump/byte_stretch.h"
#include "core/dump/dump_window.h"
#include "core/finder/string_finder.h"
#include "core/listing/listing_format.h"
#include "core/listing/string_report.h"
#include "engine/work_queue.h"
#include "platform/worker_thread.h"

namespace hexnote {
namespace {

// What becomes of the walk's results as it goes: the listing, or the report of the strings.
// Failures go to the run's status.
class Delivery {
 public:
  virtual ~Delivery() = default;
  // The bytes [from, to) of the window have settled, and `found` holds the strings accepted since
  // the last call (when they are kept). Returns false once delivering has failed.
  virtual bool deliver(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
                       const std::vector<FoundString>& found) = 0;
  // Whether it needs the strings the walk accepts, which the walk then keeps.
  virtual bool usesFound() const { return false; }
  // Delivers what is left and ends.
  virtual void finish() = 0;
};

// Renders the bytes whose marks have settled into the sink, on a thread of its own while the walk
// goes on, or, when there is no thread to be had, there and then. The walk hands over copies of
// the bytes, so that its window can move on meanwhile; the copies come back to be filled again.
class Renderer : public Delivery {
 public:
  Renderer(const BlockSink& sink, std::size_t blockSize, bool onThread, RunStatus& status)
      : out_(sink, blockSize), status_(status) {
    if (onThread) {
      for (int k = 0; k < kJobs; ++k) spare_.push(std::make_unique<Job>());
      try {
        thread_ = startWorker([this] { run(); });
        return;
      } catch (const std::exception&) {  // no thread: render there and then
      }
    }
    inline_ = std::make_unique<Job>();
  }
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer() override {
    filled_.cancel();
    spare_.cancel();
    if (thread_.joinable()) thread_.join();
  }

  bool deliver(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
               const std::vector<FoundString>&) override {
    // Pieces of bounded size keep the copies small. A piece ends only after a plain byte, where no
    // string goes on: every annotation in it then finds its characters in it. A stretch of strings
    // longer than a piece goes whole.
    constexpr std::uint64_t kPiece = std::uint64_t{256} << 10;
    for (std::uint64_t at = from; at < to;) {
      std::uint64_t cut = to;
      if (to - at > kPiece) {
        cut = at + kPiece;
        while (cut > at && window.mark(cut - 1) != ByteMark::Plain) --cut;
        if (cut == at) cut = to;
      }
      if (!hand(window, at, cut)) return false;
      at = cut;
    }
    return !status_.failed();
  }

  // Renders what was handed over and ends the listing.
  void finish() override {
    filled_.close();
    if (thread_.joinable()) thread_.join();
    if (!status_.failed() && !out_.finish()) status_.fail(Outcome::WriteError);
  }

 private:
  struct Job {
    ByteStretch bytes;  // the bytes to render and their neighbours
    std::uint64_t from = 0;
    std::uint64_t to = 0;
  };
  static constexpr int kJobs = 3;

  bool hand(const DumpWindow& window, std::uint64_t from, std::uint64_t to) {
    std::unique_ptr<Job> job = std::move(inline_);
    if (!job) {
      std::optional<std::unique_ptr<Job>> spare = spare_.pop();
      if (!spare) return false;  // the renderer has failed
      job = std::move(*spare);
    }
    window.copyForListing(job->bytes, from, to);
    job->from = from;
    job->to = to;
    if (thread_.joinable()) return filled_.push(std::move(job));
    const bool rendered = render(*job);
    inline_ = std::move(job);
    return rendered;
  }

  void run() {
    while (std::optional<std::unique_ptr<Job>> job = filled_.pop()) {
      if (!render(**job)) {
        // Nothing more is rendered: the walk, waiting for a spare copy, is told at once.
        filled_.cancel();
        spare_.cancel();
        return;
      }
      spare_.push(std::move(*job));
    }
  }

  // Renders a job; false once the run has failed, here or elsewhere.
  bool render(const Job& job) {
    try {
      // The characters of a string that runs on past the bytes at hand, for its annotation.
      std::unique_ptr<BytesAhead> beyondReader;
      const ListingFormat::ReadBeyond beyond = [&](std::uint64_t i) {
        if (!job.bytes.resume) return BytesAhead::kMissing;
        if (!beyondReader) beyondReader = job.bytes.resume->readOn();
        return beyondReader->value(i);
      };
      if (!format_.render(job.bytes, job.from, job.to, out_, beyond)) {
        status_.fail(Outcome::WriteError);
      }
    } catch (const std::exception&) {  // out of memory
      status_.fail(Outcome::WriteError);
    }
    return !status_.failed();
  }

  ListingFormat format_;
  BlockBuffer out_;
  RunStatus& status_;
  std::unique_ptr<Job> inline_;  // the copy rendered there and then, when there is no thread
  WorkQueue<std::unique_ptr<Job>> filled_{kJobs};  // handed over, to be rendered
  WorkQueue<std::unique_ptr<Job>> spare_{kJobs};   // rendered, to be filled again
  std::thread thread_;
};

// Reports the strings the walk accepts with at least `minCount` characters, as it accepts them, on
// the walk's thread: there are far fewer of them than bytes. Characters past the window are read
// ahead of it.
class Reporter : public Delivery {
 public:
  Reporter(const BlockSink& sink, std::size_t blockSize, std::uint32_t minCount,
           std::uint64_t firstOffset, RunStatus& status)
      : out_(sink, blockSize), minCount_(minCount), firstOffset_(firstOffset), status_(status) {}

  bool deliver(const DumpWindow& window, std::uint64_t, std::uint64_t,
               const std::vector<FoundString>& found) override {
    for (const FoundString& string : found) {
      if (string.count < minCount_) continue;
      if (!settle()) return false;
      FoundString shown = string;
      shown.offset += firstOffset_;
      putReportHead(shown, out_);
      if (!putCharacters(window, string)) return false;
      putReportEnd(out_);
    }
    return settle();
  }

  bool usesFound() const override { return true; }

  void finish() override {
    if (!status_.failed() && !out_.finish()) status_.fail(Outcome::WriteError);
  }

 private:
  bool settle() {
    if (out_.settle()) return true;
    status_.fail(Outcome::WriteError);
    return false;
  }

  bool putCharacters(const DumpWindow& window, const FoundString& string) {
    // A string's characters all follow its count, which the window holds; those it does not hold
    // yet are read ahead of it.
    std::unique_ptr<BytesAhead> ahead;
    for (std::uint64_t k = 0; k < string.count; ++k) {
      if (k % BlockBuffer::kSlack == 0 && !settle()) return false;
      const std::uint64_t i = string.charAt(k);
      if (i < window.end()) {
        out_.put(static_cast<char>(window.value(i)));
        continue;
      }
      if (!ahead) ahead = window.readAhead();
      const int value = ahead->value(i);
      if (value == BytesAhead::kMissing) {  // the walk read it before: the read failed this time
        status_.fail(Outcome::ReadError);
        return false;
      }
      out_.put(static_cast<char>(value));
    }
    return true;
  }

  BlockBuffer out_;
  std::uint32_t minCount_;
  std::uint64_t firstOffset_;
  RunStatus& status_;
};

// How the results are delivered: made once the dump has proved readable.
using MakeDelivery = std::function<std::unique_ptr<Delivery>(RunStatus& status)>;

// Walks the dump and delivers as it goes, until the end or the first failure, which `status` gets.
// `phase` is what running out of memory counts as at the point reached.
void stream(TextSource& text, const MakeDelivery& makeDelivery, std::uint64_t expectedSize,
            const std::function<bool()>& ready, const ProgressReport& progress,
            const PipelineSettings& settings, RunStatus& status, Outcome& phase) {
  const TextReaders& given = settings.readers;
  const TextReaders readers{given.blocks != nullptr ? given.blocks : &text,
                            given.size != nullptr ? given.size : &text,
                            given.ahead != nullptr ? given.ahead : &text};
  TextDump dump(readers,
                {settings.textBlock, settings.countBlock, settings.filter, settings.readOnThread,
                 settings.countOnThread, settings.dumpBytes},
                status);
  // The walk needs up to `reach` bytes ahead of where it is, and bytes are dropped once they are
  // at least half of what the window holds; a block of text adds at most half its size.
  const std::uint64_t holds = 2 * (settings.reach + settings.textBlock) + 2 * settings.textBlock;
  DumpWindow window(
      dump, static_cast<std::size_t>(
                expectedSize == 0 ? holds : std::min<std::uint64_t>(holds, 4 * expectedSize + 64)));
  if (!window.load()) {
    status.fail(Outcome::ReadError);
    return;
  }
  phase = Outcome::WriteError;
  if (ready && !ready()) {
    status.fail(Outcome::WriteError);
    return;
  }

  const std::unique_ptr<Delivery> delivery = makeDelivery(status);
  StringFinder finder(window, settings.reach);
  if (delivery->usesFound()) finder.keepFound();
  std::uint64_t delivered = 0;
  for (;;) {
    const std::uint64_t settled = std::min(finder.walk(), window.end());
    // A read ahead that failed misled the walk: nothing of it goes out.
    if (status.failed()) return;
    if (!delivery->deliver(window, delivered, settled, finder.takeFound())) {
      status.fail(Outcome::WriteError);
      return;
    }
    delivered = settled;
    if (finder.done()) break;
    // The annotation of a string reads its count again: keep the three bytes before.
    window.dropBefore(delivered < 3 ? 0 : delivered - 3);
    if (!window.load()) {
      status.fail(Outcome::ReadError);
      return;
    }
    if (progress) progress(window.textRead(), expectedSize);
  }
  // The walk trusted the size pass and the read-aheads: stop them before the last of the results
  // goes out, so that a failure of theirs is known by then.
  dump.stop();
  if (!status.failed()) delivery->finish();
}

Outcome streamGuarded(TextSource& text, const MakeDelivery& makeDelivery,
                      std::uint64_t expectedSize, const std::function<bool()>& ready,
                      const ProgressReport& progress, const PipelineSettings& settings) {
  RunStatus status;
  Outcome phase = Outcome::ReadError;
  try {
    stream(text, makeDelivery, expectedSize, ready, progress, settings, status, phase);
  } catch (const std::exception&) {  // out of memory
    status.fail(phase);
  }
  // Every thread of the run is joined by now: this is how it ended.
  return status.outcome();
}

// Output blocks no larger than about what a text of `expectedSize` gives: a byte is six characters
// or more in the listing, and at least two in the text.
std::size_t blockSizeFor(std::uint64_t expectedSize) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(
      expectedSize == 0 ? BlockBuffer::kBlockSize : 3 * expectedSize + BlockBuffer::kSlack,
      BlockBuffer::kBlockSize));
}

}  // namespace

Outcome renderListing(TextSource& text, const BlockSink& sink, std::uint64_t expectedSize,
                      const std::function<bool()>& ready, const ProgressReport& progress,
                      const PipelineSettings& settings) {
  const MakeDelivery makeRenderer = [&](RunStatus& status) {
    return std::make_unique<Renderer>(sink, blockSizeFor(expectedSize), settings.renderOnThread,
                                      status);
  };
  return streamGuarded(text, makeRenderer, expectedSize, ready, progress, settings);
}

Outcome renderStrings(TextSource& text, const BlockSink& sink, std::uint32_t minCount,
                      std::uint64_t expectedSize, std::uint64_t firstOffset,
                      const ProgressReport& progress, const PipelineSettings& settings) {
  const MakeDelivery makeReporter = [&](RunStatus& status) {
    return std::make_unique<Reporter>(sink, blockSizeFor(expectedSize), minCount, firstOffset,
                                      status);
  };
  return streamGuarded(text, makeReporter, expectedSize, {}, progress, settings);
}

}  // namespace hexnote
