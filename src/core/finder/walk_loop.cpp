#include "core/finder/walk_loop.h"

#include <algorithm>

namespace hexnote {

std::optional<std::uint64_t> walkDump(DumpSource& source, WalkReceiver& receiver,
                                      const WalkReach& reach) {
  DumpWindow window(source, reach.holds, receiver.needsPairs());
  if (!window.load() || !receiver.begin()) return std::nullopt;
  StringFinder finder(window, reach.reach);
  if (receiver.takesFound()) finder.keepFound();
  std::uint64_t delivered = 0;
  for (;;) {
    const std::uint64_t settled = std::min(finder.walk(), window.end());
    // A read ahead that failed misled the walk: nothing of it goes out.
    if (!source.sound()) return std::nullopt;
    if (!receiver.take(window, delivered, settled, finder.takeFound())) return std::nullopt;
    delivered = settled;
    if (finder.done()) break;
    // The annotation of a string reads its count again: keep the bytes of the longest count.
    window.dropBefore(delivered < 3 ? 0 : delivered - 3);
    if (!window.load()) return std::nullopt;
  }
  // The walk trusted what the source told of the bytes ahead of the window: before the last of the
  // results goes out, the source stops reading ahead and vouches for all it told.
  if (!source.finish() || !receiver.finish()) return std::nullopt;
  return delivered;
}

}  // namespace hexnote
