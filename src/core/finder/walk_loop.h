// The one loop from a dump's bytes to what is made of them: loads the window from its source a
// block at a time, walks it, hands the bytes whose marks have settled (and the strings accepted on
// the way) to a receiver, and drops them. Whatever the receiver makes (the listing, the report of
// the strings) and whoever runs it (the command line's threads, the page's one thread, a fuzzer),
// it is this loop that walks.
#ifndef HEXNOTE_CORE_FINDER_WALK_LOOP_H_
#define HEXNOTE_CORE_FINDER_WALK_LOOP_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "core/dump/dump_source.h"
#include "core/dump/dump_window.h"
#include "core/finder/string_finder.h"

namespace hexnote {

// What the walk's results go to. Each call may refuse to go on (false); why is the receiver's to
// say to whoever runs the loop.
class WalkReceiver {
 public:
  virtual ~WalkReceiver() = default;

  // The first block has been read: the dump proved readable. Called once, before anything else.
  virtual bool begin() { return true; }

  // Whether it takes the strings the walk accepts, which the walk then keeps for it.
  virtual bool takesFound() const { return false; }

  // Whether it may take a string the walk accepts, told from its shape, count and length alone:
  // those it never takes are dropped as they are found, before they are put in order.
  virtual bool mayTake(const FoundString&) const { return true; }

  // Whether it decides itself between readings of the same bytes by several shapes (see
  // ReadingChooser): the walk then hands it every string found, each shape's as its search found
  // them.
  virtual bool choosesReadings() const { return false; }

  // Whether it needs the bytes' characters as typed (a listing does), besides their values; a
  // listing needs the marks of the paired shapes too.
  virtual bool needsPairs() const { return true; }

  // The shapes whose strings it takes, in the order it wants two that start at one byte.
  virtual std::vector<const StringShape*> shapes() const { return pairedShapes(); }

  // Bytes [from, to) of the window have settled, and `found` holds the strings found since the
  // last call that start before `to`, in the order of their offsets (when they are taken). The
  // window also holds the three bytes before `from`, and the counts of the strings.
  virtual bool take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
                    const std::vector<FoundString>& found) = 0;

  // The whole dump has been walked, and its source has vouched for everything it gave. The last
  // call.
  virtual bool finish() = 0;
};

// How many blocks of its source the loop loads at most for each round of the walk: more than one
// where a second core shares the work (see SideWork), as each round ends in a wait for it.
constexpr int kMostBlocksARound = 4;

// How far ahead of the walk the window holds bytes (see StringFinder), and about how many bytes it
// will hold at most (reserved at once).
struct WalkReach {
  std::uint64_t reach = StringFinder::kDefaultReach;
  std::size_t holds = 1024;
};

// A second core for the walk, where whoever runs the loop has one to give (the core starts no
// thread of its own): the searches of many shapes are shared with it, each round of the loop.
class SideWork {
 public:
  virtual ~SideWork() = default;

  // Starts `task` beside the caller. False when it cannot: the task has not run, and the caller
  // runs it.
  virtual bool start(std::function<void()> task) = 0;

  // Waits for the task started last to end; what it threw, if it threw.
  virtual std::exception_ptr wait() = 0;
};

// Walks the dump in `source` to its end, handing everything to `receiver`. How many bytes the dump
// has, once the receiver has finished; nothing when the source failed to give a block or to vouch
// for its answers, or the receiver refused. `side`, when given, takes part of the work; the results
// are the same without it.
std::optional<std::uint64_t> walkDump(DumpSource& source, WalkReceiver& receiver,
                                      const WalkReach& reach = {}, SideWork* side = nullptr);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_FINDER_WALK_LOOP_H_
