// Reads the dump on from a point past the window without holding it there: a stream forked from
// the end of the blocks taken so far, going forward only and keeping just its current block. For
// the few questions that reach far beyond the window: whether a long string's characters are
// printable, and what they are. A read that fails fails the run.
#ifndef HEXNOTE_ENGINE_READ_AHEAD_H_
#define HEXNOTE_ENGINE_READ_AHEAD_H_

#include <cstdint>
#include <memory>
#include <string>

#include "core/dump/dump_source.h"
#include "engine/digit_stream.h"
#include "engine/run_status.h"

namespace hexnote {

class ReadAhead final : public BytesAhead {
 public:
  // Reads on with `stream`, whose output so far, `digits`, starts at byte `first`.
  ReadAhead(DigitStream stream, std::string digits, std::uint64_t first, RunStatus& status)
      : digits_(std::move(digits)),
        end_(digits_.size()),
        stream_(std::move(stream)),
        first_(first),
        status_(status) {}

  std::uint64_t position() const override { return first_; }
  int value(std::uint64_t i) override;
  std::size_t values(std::uint64_t from, std::uint64_t stride, std::size_t count,
                     char* out) override;
  std::uint64_t firstNotPrintable(std::uint64_t from, std::uint64_t limit,
                                  std::uint64_t stride) override;

 private:
  // Reads on until byte i is at hand; false when the dump ends before it, or a read fails.
  bool reach(std::uint64_t i);

  // The stream's output is the first end_ characters of digits_, whose size is kept from one read
  // to the next: the digits not settled yet, after those of the bytes in values_.
  std::string digits_;
  std::size_t end_;
  std::string values_;  // of the settled bytes at hand, byte first_ first
  DigitStream stream_;
  std::uint64_t first_;
  RunStatus& status_;
  bool failed_ = false;
};

// The end of a block of the dump's bytes, to read on from: the stream after the block, and its
// output not yet settled there.
class StreamPoint final : public ReadOnPoint {
 public:
  StreamPoint(DigitStream stream, std::string digits, std::uint64_t first, RunStatus& status)
      : stream_(std::move(stream)), digits_(std::move(digits)), first_(first), status_(status) {}

  std::unique_ptr<BytesAhead> readOn() const override {
    return std::make_unique<ReadAhead>(stream_, digits_, first_, status_);
  }

 private:
  DigitStream stream_;
  std::string digits_;
  std::uint64_t first_;
  RunStatus& status_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_READ_AHEAD_H_
