// A dump read from its text, for the window and the walk: blocks of bytes read ahead on a thread,
// the size pass started at the first question, and read-aheads forked from the end of the blocks
// taken. Every one of them reports a failed read to the run's status.
#ifndef HEXNOTE_ENGINE_TEXT_DUMP_H_
#define HEXNOTE_ENGINE_TEXT_DUMP_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/dump/dump_source.h"
#include "core/dump/line_filter.h"
#include "engine/digit_blocks.h"
#include "engine/dump_size.h"
#include "engine/run_status.h"
#include "platform/text_source.h"

namespace hexnote {

// Where each of a run's readers reads its text: the same source, unless a test puts another in
// front of one of them.
struct TextReaders {
  TextSource* blocks = nullptr;  // the blocks of the window
  TextSource* size = nullptr;    // the size pass
  TextSource* ahead = nullptr;   // every read-ahead
};

class TextDump : public DumpSource {
 public:
  struct Settings {
    std::size_t textBlock;
    std::size_t countBlock;
    FilterPath filter;
    bool readOnThread;
    bool countOnThread;
    std::optional<std::uint64_t> dumpBytes;  // known already: no size pass
  };

  TextDump(const TextReaders& text, const Settings& settings, RunStatus& status)
      : blocks_(DigitStream(*text.blocks, settings.textBlock, settings.filter), *text.ahead, status,
                settings.readOnThread),
        size_(*text.size, settings.countBlock, status, settings.countOnThread, settings.filter),
        knownBytes_(settings.dumpBytes) {}

  bool next(std::string& digits, std::string& values) override {
    return blocks_.next(digits, values);
  }
  bool ended() const override { return blocks_.ended(); }
  std::uint64_t textRead() const override { return blocks_.textRead(); }
  std::shared_ptr<const ReadOnPoint> endPoint() const override { return blocks_.endPoint(); }
  DumpExtent extentPast(std::uint64_t index) override {
    return knownBytes_ ? DumpExtent{*knownBytes_, true} : size_.extentPast(index);
  }

  // Ends the reading and the size pass, and joins their threads.
  void stop() {
    blocks_.stop();
    size_.stop();
  }

 private:
  DigitBlocks blocks_;
  DumpSize size_;
  std::optional<std::uint64_t> knownBytes_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_TEXT_DUMP_H_
