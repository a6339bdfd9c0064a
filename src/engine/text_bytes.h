// The bytes of a dump read from its text, for the window and the walk: blocks of bytes read ahead
// on a thread, the size pass started at the first question, and read-aheads forked from the end of
// the blocks taken. Every one of them reports a failed read to the run's status.
#ifndef HEXNOTE_ENGINE_TEXT_BYTES_H_
#define HEXNOTE_ENGINE_TEXT_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/dump/dump_source.h"
#include "engine/digit_blocks.h"
#include "engine/dump_size.h"
#include "engine/run_status.h"
#include "engine/tuning.h"
#include "platform/text_source.h"

namespace hexnote {

// Where each of a run's readers reads its text: the same text, unless a test puts another in front
// of one of them to make it fail.
struct TextReaders {
  TextSource* blocks;  // the blocks of the window
  TextSource* size;    // the size pass
  TextSource* ahead;   // every read-ahead

  static TextReaders of(TextSource& text) { return {&text, &text, &text}; }
};

// The core's way of filtering characters that the tuning asks for.
inline FilterPath filterPathOf(Tuning::Filter filter) {
  switch (filter) {
    case Tuning::Filter::Chunks32:
      return FilterPath::Chunks32;
    case Tuning::Filter::Chunks16:
      return FilterPath::Chunks16;
    case Tuning::Filter::OneByOne:
      return FilterPath::OneByOne;
    case Tuning::Filter::Fastest:
      break;
  }
  return FilterPath::Fastest;
}

// Told now and then how much of the text has been read, and how much there is (0 when unknown).
using ProgressReport = std::function<void(std::uint64_t textRead, std::uint64_t textSize)>;

class TextBytes : public DumpSource {
 public:
  // `knownBytes`: how many bytes the dump has, when a pass over the same text has told already;
  // then none is counted again. `progress`, when given, is told after each block how far the
  // reading is, of `textSize` characters (0 when not known). `textEnd`, when not 0, is where the
  // text ends, known ahead.
  TextBytes(const TextReaders& text, const Tuning& tuning, std::optional<std::uint64_t> knownBytes,
            RunStatus& status, ProgressReport progress = {}, std::uint64_t textSize = 0,
            std::uint64_t textEnd = 0)
      : blocks_(DigitStream(*text.blocks, tuning.textBlock, filterPathOf(tuning.filter)),
                *text.ahead, status),
        size_(*text.size, tuning.countBlock, status, filterPathOf(tuning.filter), textEnd),
        knownBytes_(knownBytes),
        status_(status),
        progress_(std::move(progress)),
        textSize_(textSize) {}

  bool next(std::string* digits, std::string& values, PairCase& letters) override {
    const bool read = blocks_.next(digits, values, letters);
    if (progress_) progress_(blocks_.textRead(), textSize_);
    return read;
  }
  // Reads the first block ahead of the walk, which then takes it: whether the read went well.
  bool readFirst() { return blocks_.readFirst(); }
  bool ended() const override { return blocks_.ended(); }
  std::uint64_t textRead() const override { return blocks_.textRead(); }
  std::shared_ptr<const ReadOnPoint> endPoint() const override { return blocks_.endPoint(); }
  DumpExtent extentPast(std::uint64_t index) override {
    return knownBytes_ ? DumpExtent{*knownBytes_, true} : size_.extentPast(index);
  }
  bool sound() const override { return !status_.failed(); }
  // Ends the reading and the size pass, and joins their threads.
  bool finish() override {
    blocks_.stop();
    size_.stop();
    return sound();
  }

 private:
  DigitBlocks blocks_;
  DumpSize size_;
  std::optional<std::uint64_t> knownBytes_;
  RunStatus& status_;
  ProgressReport progress_;
  std::uint64_t textSize_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_TEXT_BYTES_H_
