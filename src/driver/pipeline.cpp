#include "driver/pipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "dump/byte_stretch.h"
#include "dump/digit_blocks.h"
#include "dump/digit_stream.h"
#include "dump/dump_size.h"
#include "dump/dump_window.h"
#include "dump/read_ahead.h"
#include "finder/string_finder.h"
#include "listing/listing_format.h"
#include "listing/string_report.h"
#include "listing/worker_thread.h"

namespace hexnote {
namespace {

// Counts the dump's bytes on a thread of its own, ahead of the walk, or, when there is no thread to
// be had, once the walk first asks; the count is stopped and its thread joined on every way out.
class SizeCounter {
 public:
  SizeCounter(TextSource& text, bool onThread) : size_([this, &text] { size_.count(text); }) {
    if (!onThread) return;
    try {
      thread_ = startWorker([this, &text] { size_.count(text); });
      size_.started();
    } catch (const std::exception&) {  // no thread: count when first asked, then walk on
    }
  }
  SizeCounter(const SizeCounter&) = delete;
  SizeCounter& operator=(const SizeCounter&) = delete;
  ~SizeCounter() { finish(); }

  DumpSize& size() { return size_; }

  // Ends the count; whether it read the text without fail as far as it went.
  bool finish() {
    size_.stop();
    if (thread_.joinable()) thread_.join();
    return !size_.failed();
  }

 private:
  DumpSize size_;
  std::thread thread_;
};

// Reads the text ahead on a thread of its own, or, when there is no thread to be had, lets the
// blocks be read as they are asked for; the thread is stopped and joined on every way out.
class TextReader {
 public:
  explicit TextReader(DigitBlocks& blocks, bool onThread) : blocks_(blocks) {
    if (!onThread) return;
    blocks.readAhead(true);
    try {
      thread_ = startWorker([&blocks] { blocks.run(); });
    } catch (const std::exception&) {  // no thread: read each block when it is asked for
      blocks.readAhead(false);
    }
  }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader() {
    blocks_.stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  DigitBlocks& blocks_;
  std::thread thread_;
};

// What becomes of the walk's results as it goes: the listing, or the report of the strings.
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
  virtual Outcome finish() = 0;
};

// Renders the bytes whose marks have settled into the sink, on a thread of its own while the walk
// goes on, or, when there is no thread to be had, there and then. The walk hands over copies of
// the bytes, so that its window can move on meanwhile; the thread is stopped and joined on every
// way out.
class Renderer : public Delivery {
 public:
  Renderer(const BlockSink& sink, std::size_t blockSize, bool onThread) : out_(sink, blockSize) {
    if (!onThread) return;
    try {
      thread_ = startWorker([this] { run(); });
    } catch (const std::exception&) {  // no thread: render there and then
    }
  }
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer() override { stop(); }

  bool deliver(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
               const std::vector<FoundString>&) override {
    return render(window, from, to);
  }

  // Hands over bytes [from, to) of the window, whose marks have settled. Waits while the renderer
  // is behind. Returns false once rendering has failed.
  bool render(const DumpWindow& window, std::uint64_t from, std::uint64_t to) {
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
    return failure_ == Outcome::Done;
  }

  // Renders what is left and ends the listing.
  Outcome finish() override {
    stop();
    if (failure_ != Outcome::Done) return failure_;
    return out_.finish() ? Outcome::Done : Outcome::WriteError;
  }

 private:
  struct Job {
    ByteStretch bytes;  // the bytes to render and their neighbours
    std::uint64_t from = 0;
    std::uint64_t to = 0;
  };
  static constexpr int kJobs = 3;

