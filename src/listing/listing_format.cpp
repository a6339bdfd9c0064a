#include "listing/listing_format.h"

#include <string>

namespace hexnote {
namespace {

void putByte(BlockBuffer& out, std::string_view pair) {
  if (pair == "0x") {
    // Written as "0x0x" it would read back as two prefixes and lose the byte; the blank keeps the
    // x from being taken for one.
    out.put("0x0 x, ");
    return;
  }
  const char text[6] = {'0', 'x', pair[0], pair[1], ',', ' '};
  out.put(std::string_view(text, sizeof text));
}

// " # String[count]: \"chars\"" and a line end; the characters are the values of bytes first,
// first+step, ..., at most `count` of them, stopping at the end of the dump.
bool putAnnotation(BlockBuffer& out, const DumpWindow& window,
                   const ListingFormat::ReadBeyond& beyond, std::uint32_t count,
                   std::uint64_t first, std::uint64_t step) {
  out.put(" # String[");
  out.put(std::to_string(count));
  out.put("]: \"");
  std::uint64_t at = first;
  for (std::uint32_t k = 0; k < count; ++k, at += step) {
    const int value = at < window.end() ? window.value(at) : window.ended() ? -1 : beyond(at);
    if (value < 0) break;
    out.put(static_cast<char>(value));
    if (!out.settle()) return false;
  }
  out.put('"');
  out.put(kLineEnd);
  return true;
}

// Long runs break after these positions within the run, and past 89 not at all.
bool endsLine(std::uint64_t position) {
  return position >= 12 && position <= 89 && (position - 1) % 11 == 0;
}

}  // namespace

bool ListingFormat::render(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
                           BlockBuffer& out, const ReadBeyond& beyond) {
  for (std::uint64_t i = from; i < to; ++i) {
    const ByteMark mark = window.mark(i);
    if (started_ && mark != previous_) {
      out.put(kLineEnd);
      out.put(kLineEnd);
      position_ = 0;
    } else if (started_) {
      ++position_;
    }
    started_ = true;
    previous_ = mark;
    putByte(out, window.pairText(i));
    if (mark == ByteMark::WideString && position_ == 3) {
      if (!putAnnotation(out, window, beyond, window.readU32(i - 3), i + 1, 2)) return false;
    } else if (mark == ByteMark::NarrowString && position_ == 1) {
      if (!putAnnotation(out, window, beyond, window.readU16(i - 1), i + 1, 1)) return false;
    } else if (endsLine(position_)) {
      out.put(kLineEnd);
    }
    if (!out.settle()) return false;
  }
  return true;
}

}  // namespace hexnote
