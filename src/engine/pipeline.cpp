#include "engine/pipeline.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <optional>
#include <vector>

#include "core/dump/byte_stretch.h"
#include "core/listing/listing_writer.h"
#include "engine/side_thread.h"
#include "engine/worker.h"

namespace hexnote {
namespace {

static_assert(Tuning{}.reach == StringFinder::kDefaultReach,
              "by default, a candidate may need as much loaded ahead as the finder says");

// Renders the bytes whose marks have settled on a thread of its own while the walk goes on, or,
// when there is no thread to be had, there and then. The walk hands over copies of the bytes, so
// that its window can move on meanwhile; the copies come back to be filled again.
class ListingOnThread : public WalkReceiver {
 public:
  ListingOnThread(const BlockSink& sink, std::size_t blockSize, RunStatus& status)
      : writer_(sink, blockSize),
        status_(status),
        renderer_(kJobs, &status, [this](std::unique_ptr<Job>& job) {
          return render(*job) ? Served::More : Served::Stop;
        }) {}
  ListingOnThread(const ListingOnThread&) = delete;
  ListingOnThread& operator=(const ListingOnThread&) = delete;

  bool begin() override {
    // Copies to fill: a few to go round where a thread renders them, one rendered there and then
    // where none can be had.
    const int copies = renderer_.start() ? kJobs : 1;
    for (int k = 0; k < copies; ++k) renderer_.seed(std::make_unique<Job>());
    return true;
  }

  // The walk's strings, for the annotations.
  bool takesFound() const override { return true; }

  bool take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>& found) override {
    // Pieces of bounded size keep the copies small. A piece ends only after a plain byte, where no
    // string goes on: every annotation in it then finds its characters in it. A stretch of strings
    // longer than a piece goes whole.
    constexpr std::uint64_t kPiece = std::uint64_t{256} << 10;
    std::size_t string = 0;  // the first of `found` not handed over yet
    for (std::uint64_t at = from; at < to;) {
      std::uint64_t cut = to;
      if (to - at > kPiece) {
        cut = at + kPiece;
        while (cut > at && window.mark(cut - 1) != ByteMark::Plain) --cut;
        if (cut == at) cut = to;
      }
      std::size_t end = string;
      while (end < found.size() && found[end].offset < cut) ++end;
      if (!hand(window, at, cut, found, string, end)) return false;
      at = cut;
      string = end;
    }
    return !status_.failed();
  }

  // Renders what was handed over and ends the listing.
  bool finish() override {
    renderer_.finish();
    return !status_.failed() && writer_.finish();
  }

 private:
  struct Job {
    ByteStretch bytes;  // the bytes to render and their neighbours
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::vector<FoundString> strings;  // that start among them
  };
  static constexpr int kJobs = 3;

  // Hands bytes [from, to) over with strings [first, end) of `found`, which start among them.
  bool hand(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>& found, std::size_t first, std::size_t end) {
    std::optional<std::unique_ptr<Job>> job = renderer_.back();
    if (!job) return false;  // the renderer has stopped, having said why
    window.copyForListing((*job)->bytes, from, to);
    (*job)->from = from;
    (*job)->to = to;
    (*job)->strings.assign(found.begin() + static_cast<std::ptrdiff_t>(first),
                           found.begin() + static_cast<std::ptrdiff_t>(end));
    return renderer_.give(std::move(*job));
  }

  // Renders a job; false once the run has failed, here or elsewhere (nothing more is rendered, and
  // the walk, waiting for a copy to fill, is told at once). A sink that refuses text has said why.
  bool render(const Job& job) {
    try {
      writer_.render(job.bytes, job.from, job.to, job.strings);
    } catch (const std::exception&) {
      status_.fail(Outcome::NoMemory);
    }
    return !status_.failed();
  }

  ListingWriter writer_;
  RunStatus& status_;
  // Last: joined before anything it renders with goes. The copies go round through it: filled,
  // handed over, rendered, back to be filled again.
  Worker<std::unique_ptr<Job>> renderer_;
};

}  // namespace

Walk::Walk(const PipelineInput& input, RunStatus& status) : input_(input), status_(status) {
  if (input.raw) {
    bytes_ = std::make_unique<RawBytes>(input.readers, input.knownBytes, input.tuning.textBlock,
                                        status, input.progress);
  } else {
    auto text = std::make_unique<TextBytes>(input.readers, input.tuning, input.knownBytes, status,
                                            input.progress, input.textSize, input.textEnd);
    text_ = text.get();
    bytes_ = std::move(text);
  }
}

Walk::~Walk() = default;

bool Walk::readable() { return text_ == nullptr || text_->readFirst(); }

std::optional<std::uint64_t> Walk::run(WalkReceiver& receiver) {
  std::optional<std::uint64_t> bytes;
  try {
    const Tuning& tuning = input_.tuning;
    // The walk needs up to `reach` bytes ahead of where it is, and bytes are dropped once they
    // are at least half of what the window holds; a block of text adds at most half its size, and
    // a round of the walk loads a few.
    const std::uint64_t holds =
        2 * (tuning.reach + kMostBlocksARound * tuning.textBlock) + 2 * tuning.textBlock;
    const WalkReach reach{
        tuning.reach,
        static_cast<std::size_t>(input_.textSize == 0
                                     ? holds
                                     : std::min<std::uint64_t>(holds, 4 * input_.textSize + 64))};
    // The searches of many shapes take the second core, which the reader leaves mostly idle.
    SideThread side;
    bytes = walkDump(*bytes_, receiver, reach, status_.threads() ? &side : nullptr);
  } catch (const std::exception&) {  // out of memory; every thread of the walk is joined by now
    status_.fail(Outcome::NoMemory);
  }
  // Whatever stopped the walk has said why; were it ever silent, a walk cut short must still not
  // pass for a whole one.
  assert(bytes || status_.failed());
  if (!bytes) status_.fail(Outcome::ReadError);
  return bytes;
}

std::optional<std::uint64_t> runWalk(const PipelineInput& input, WalkReceiver& receiver,
                                     RunStatus& status) {
  try {
    Walk walk(input, status);
    return walk.run(receiver);
  } catch (const std::exception&) {  // no memory to begin with
    status.fail(Outcome::NoMemory);
    return std::nullopt;
  }
}

std::unique_ptr<WalkReceiver> makeListingReceiver(const BlockSink& sink, std::size_t blockSize,
                                                  RunStatus& status) {
  return std::make_unique<ListingOnThread>(sink, blockSize, status);
}

std::size_t blockSizeFor(std::uint64_t textSize) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(
      textSize == 0 ? BlockBuffer::kBlockSize : 3 * textSize + BlockBuffer::kSlack,
      BlockBuffer::kBlockSize));
}

}  // namespace hexnote
