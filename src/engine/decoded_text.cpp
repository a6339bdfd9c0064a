#include "engine/decoded_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/read_buffer.h"

namespace hexnote {
namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;  // text read at once
// How much a cursor decodes ahead of what it is asked for at most, and how far apart the points
// kept to go on from are.
constexpr std::uint64_t kAhead = std::uint64_t{256} << 10;
constexpr std::uint64_t kKeepEvery = std::uint64_t{4} << 20;
constexpr std::size_t kCursors = 4;

}  // namespace

struct DecodedText::Cursor {
  explicit Cursor(const LayoutDecoder& from) : decoder(from) {}
  Cursor(const Cursor&) = default;

  LayoutDecoder decoder;
  std::uint64_t textAt = 0;  // where the text is read on
  std::string line;          // a line read in part
  std::uint64_t outAt = 0;   // the offset of out's first character in what the text shows
  std::string out;           // what the text shows from outAt on, decoded and not yet read past
  bool finished = false;     // the whole text is read, and fits the layout
  bool ended = false;        // everything the text shows is in out
  bool failed = false;
  int error = 0;  // the system's, when the text could not be read
};

DecodedText::DecodedText(TextSource& text, const Layout& layout) : text_(text), layout_(layout) {
  kept_.push_back(std::make_unique<Cursor>(LayoutDecoder(layout_)));
}

DecodedText::~DecodedText() = default;

std::uint64_t DecodedText::failedLine() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return failedLine_;
}

std::string DecodedText::failure() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

DecodedText::Cursor& DecodedText::cursorFor(std::uint64_t offset) {
  // The cursor that stands nearest before the offset, and the nearest point kept before it.
  Cursor* best = nullptr;
  std::size_t bestAt = 0;
  for (std::size_t k = 0; k < cursors_.size(); ++k) {
    Cursor& cursor = *cursors_[k];
    if (cursor.outAt > offset) continue;
    if (best == nullptr || cursor.outAt + cursor.out.size() > best->outAt + best->out.size()) {
      best = &cursor;
      bestAt = k;
    }
  }
  const Cursor* kept = nullptr;
  for (const std::unique_ptr<Cursor>& point : kept_) {
    if (point->outAt <= offset) kept = point.get();
  }
  if (best != nullptr && best->outAt + best->out.size() + kKeepEvery >= offset &&
      (kept == nullptr || best->outAt + best->out.size() >= kept->outAt)) {
    std::rotate(cursors_.begin() + static_cast<std::ptrdiff_t>(bestAt),
                cursors_.begin() + static_cast<std::ptrdiff_t>(bestAt) + 1, cursors_.end());
    return *cursors_.back();
  }
  if (cursors_.size() == kCursors) cursors_.erase(cursors_.begin());
  cursors_.push_back(std::make_unique<Cursor>(*kept));
  return *cursors_.back();
}

std::int64_t DecodedText::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Cursor& cursor = cursorFor(offset);
  ReadBuffer chunk;
  const auto fit = [&cursor, this](bool fits) {
    if (fits) return true;
    if (failedLine_ == 0) {
      failedLine_ = cursor.decoder.line();
      failure_ = cursor.decoder.failure();
    }
    cursor.failed = true;
    return false;
  };
  // Decodes on until what is asked for is at hand, a line at a time; what was decoded before a
  // failure is still had.
  while (cursor.outAt + cursor.out.size() < offset + size && !cursor.ended && !cursor.failed) {
    // What is decoded and not asked for goes, also while a * line is drained: it may stand for
    // gigabytes.
    if (cursor.outAt < offset) {
      const std::uint64_t past = std::min<std::uint64_t>(offset - cursor.outAt, cursor.out.size());
      cursor.out.erase(0, static_cast<std::size_t>(past));
      cursor.outAt += past;
    }
    if (cursor.decoder.pending()) {
      cursor.decoder.drain(cursor.out, cursor.out.size() + kAhead);
      continue;
    }
    if (cursor.finished) {
      cursor.ended = true;
      continue;
    }
    if (!chunk) chunk = ReadBuffer(kChunk);
    const std::int64_t got = text_.readAt(cursor.textAt, chunk.data(), kChunk);
    if (got < 0) {
      cursor.failed = true;
      cursor.error = text_.error() != 0 ? text_.error() : EIO;
      break;
    }
    const bool last = got == 0;
    std::size_t used = 0;
    while (used < static_cast<std::size_t>(got)) {
      const char* start = chunk.data() + used;
      const void* feed = std::memchr(start, '\n', static_cast<std::size_t>(got) - used);
      const std::size_t length =
          feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - start)
                          : static_cast<std::size_t>(got) - used;
      cursor.line.append(start, length);
      used += length + (feed != nullptr ? 1 : 0);
      if (feed == nullptr) break;  // the line goes on in the next piece
      if (!fit(cursor.decoder.take(cursor.line))) break;
      cursor.line.clear();
      cursor.decoder.drain(cursor.out, cursor.out.size() + kAhead);
      // A point to go on from, now and then, where nothing is left to drain.
      if (!cursor.decoder.pending() &&
          cursor.outAt + cursor.out.size() >= kept_.back()->outAt + kKeepEvery) {
        auto point = std::make_unique<Cursor>(cursor.decoder);
        point->textAt = cursor.textAt + used;
        point->outAt = cursor.outAt + cursor.out.size();
        kept_.push_back(std::move(point));
      }
      // Enough at hand, or a * line still to drain: the rest of the piece is read again later.
      if (cursor.decoder.pending() || cursor.outAt + cursor.out.size() >= offset + size + kAhead) {
        break;
      }
    }
    cursor.textAt += used;
    if (last && !cursor.failed) {
      // A last line without a line feed counts; the end of the text after a line feed is no line.
      if (cursor.line.empty() || fit(cursor.decoder.take(cursor.line))) {
        cursor.line.clear();
        // What the last lines show is drained as asked for, like the rest.
        if (fit(cursor.decoder.finish())) cursor.finished = true;
      }
    }
  }
  if (cursor.outAt > offset) {  // cannot happen: a cursor starts at or before
    errno = EIO;
    return -1;
  }
  const std::uint64_t from = offset - cursor.outAt;
  if (from >= cursor.out.size()) {
    if (!cursor.failed) return 0;
    if (cursor.error != 0) noteError(cursor.error);
    errno = cursor.error;
    return -1;
  }
  const std::size_t n =
      std::min<std::size_t>(size, cursor.out.size() - static_cast<std::size_t>(from));
  std::memcpy(buffer, cursor.out.data() + from, n);
  return static_cast<std::int64_t>(n);
}

}  // namespace hexnote