  bool hand(const DumpWindow& window, std::uint64_t from, std::uint64_t to) {
    // The three bytes before hold the count of an annotation; a narrow string's characters run up
    // to two bytes past the last settled byte, and longer strings' are read on past the window.
    const std::uint64_t first = std::max(from < 3 ? 0 : from - 3, window.first());
    const std::uint64_t last = std::min(to + 3, window.end());
    if (!thread_.joinable()) {
      window.copyTo(jobs_[0].bytes, first, last);
      jobs_[0].from = from;
      jobs_[0].to = to;
      renderJob(jobs_[0]);
      return failure_ == Outcome::Done;
    }
    Job* job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return filled_ < kJobs || failure_ != Outcome::Done; });
      if (failure_ != Outcome::Done) return false;
      job = &jobs_[nextIn_];
    }
    window.copyTo(job->bytes, first, last);
    job->from = from;
    job->to = to;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      nextIn_ = (nextIn_ + 1) % kJobs;
      ++filled_;
    }
    changed_.notify_all();
    return true;
  }

  void run() {
    for (;;) {
      Job* job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return filled_ > 0 || stopped_; });
        if (filled_ == 0 || failure_ != Outcome::Done) return;
        job = &jobs_[nextOut_];
      }
      renderJob(*job);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        nextOut_ = (nextOut_ + 1) % kJobs;
        --filled_;
      }
      changed_.notify_all();
    }
  }

  void renderJob(Job& job) {
    Outcome outcome = Outcome::Done;
    try {
      // The characters of a string that runs on past the bytes at hand, for its annotation.
      std::unique_ptr<ReadAhead> beyondReader;
      const ListingFormat::ReadBeyond beyond = [&](std::uint64_t i) {
        if (!job.bytes.resume) return ReadAhead::kMissing;
        if (!beyondReader) beyondReader = std::make_unique<ReadAhead>(job.bytes);
        return beyondReader->value(i);
      };
      if (!format_.render(job.bytes, job.from, job.to, out_, beyond)) {
        outcome = Outcome::WriteError;
      } else if (beyondReader && beyondReader->failed()) {
        outcome = Outcome::ReadError;
      }
    } catch (const std::exception&) {  // out of memory
      outcome = Outcome::WriteError;
    }
    if (outcome != Outcome::Done) {
      const std::lock_guard<std::mutex> lock(mutex_);
      failure_ = outcome;
      changed_.notify_all();
    }
  }

  // Lets the thread render what it was handed, and joins it.
  void stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  ListingFormat format_;
  BlockBuffer out_;
  Job jobs_[kJobs];
  std::mutex mutex_;
  std::condition_variable changed_;
  int filled_ = 0;  // jobs handed over and not yet rendered
  int nextIn_ = 0;
  int nextOut_ = 0;
  bool stopped_ = false;
  std::atomic<Outcome> failure_{Outcome::Done};  // set, under the lock, by a failed rendering
  std::thread thread_;                           // last: starts once everything it uses is ready
};

// Reports the strings the walk accepts with at least `minCount` characters, as it accepts them, on
// the walk's thread: there are far fewer of them than bytes. Characters past the window are read
// ahead of it.
class Reporter : public Delivery {
 public:
  Reporter(const BlockSink& sink, std::size_t blockSize, std::uint32_t minCount,
           std::uint64_t firstOffset)
      : out_(sink, blockSize), minCount_(minCount), firstOffset_(firstOffset) {}

  bool deliver(const DumpWindow& window, std::uint64_t, std::uint64_t,
               const std::vector<FoundString>& found) override {
    for (const FoundString& string : found) {
      if (string.count < minCount_) continue;
      if (!out_.settle()) return false;
      FoundString shown = string;
      shown.offset += firstOffset_;
      putReportHead(shown, out_);
      if (!putCharacters(window, string)) return false;
      putReportEnd(out_);
    }
    return out_.settle();
  }

  bool usesFound() const override { return true; }

  Outcome finish() override {
    if (failed_) return Outcome::ReadError;
    return out_.finish() ? Outcome::Done : Outcome::WriteError;
  }

