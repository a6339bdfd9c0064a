#include "core/finder/walk_loop.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>

#include "core/finder/reading_chooser.h"
#include "core/finder/shape_finder.h"

namespace hexnote {
namespace {

// How many bytes before the last delivered the window keeps: the longest count, and what the
// search of the other shapes looks back at.
constexpr std::uint64_t kKeptBefore = std::max<std::uint64_t>(3, ShapeFinder::kLooksBack);

// The finders of the shapes a receiver takes, walking the same window, and the strings they found
// that wait for the others, so that they go out in the order of their offsets (by the order of the
// shapes where two start at the same byte).
class Finders {
 public:
  Finders(DumpWindow& window, const std::vector<const StringShape*>& shapes, bool marks, bool keep,
          const WalkReceiver& receiver, std::uint64_t reach, SideWork* side)
      : keep_(keep), receiver_(receiver), rank_(everyShape().size(), shapes.size()), side_(side) {
    for (std::size_t k = shapes.size(); k-- > 0;) rank_[shapes[k]->id] = k;
    asked_ = shapes.size();
    const bool paired =
        marks || std::any_of(shapes.begin(), shapes.end(),
                             [](const StringShape* shape) { return shape->paired; });
    if (paired) {
      paired_ = std::make_unique<StringFinder>(window, reach);
      if (keep) paired_->keepFound();
    }
    // With a second core, the shapes of 16-bit characters are searched there, and the others
    // here, beside the paired walk: the halves then share none of the runs of characters, and
    // take about as long. With only 8-bit shapes beside the paired walk, they go there; with no
    // paired walk and shapes of one kind of characters only, nothing does.
    bool sixteens = false, eights = false;
    for (const StringShape* shape : shapes) {
      if (!shape->paired) (shape->chars->unit == 2 ? sixteens : eights) = true;
    }
    unsigned besideUnit = 0;  // the width of the characters searched beside; 0 for none
    if (side != nullptr && sixteens && (paired || eights)) {
      besideUnit = 2;
    } else if (side != nullptr && paired && eights) {
      besideUnit = 1;
    }
    // The 8-bit shapes whose counts count a NUL go beside with the 16-bit ones when those go
    // there: they share the runs of 8-bit characters with the others here, but the rest of their
    // search is their own, and the halves come out nearer to even.
    std::vector<const StringShape*> beside, here;
    for (const StringShape* shape : shapes) {
      if (shape->paired) continue;
      const bool there = shape->chars->unit == besideUnit || (besideUnit == 2 && shape->nul);
      (there ? beside : here).push_back(shape);
    }
    if (!beside.empty()) beside_ = std::make_unique<ShapeFinder>(window, beside, reach);
    if (!here.empty()) others_ = std::make_unique<ShapeFinder>(window, here, reach);
  }

  // The byte classes the window must keep for them.
  static ByteClasses classesFor(const std::vector<const StringShape*>& shapes) {
    return ShapeFinder::classesFor(shapes);
  }

  // Walks every finder on; returns up to where all of them have settled. `meanwhile`, when given,
  // runs on this thread while the second core searches.
  std::uint64_t walk(std::uint64_t loaded, const std::function<void()>* meanwhile) {
    std::uint64_t besideSettled = loaded;
    // Beside the walk, the window is only read: the paired walk writes the marks alone.
    const bool started =
        beside_ && side_->start([this, &besideSettled] { besideSettled = beside_->walk(); });
    std::uint64_t settled = loaded;
    std::exception_ptr thrown;
    try {
      if (paired_) settled = std::min(settled, paired_->walk());
      if (others_) settled = std::min(settled, others_->walk());
      if (beside_ && !started) besideSettled = beside_->walk();
      if (meanwhile != nullptr) (*meanwhile)();
    } catch (...) {
      thrown = std::current_exception();
    }
    // The task reads the finders and the window: it ends before either changes or goes.
    if (started) {
      std::exception_ptr besides = side_->wait();
      if (!thrown) thrown = besides;
    }
    if (thrown) std::rethrow_exception(thrown);
    settled = std::min(settled, besideSettled);
    if (keep_) gather();
    return settled;
  }

  // Whether a second core shares the work.
  bool shared() const { return beside_ != nullptr; }

  // How many blocks the loop loads for each round of the walk.
  int blocksARound() const { return shared() ? kMostBlocksARound : 1; }

  bool done() const {
    return (!paired_ || paired_->done()) && (!others_ || others_->done()) &&
           (!beside_ || beside_->done());
  }

  // The strings found that start before `settled`, in order, but those that give way to another
  // reading of their bytes; all of them once done(), which is not asked while the second core
  // searches (`searching`). Where strings that run on past it cannot be chosen yet, `settled`
  // comes back to the first of them, and they wait for the next call. Good until the next call.
  const std::vector<FoundString>& takeBefore(std::uint64_t& settled, bool searching) {
    const bool all = !searching && done();
    const auto cut = all ? waiting_.end()
                         : std::partition_point(waiting_.begin(), waiting_.end(),
                                                [settled](const FoundString& string) {
                                                  return string.offset < settled;
                                                });
    if (cut == waiting_.end()) {
      ready_.clear();
      ready_.swap(waiting_);  // each keeps the other's room
    } else {
      ready_.assign(waiting_.begin(), cut);
      waiting_.erase(waiting_.begin(), cut);
    }
    if (!all) {
      const std::size_t wait = ReadingChooser::undecided(ready_, settled);
      if (wait < ready_.size()) {
        settled = ready_[wait].offset;
        waiting_.insert(waiting_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(wait),
                        ready_.end());
        ready_.resize(wait);
      }
    }
    if (!receiver_.choosesReadings()) chooser_.choose(ready_, rank_);
    return ready_;
  }

