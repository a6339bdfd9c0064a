// How many bytes a dump holds, learnt by a pass of its own over the text. Whether a position may
// start a wide string can depend on how many bytes follow it to the very end of the dump; most
// dumps never ask, so the pass starts only at the first question: on a thread of its own, which
// then runs ahead of the walk, or, where no thread can be had, on the asker's, as far as the
// question needs. A read that fails fails the run.
//
// The walk waits for the answer, and with it everything after the walk: where the text's size is
// known ahead, the pass counts the text from both ends at once, its second half from the start of
// a line on another thread, and what it has not counted yet bounds the dump from above (at most
// half of those characters are bytes). A question about a byte far past the end is then answered at
// once, and the others in about half the time.
//
// A file's text is looked at where the system's page cache holds it, through a mapping, rather than
// read a second time: the main reading alone copies the text. A file cut short meanwhile fails the
// run as changed.
#ifndef HEXNOTE_ENGINE_DUMP_SIZE_H_
#define HEXNOTE_ENGINE_DUMP_SIZE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/dump/digit_filter.h"
#include "core/dump/dump_source.h"
#include "engine/run_status.h"
#include "engine/work_queue.h"
#include "engine/worker.h"
#include "platform/mapped_text.h"
#include "platform/read_buffer.h"
#include "platform/text_source.h"

namespace hexnote {

class DumpSize {
 public:
  // Reads `text` in blocks of `blockSize` characters. `textEnd`, when not 0, is where the text
  // ends, known ahead.
  DumpSize(TextSource& text, std::size_t blockSize, RunStatus& status, FilterPath path,
           std::uint64_t textEnd = 0)
      : text_(text),
        blockSize_(blockSize),
        status_(status),
        path_(path),
        textEnd_(textEnd),
        fd_(textEnd != 0 && MappedText::available() && MappedText::suits(text.descriptor())
                ? text.descriptor()
                : -1),
        mapBlock_(2 * blockSize) {}
  DumpSize(const DumpSize&) = delete;
  DumpSize& operator=(const DumpSize&) = delete;
  ~DumpSize() { stop(); }

  // Waits until the dump is known to have more than `index` bytes, or no more than `index`, or all
  // of them are counted. After a failed or stopped count, what was counted until then, as final.
  DumpExtent extentPast(std::uint64_t index);

  // Ends the count early, and joins its threads.
  void stop();

 private:
  static constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};

  // A stretch of the text that starts a line, counted from its start a block at a time by its own
  // thread, or by the asker when it has none.
  struct Stretch {
    Stretch(FilterPath path, std::uint64_t from, std::uint64_t until)
        : offset(from), to(until), counter(path) {}
    std::uint64_t offset;  // counted up to here
    std::uint64_t to;      // where it ends: where another starts, or kToTheEnd
    DigitCounter counter;
    ReadBuffer block;
    MappedText view;
    bool maps = true;  // until a mapping fails
    // Its thread, whose one job is to count it all; none where the asker counts it.
    std::unique_ptr<Worker<std::size_t>> counting;
  };
  // How far a stretch has counted, as the asker hears it.
  struct Counted {
    std::size_t stretch = 0;
    std::uint64_t bytes = 0;   // settled in it so far
    std::uint64_t offset = 0;  // how far into the text
    bool ended = false;
  };

  // Where the text is cut in two stretches, from a read of its middle; kToTheEnd to keep it whole.
  std::uint64_t middle();
  void start();
  // Counts the next block of a stretch, and says how far it is. False at the stretch's end, or
  // when the read failed.
  bool countBlock(Stretch& stretch, Counted& counted);
  // The same, through a mapping of the characters up to `end`: false also where the file was cut
  // short, or, with stretch.maps then false, where it cannot be mapped.
  bool countMapped(Stretch& stretch, Counted& counted, std::uint64_t end);
  // What a stretch has counted, as the asker hears it.
  void tell(const Stretch& stretch, Counted& counted, bool ended) const;
  void countAll(std::size_t k);
  // What the counts heard so far tell of the dump's size.
  DumpExtent known() const;

  TextSource& text_;
  std::size_t blockSize_;
  RunStatus& status_;
  FilterPath path_;
  std::uint64_t textEnd_;
  int fd_;                // the file to map, up to textEnd_; -1 to read the text
  std::size_t mapBlock_;  // characters looked at through one mapping
  bool started_ = false;
  // Reserved before any thread starts, so that a stretch never moves under its thread.
  std::vector<Stretch> stretches_;
  // The counts as they grow, a block at a time, from every stretch's thread; closed when one
  // fails. Room for a count of every block of the largest dumps, so that the pass never waits for
  // the walk.
  WorkQueue<Counted> counts_{std::size_t{1} << 14};
  // The asking side.
  std::vector<Counted> heard_;  // of each stretch
  bool cut_ = false;            // a thread's counts ended early: what was heard is all there is
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_DUMP_SIZE_H_