 private:
  bool putCharacters(const DumpWindow& window, const FoundString& string) {
    // A string's characters all follow its count, which the window holds; those it does not hold
    // yet are read ahead of it.
    std::unique_ptr<ReadAhead> ahead;
    for (std::uint64_t k = 0; k < string.count; ++k) {
      if (k % BlockBuffer::kSlack == 0 && !out_.settle()) return false;
      const std::uint64_t i = string.charAt(k);
      if (i < window.end()) {
        out_.put(static_cast<char>(window.value(i)));
        continue;
      }
      if (!ahead) ahead = std::make_unique<ReadAhead>(window);
      const int value = ahead->value(i);
      if (value == ReadAhead::kMissing) {  // the walk read it before: the read failed this time
        failed_ = true;
        return false;
      }
      out_.put(static_cast<char>(value));
    }
    return true;
  }

  BlockBuffer out_;
  std::uint32_t minCount_;
  std::uint64_t firstOffset_;
  bool failed_ = false;
};

// How the results are delivered: made once the dump has proved readable.
using MakeDelivery = std::function<std::unique_ptr<Delivery>()>;

Outcome stream(TextSource& text, const MakeDelivery& makeDelivery, std::uint64_t expectedSize,
               const std::function<bool()>& ready, const ProgressReport& progress,
               const PipelineSettings& settings, Outcome& failure) {
  // The walk needs up to `reach` bytes ahead of where it is, and bytes are dropped once they are
  // at least half of what the window holds; a block of text adds at most half its size.
  const std::uint64_t holds = 2 * (settings.reach + settings.textBlock) + 2 * settings.textBlock;
  DigitBlocks blocks(DigitStream(text, settings.textBlock, settings.chunkedFilter));
  const TextReader reader(blocks, settings.readOnThread);
  DumpWindow window(
      blocks,
      static_cast<std::size_t>(
          expectedSize == 0 ? holds : std::min<std::uint64_t>(holds, 4 * expectedSize + 64)));
  if (!window.load()) return Outcome::ReadError;
  failure = Outcome::WriteError;
  if (ready && !ready()) return Outcome::WriteError;

  SizeCounter counter(text, settings.countOnThread);
  const std::unique_ptr<Delivery> delivery = makeDelivery();
  StringFinder finder(window, counter.size(), settings.reach);
  if (delivery->usesFound()) finder.keepFound();

  std::uint64_t rendered = 0;
  for (;;) {
    const std::uint64_t settled = std::min(finder.walk(), window.end());
    if (finder.failed()) return Outcome::ReadError;
    if (!delivery->deliver(window, rendered, settled, finder.takeFound())) {
      return delivery->finish();
    }
    rendered = settled;
    if (finder.done()) break;
    // The annotation of a string reads its count again: keep the three bytes before.
    window.dropBefore(rendered < 3 ? 0 : rendered - 3);
    if (!window.load()) return Outcome::ReadError;
    if (progress) progress(window.textRead(), expectedSize);
  }
  // The walk trusted the count's answers: they hold only if it read without fail.
  if (!counter.finish()) return Outcome::ReadError;
  return delivery->finish();
}

Outcome streamGuarded(TextSource& text, const MakeDelivery& makeDelivery,
                      std::uint64_t expectedSize, const std::function<bool()>& ready,
                      const ProgressReport& progress, const PipelineSettings& settings) {
  Outcome failure = Outcome::ReadError;
  try {
    return stream(text, makeDelivery, expectedSize, ready, progress, settings, failure);
  } catch (const std::exception&) {  // out of memory, or of threads
    return failure;
  }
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
  const MakeDelivery makeRenderer = [&] {
    return std::make_unique<Renderer>(sink, blockSizeFor(expectedSize), settings.renderOnThread);
  };
  return streamGuarded(text, makeRenderer, expectedSize, ready, progress, settings);
}

Outcome renderStrings(TextSource& text, const BlockSink& sink, std::uint32_t minCount,
                      std::uint64_t expectedSize, std::uint64_t firstOffset,
                      const ProgressReport& progress, const PipelineSettings& settings) {
  const MakeDelivery makeReporter = [&] {
    return std::make_unique<Reporter>(sink, blockSizeFor(expectedSize), minCount, firstOffset);
  };
  return streamGuarded(text, makeReporter, expectedSize, {}, progress, settings);
}

}  // namespace hexnote
