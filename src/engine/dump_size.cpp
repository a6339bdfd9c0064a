#include "engine/dump_size.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string_view>

namespace hexnote {

std::uint64_t DumpSize::middle() {
  // Cutting a short text saves too little to be worth a second thread.
  if (!status_.threads() || textEnd_ < 4 * std::uint64_t{blockSize_}) return kToTheEnd;
  // The first line that starts at the middle or after it, if one starts soon enough.
  constexpr std::size_t kLook = std::size_t{64} << 10;
  const ReadBuffer look(kLook);
  const std::uint64_t from = textEnd_ / 2 - 1;
  const std::int64_t got = text_.readAt(from, look.data(), kLook);
  if (got < 0) {
    status_.fail(Outcome::ReadError, text_.error());
    return kToTheEnd;
  }
  const void* feed = std::memchr(look.data(), '\n', static_cast<std::size_t>(got));
  if (feed == nullptr) return kToTheEnd;
  return from + static_cast<std::uint64_t>(static_cast<const char*>(feed) - look.data()) + 1;
}

void DumpSize::start() {
  started_ = true;
  const std::uint64_t cut = middle();
  stretches_.reserve(2);
  stretches_.emplace_back(path_, 0, cut);
  if (cut != kToTheEnd) stretches_.emplace_back(path_, cut, kToTheEnd);
  heard_.resize(stretches_.size());
  for (std::size_t k = 0; k < stretches_.size(); ++k) {
    heard_[k].stretch = k;
    heard_[k].offset = stretches_[k].offset;
    if (!status_.threads()) continue;
    auto counting = std::make_unique<Worker<std::size_t>>(1, &status_, [this](std::size_t& which) {
      countAll(which);
      return Served::Last;
    });
    // No thread: counted here, as far as each question needs.
    if (counting->start() && counting->give(k)) stretches_[k].counting = std::move(counting);
  }
}

bool DumpSize::countBlock(Stretch& stretch, Counted& counted) {
  const std::uint64_t end = stretch.to == kToTheEnd ? textEnd_ : stretch.to;
  if (fd_ >= 0 && stretch.maps && stretch.offset < end) {
    if (countMapped(stretch, counted, end)) return true;
    if (stretch.maps) return false;  // at the stretch's end, or the file was cut short
  }
  if (!stretch.block) stretch.block = ReadBuffer(blockSize_);
  const std::size_t want = stretch.to == kToTheEnd
                               ? blockSize_
                               : static_cast<std::size_t>(std::min<std::uint64_t>(
                                     blockSize_, stretch.to - stretch.offset));
  const std::int64_t got = text_.readAt(stretch.offset, stretch.block.data(), want);
  if (got < 0) {
    status_.fail(Outcome::ReadError, text_.error());
    return false;
  }
  if (got == 0) {
    stretch.counter.endLine();  // the end of the text ends its last line
  } else {
    stretch.counter.feedText(std::string_view(stretch.block.data(), static_cast<std::size_t>(got)));
    stretch.offset += static_cast<std::uint64_t>(got);
  }
  tell(stretch, counted, got == 0 || stretch.offset == stretch.to);
  return !counted.ended;
}

bool DumpSize::countMapped(Stretch& stretch, Counted& counted, std::uint64_t end) {
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(mapBlock_, end - stretch.offset));
  const char* at = stretch.view.map(fd_, stretch.offset, want);
  if (at == nullptr) {
    stretch.maps = false;  // read instead, from here on
    return false;
  }
  stretch.counter.feedText(std::string_view(at, want));
  const bool cut = stretch.view.cut();
  stretch.view.unmap();
  if (cut) {
    // A page that could not be read: past the end of a file cut short meanwhile (which the run's
    // watch of the file tells as a change), or one the disk failed to give.
    status_.fail(Outcome::ReadError, EIO);
    return false;
  }
  stretch.offset += want;
  tell(stretch, counted, stretch.offset == stretch.to);
  return !counted.ended;
}

void DumpSize::tell(const Stretch& stretch, Counted& counted, bool ended) const {
  // A stretch that ends where the next starts ends with a line feed: all it counted is settled.
  counted.bytes = stretch.counter.settled() / 2;
  counted.offset = stretch.offset;
  counted.ended = ended;
}

void DumpSize::countAll(std::size_t k) {
  Counted counted = heard_[k];
  try {
    for (;;) {
      const bool more = countBlock(stretches_[k], counted);
      if (!more && !counted.ended) break;  // the read failed
      if (!counts_.push(counted) || !more) return;
    }
  } catch (const std::exception&) {  // out of memory
    status_.fail(Outcome::NoMemory);
  }
  // The asker drains what was counted, and is then told that this is all.
  counts_.close();
}

DumpExtent DumpSize::known() const {
  DumpExtent extent;
  bool all = true;
  bool bounded = textEnd_ != 0;
  std::uint64_t unread = 0;  // characters not counted yet, and those that may not have settled
  for (std::size_t k = 0; k < heard_.size(); ++k) {
    extent.bytes += heard_[k].bytes;
    if (heard_[k].ended) continue;
    all = false;
    const std::uint64_t end = stretches_[k].to == kToTheEnd ? textEnd_ : stretches_[k].to;
    if (heard_[k].offset > end) {
      bounded = false;  // the text has grown since its size was taken
    } else {
      unread += end - heard_[k].offset + 2;
    }
  }
  extent.final = all || cut_;
  if (extent.final) {
    extent.atMost = extent.bytes;
  } else if (bounded) {
    extent.atMost = extent.bytes + unread / 2;  // a byte takes two characters at least
  }
  return extent;
}

DumpExtent DumpSize::extentPast(std::uint64_t index) {
  if (!started_) start();
  for (;;) {
    while (const std::optional<Counted> counted = counts_.tryPop())
      heard_[counted->stretch] = *counted;
    const DumpExtent extent = known();
    if (extent.final || extent.bytes > index || extent.atMost <= index) return extent;
    // What no thread counts is counted here, a block at a time; else the next count is awaited
    // (a stretch not ended has a thread, or the extent would be final).
    const auto unthreaded = [this](std::size_t k) {
      return !heard_[k].ended && !stretches_[k].counting;
    };
    std::size_t k = 0;
    while (k < stretches_.size() && !unthreaded(k)) ++k;
    if (k < stretches_.size()) {
      if (!countBlock(stretches_[k], heard_[k]) && !heard_[k].ended) cut_ = true;  // read failed
      continue;
    }
    if (const std::optional<Counted> counted = counts_.pop()) {
      heard_[counted->stretch] = *counted;
    } else {
      cut_ = true;  // a thread failed, or the count was stopped
    }
  }
}

void DumpSize::stop() {
  counts_.cancel();
  for (Stretch& stretch : stretches_) {
    if (stretch.counting) stretch.counting->cancel();
  }
}

}  // namespace hexnote
