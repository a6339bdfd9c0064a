// The walk over a dump read from its text, as the engine runs it: the core's one loop
// (core/finder/walk_loop), with the text read and filtered ahead on a thread of its own, the size
// pass and the read-aheads beside it, and the listing rendered on another thread. Memory stays
// bounded whatever the size of the dump.
#ifndef HEXNOTE_ENGINE_PIPELINE_H_
#define HEXNOTE_ENGINE_PIPELINE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/finder/walk_loop.h"
#include "core/listing/block_buffer.h"
#include "engine/raw_bytes.h"
#include "engine/run_status.h"
#include "engine/text_bytes.h"
#include "engine/tuning.h"

namespace hexnote {

struct PipelineInput {
  TextReaders readers;
  std::uint64_t textSize = 0;  // about how large the text is; 0 when not known
  // How many bytes the dump has, when a pass over the same text, or the size of a binary file, has
  // told already.
  std::optional<std::uint64_t> knownBytes;
  Tuning tuning;
  ProgressReport progress;
  bool raw = false;  // the readers read the bytes themselves (a binary), not a text of them
  // Where the readers' text ends, when that is known ahead (a file or a caller's text read as it
  // is, not decoded from a layout); 0 when not.
  std::uint64_t textEnd = 0;
};

// A walk of the dump, made ready before it runs: whoever runs it may first have its first block
// read, to know that the dump is readable before making anything of it (the rewrite makes its new
// file only then). Failures go to `status`: a failed read, running out of memory (NoMemory), or
// whatever the receiver records. Every thread it starts is joined by the time it is gone, on every
// path (the receiver's are the receiver's); running out of threads only makes it slower.
class Walk {
 public:
  // Starts reading the text. Throws std::bad_alloc.
  Walk(const PipelineInput& input, RunStatus& status);
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk();

  // Reads the first block, which the walk then takes: whether the read went well.
  bool readable();

  // Walks the dump and hands the results to `receiver`, until the end or the first failure. How
  // many bytes the dump has, when it ran to the end. Once only.
  std::optional<std::uint64_t> run(WalkReceiver& receiver);

 private:
  const PipelineInput& input_;
  RunStatus& status_;
  std::unique_ptr<DumpSource> bytes_;
  TextBytes* text_ = nullptr;  // bytes_, when they come from a text
};

// A walk, made and run at once.
std::optional<std::uint64_t> runWalk(const PipelineInput& input, WalkReceiver& receiver,
                                     RunStatus& status);

// A receiver that renders the listing into `sink` on a thread of its own while the walk goes on
// (or, where the run has no threads or none can be had, there and then), in blocks of up to
// `blockSize`. A sink that refuses a block must have said why to `status`.
std::unique_ptr<WalkReceiver> makeListingReceiver(const BlockSink& sink, std::size_t blockSize,
                                                  RunStatus& status);

// Output blocks no larger than about what a text of `textSize` characters gives (0 when not
// known): a byte is six characters or more in the listing, and at least two in the text.
std::size_t blockSizeFor(std::uint64_t textSize);

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_PIPELINE_H_
