#include "driver/pipeline.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

#include "dump/digit_blocks.h"
#include "dump/digit_stream.h"
#include "dump/dump_size.h"
#include "dump/dump_window.h"
#include "dump/read_ahead.h"
#include "finder/string_finder.h"
#include "listing/listing_format.h"

namespace hexnote {
namespace {

// Counts the dump's bytes on a thread of its own, ahead of the walk, or, when there is no thread to
// be had, once the walk first asks; the count is stopped and its thread joined on every way out.
class SizeCounter {
 public:
  SizeCounter(TextSource& text, bool onThread) : size_([this, &text] { size_.count(text); }) {
    if (!onThread) return;
    try {
      thread_ = std::thread([this, &text] { size_.count(text); });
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
    blocks.readAhead();
    try {
      thread_ = std::thread([&blocks] { blocks.run(); });
    } catch (const std::exception&) {
      blocks.stop();
      throw;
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

Outcome stream(TextSource& text, const BlockSink& sink, std::uint64_t expectedSize,
               const std::function<bool()>& ready, const ProgressReport& progress,
               const PipelineSettings& settings, Outcome& failure) {
  // The walk needs up to `reach` bytes ahead of where it is, and bytes are dropped once they are
  // at least half of what the window holds; a block of text adds at most half its size.
  const std::uint64_t holds = 2 * (settings.reach + settings.textBlock) + 2 * settings.textBlock;
  DigitBlocks blocks(DigitStream(text, settings.textBlock, settings.chunkedFilter));
  const TextReader reader(blocks, settings.readOnThread);
  DumpWindow window(
      blocks, static_cast<std::size_t>(std::min<std::uint64_t>(holds, 4 * expectedSize + 64)));
  if (!window.load()) return Outcome::ReadError;
  failure = Outcome::WriteError;
  if (ready && !ready()) return Outcome::WriteError;

  SizeCounter counter(text, settings.countOnThread);
  StringFinder finder(window, counter.size(), settings.reach);
  ListingFormat format;
  // A byte is six characters or more in the listing, and at least two in the text.
  BlockBuffer out(sink, static_cast<std::size_t>(std::min<std::uint64_t>(
                            3 * expectedSize + BlockBuffer::kSlack, BlockBuffer::kBlockSize)));
  // The characters of a string that runs on past the window, for its annotation.
  std::unique_ptr<ReadAhead> beyondReader;
  const ListingFormat::ReadBeyond beyond = [&](std::uint64_t i) {
    if (!beyondReader || beyondReader->position() < window.end()) {
      beyondReader = std::make_unique<ReadAhead>(window);
    }
    return beyondReader->value(i);
  };

  std::uint64_t rendered = 0;
  for (;;) {
    const std::uint64_t settled = std::min(finder.walk(), window.end());
    if (finder.failed()) return Outcome::ReadError;
    if (!format.render(window, rendered, settled, out, beyond)) return Outcome::WriteError;
    if (beyondReader && beyondReader->failed()) return Outcome::ReadError;
    rendered = settled;
    if (finder.done()) break;
    // The annotation of a string reads its count again: keep the three bytes before.
    window.dropBefore(rendered < 3 ? 0 : rendered - 3);
    if (!window.load()) return Outcome::ReadError;
    if (progress) progress(window.textRead());
  }
  // The walk trusted the count's answers: they hold only if it read without fail.
  if (!counter.finish()) return Outcome::ReadError;
  return out.finish() ? Outcome::Done : Outcome::WriteError;
}

}  // namespace

Outcome renderListing(TextSource& text, const BlockSink& sink, std::uint64_t expectedSize,
                      const std::function<bool()>& ready, const ProgressReport& progress,
                      const PipelineSettings& settings) {
  Outcome failure = Outcome::ReadError;
  try {
    return stream(text, sink, expectedSize, ready, progress, settings, failure);
  } catch (const std::exception&) {  // out of memory, or of threads
    return failure;
  }
}

}  // namespace hexnote
