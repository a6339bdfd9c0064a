#include "dump/dump_window.h"

namespace hexnote {

DumpWindow::DumpWindow(DigitBlocks& blocks, std::size_t holds) : blocks_(blocks) {
  dump_.digits.reserve(2 * holds);
  dump_.marks.reserve(holds);
  values_.reserve(holds);
}

bool DumpWindow::load() {
  if (!blocks_.next(dump_.digits, values_)) return false;
  const std::size_t count = dump_.digits.size() / 2;
  if (aheadMark_ != ByteMark::Plain && end() <= aheadLast_) {
    const std::uint64_t upTo = aheadLast_ + 1 - first_;
    dump_.marks.resize(upTo < count ? static_cast<std::size_t>(upTo) : count, aheadMark_);
  }
  dump_.marks.resize(count, ByteMark::Plain);
  return true;
}

void DumpWindow::dropBefore(std::uint64_t index) {
  assert(index <= end());
  const auto drop = static_cast<std::size_t>(index - first_);
  // Moving what is left to the front costs as much as what is left: only worth it once the dropped
  // part is at least as large.
  if (drop < (std::size_t{16} << 10) || drop < dump_.marks.size() - drop) return;
  dump_.digits.erase(0, 2 * drop);
  values_.erase(0, drop);
  dump_.marks.erase(dump_.marks.begin(), dump_.marks.begin() + static_cast<std::ptrdiff_t>(drop));
  first_ = index;
}

}  // namespace hexnote
