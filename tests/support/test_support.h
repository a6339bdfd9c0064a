// Shorthands for the tests of the engine: text as a TextSource, and the streaming engine's listing
// and report of a text.
#ifndef HEXNOTE_TESTS_TEST_SUPPORT_H_
#define HEXNOTE_TESTS_TEST_SUPPORT_H_

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/listing/string_report.h"
#include "engine/hexnote.h"
#include "engine/pipeline.h"
#include "platform/text_source.h"
#include "support/core_support.h"

namespace hexnote::test {

// Text held in memory; `failAt`, when set, makes every read from that offset on fail.
class StringText : public TextSource {
 public:
  explicit StringText(std::string text, std::uint64_t failAt = UINT64_MAX)
      : text_(std::move(text)), failAt_(failAt) {}

  // Counts the characters it gives into `read`, and fails every read once they pass `budget`.
  StringText(std::string text, std::atomic<std::uint64_t>& read, std::uint64_t budget)
      : text_(std::move(text)), failAt_(UINT64_MAX), read_(&read), budget_(budget) {}

  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= failAt_ || (read_ != nullptr && *read_ > budget_)) return -1;
    if (offset >= text_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, text_.size() - offset);
    std::memcpy(buffer, text_.data() + offset, n);
    if (read_ != nullptr) *read_ += n;
    return static_cast<std::int64_t>(n);
  }

 private:
  std::string text_;
  std::uint64_t failAt_;
  std::atomic<std::uint64_t>* read_ = nullptr;
  std::uint64_t budget_ = 0;
};

// A text the tests hold, as the front door reads a caller's text: through a function that keeps it.
inline ReadText readerOf(std::shared_ptr<TextSource> text) {
  return [text = std::move(text)](std::uint64_t offset, char* buffer, std::size_t size) {
    return text->readAt(offset, buffer, size);
  };
}

// Tuning that cuts the work finely: small text blocks, the smallest reach.
inline Tuning fine(std::size_t textBlock, bool onThreads = true,
                   Tuning::Filter filter = Tuning::Filter::Fastest) {
  Tuning tuning;
  tuning.textBlock = textBlock;
  tuning.reach = 1 << 16;
  tuning.filter = filter;
  tuning.threads = onThreads;
  tuning.countBlock = 4 * textBlock + 3;  // so that the size pass cuts the text in two too
  return tuning;
}

// What the engine's walk gives for the text that `readers` read.
inline PipelineInput pipelineOf(const TextReaders& readers, std::uint64_t textSize,
                                const Tuning& tuning) {
  PipelineInput input{readers, textSize, std::nullopt, tuning, {}};
  input.textEnd = textSize;
  return input;
}

// The listing the streaming engine renders for `text`, read by `readers` when given.
inline std::string streamListing(std::string_view text, const Tuning& tuning = {},
                                 Outcome* outcome = nullptr, const TextReaders* readers = nullptr) {
  StringText source{std::string(text)};
  std::string listing;
  RunStatus status(tuning.threads);
  {
    std::unique_ptr<WalkReceiver> receiver = makeListingReceiver(
        [&listing](std::string_view block) {
          listing.append(block);
          return true;
        },
        blockSizeFor(text.size()), status);
    runWalk(pipelineOf(readers ? *readers : TextReaders::of(source), text.size(), tuning),
            *receiver, status);
  }
  if (outcome != nullptr) *outcome = status.result().outcome;
  return listing;
}

// The report of the strings with at least `minCount` characters that the streaming engine renders
// for `text`, read by `readers` when given.
inline std::string streamReport(std::string_view text, std::uint32_t minCount,
                                const Tuning& tuning = {}, Outcome* outcome = nullptr,
                                const TextReaders* readers = nullptr,
                                const std::vector<const StringShape*>& shapes = pairedShapes()) {
  StringText source{std::string(text)};
  std::string report;
  RunStatus status(tuning.threads);
  ReportLines lines(report, minCount, 0, shapes, blockSizeFor(text.size()));
  runWalk(pipelineOf(readers ? *readers : TextReaders::of(source), text.size(), tuning),
          lines.report, status);
  if (outcome != nullptr) *outcome = status.result().outcome;
  return report;
}

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_TEST_SUPPORT_H_
