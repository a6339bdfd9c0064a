// The whole engine from text to listing, streaming: the text is read in blocks and filtered into a
// window of bytes, the walk marks the strings in the window, and the bytes whose marks have settled
// are rendered and dropped. Memory stays bounded whatever the size of the dump.
#ifndef HEXNOTE_ENGINE_PIPELINE_H_
#define HEXNOTE_ENGINE_PIPELINE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/dump/line_filter.h"
#include "core/finder/string_finder.h"
#include "core/listing/block_buffer.h"
#include "engine/digit_stream.h"
#include "engine/run_status.h"
#include "engine/text_dump.h"
#include "platform/text_source.h"

namespace hexnote {

// How the pipeline cuts its work; the listing is the same whatever they are.
struct PipelineSettings {
  std::size_t textBlock = DigitStream::kDefaultBlock;  // text read at once
  // Text read at once by the size pass: larger blocks than the reader's, as it runs ahead on its
  // own, and fewer reads cost less.
  std::size_t countBlock = std::size_t{1} << 20;
  std::uint64_t reach = StringFinder::kDefaultReach;  // bytes a candidate may need loaded ahead
  FilterPath filter = FilterPath::Fastest;            // how many characters at a time
  bool readOnThread = true;    // read and filter the text ahead on a thread of its own
  bool countOnThread = true;   // count the dump's bytes on a thread of its own
  bool renderOnThread = true;  // render and deliver the listing on a thread of its own
  // Where each reader reads the text, when not the text given (for tests that make one of them
  // fail).
  TextReaders readers;
  // How many bytes the dump has, when a pass over the same text has told already: then none is
  // counted again.
  std::optional<std::uint64_t> dumpBytes;
};

// Told now and then how much of the text has been read, and how much there is (0 when unknown).
using ProgressReport = std::function<void(std::uint64_t textRead, std::uint64_t textSize)>;

// Renders the listing of the dump in `text` into `sink`, in blocks, as the walk goes.
// `expectedSize` is about how large the text is, 0 when not known (a small one needs only small
// buffers, and progress is told against it); `ready`,
// when given, is called once the first block has been read and before anything is rendered, and
// may refuse to go on (then WriteError). Returns Done, ReadError or WriteError: the first failure
// of any of its threads. Every thread is joined before it returns. Running out of memory is one of
// the two errors, never an exception; running out of threads only makes it slower.
Outcome renderListing(TextSource& text, const BlockSink& sink, std::uint64_t expectedSize,
                      const std::function<bool()>& ready = {}, const ProgressReport& progress = {},
                      const PipelineSettings& settings = {});

// Renders the report of the strings the walk accepts with at least `minCount` characters (see
// listing/string_report.h) into `sink`, as the walk goes, in the same bounded memory as a listing.
// Offsets count from `firstOffset`, the offset of the dump's first byte. Returns Done, ReadError
// or WriteError, as renderListing.
Outcome renderStrings(TextSource& text, const BlockSink& sink, std::uint32_t minCount,
                      std::uint64_t expectedSize, std::uint64_t firstOffset = 0,
                      const ProgressReport& progress = {}, const PipelineSettings& settings = {});

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_PIPELINE_H_