 private:
  // Takes what the finders found, keeping the strings in order: by offset, then by shape. Each
  // finder's strings come in runs already in that order, one for each shape (the paired finder's
  // two shapes in one): merging the runs costs far less than sorting them when many shapes are
  // searched.
  void gather() {
    const auto before = [this](const FoundString& a, const FoundString& b) {
      return a.offset != b.offset ? a.offset < b.offset : rank(a) < rank(b);
    };
    const auto kept = [this](const FoundString& string) {
      return rank(string) < asked_ && receiver_.mayTake(string);
    };
    found_.clear();
    ends_.clear();
    if (paired_) {
      paired_->takeFound(pairedFound_);
      for (const FoundString& string : pairedFound_) {
        if (kept(string)) found_.push_back(string);
      }
      // Narrow and wide strings that start at one byte go in the order asked for.
      if (!std::is_sorted(found_.begin(), found_.end(), before)) {
        std::sort(found_.begin(), found_.end(), before);
      }
      ends_.push_back(found_.size());
    }
    if (beside_) beside_->takeFound(found_, ends_, kept);
    if (others_) others_->takeFound(found_, ends_, kept);
    // Merges neighbouring runs, two at a time, until one is left.
    while (ends_.size() > 1) {
      merged_.clear();
      std::size_t start = 0;
      std::size_t runs = 0;
      for (std::size_t k = 0; k < ends_.size(); k += 2) {
        const auto from = found_.begin() + static_cast<std::ptrdiff_t>(start);
        const auto middle = found_.begin() + static_cast<std::ptrdiff_t>(ends_[k]);
        const std::size_t end = k + 1 < ends_.size() ? ends_[k + 1] : ends_[k];
        std::merge(from, middle, middle, found_.begin() + static_cast<std::ptrdiff_t>(end),
                   std::back_inserter(merged_), before);
        ends_[runs++] = end;
        start = end;
      }
      ends_.resize(runs);
      found_.swap(merged_);
    }
    const std::size_t had = waiting_.size();
    waiting_.insert(waiting_.end(), found_.begin(), found_.end());
    // Mostly they all come after those waiting: then they are in order already.
    if (had > 0 && had < waiting_.size() && before(waiting_[had], waiting_[had - 1])) {
      std::inplace_merge(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(had),
                         waiting_.end(), before);
    }
  }

  // The place of a string's shape among those asked for; past them for a shape not asked for.
  std::size_t rank(const FoundString& string) const { return rank_[string.shape->id]; }

  bool keep_;
  const WalkReceiver& receiver_;
  std::vector<std::size_t> rank_;  // by shape id
  std::size_t asked_;              // how many shapes were asked for
  std::unique_ptr<StringFinder> paired_;
  SideWork* side_;
  std::unique_ptr<ShapeFinder> others_;  // searched on this thread
  std::unique_ptr<ShapeFinder> beside_;  // searched beside it, or here when it cannot be
  std::vector<FoundString> waiting_;
  std::vector<FoundString> ready_;  // what takeBefore() gave last
  ReadingChooser chooser_;
  // What gather() takes and puts in order, kept for their room.
  std::vector<FoundString> pairedFound_, found_, merged_;
  std::vector<std::size_t> ends_;  // where each run of found_ ends
};

}  // namespace

std::optional<std::uint64_t> walkDump(DumpSource& source, WalkReceiver& receiver,
                                      const WalkReach& reach, SideWork* side) {
  const std::vector<const StringShape*> shapes = receiver.shapes();
  DumpWindow window(source, reach.holds, receiver.needsPairs(), Finders::classesFor(shapes));
  if (!window.load() || !receiver.begin()) return std::nullopt;
  Finders finders(window, shapes, receiver.needsPairs(), receiver.takesFound(), receiver,
                  reach.reach, side);
  std::uint64_t delivered = 0;
  // Up to where the walk has settled. With a second core, what settles in a round is handed over in
  // the next, on this thread while the second core searches; the window keeps it until then.
  std::uint64_t ready = 0;
  bool handed = true;
  const auto handOver = [&](bool searching) {
    // A read ahead that failed misled the walk: nothing of it goes out.
    if (!source.sound()) {
      handed = false;
      return;
    }
    std::uint64_t upTo = ready;
    const std::vector<FoundString>& found = finders.takeBefore(upTo, searching);
    handed = receiver.take(window, delivered, upTo, found);
    delivered = upTo;
  };
  const std::function<void()> meanwhile = [&handOver] { handOver(true); };
  for (;;) {
    ready = std::max(ready, finders.walk(window.end(), finders.shared() ? &meanwhile : nullptr));
    if (!handed) return std::nullopt;
    if (!finders.shared() || finders.done()) {
      handOver(false);
      if (!handed) return std::nullopt;
    }
    if (finders.done()) break;
    // The annotation of a string reads its count again, and the search of the other shapes looks
    // a few bytes back from where it stands: keep them.
    window.dropBefore(delivered < kKeptBefore ? 0 : delivered - kKeptBefore);
    // Each round with a second core ends in a wait for it: rounds of more blocks wait less often.
    for (int block = 0; block < finders.blocksARound() && !window.ended(); ++block) {
      if (!window.load()) return std::nullopt;
    }
  }
  // The walk trusted what the source told of the bytes ahead of the window: before the last of the
  // results goes out, the source stops reading ahead and vouches for all it told.
  if (!source.finish() || !receiver.finish()) return std::nullopt;
  return delivered;
}

}  // namespace hexnote
