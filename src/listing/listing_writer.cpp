#include "listing/listing_writer.h"

#include <cstring>
#include <memory>

#include "listing/atomic_file.h"

namespace hexnote {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// Room for the largest single piece put without a capacity check: a byte, two line ends and the
// head of an annotation.
constexpr std::size_t kSlack = 256;

// Gathers the listing in a fixed buffer and hands it on a block at a time.
class BlockBuffer {
 public:
  explicit BlockBuffer(const ListingSink& sink)
      : sink_(sink), data_(std::make_unique<char[]>(kBlockSize + kSlack)) {}

  // REQUIRES: text.size() <= kSlack
  void put(std::string_view text) {
    std::memcpy(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }
  void put(char c) { data_[size_++] = c; }

  // Hands the block on once it is full; false once the sink has refused one.
  bool settle() { return size_ < kBlockSize || flush(); }

  bool flush() {
    if (ok_ && size_ > 0) ok_ = sink_(std::string_view(data_.get(), size_));
    size_ = 0;
    return ok_;
  }

 private:
  const ListingSink& sink_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  bool ok_ = true;
};

void putByte(BlockBuffer& out, std::string_view pair) {
  if (pair == "0x") {
    // Written as "0x0x" it would read back as two prefixes and lose the byte; the blank keeps the
    // x from being taken for one.
    out.put("0x0 x, ");
    return;
  }
  char text[6] = {'0', 'x', pair[0], pair[1], ',', ' '};
  out.put(std::string_view(text, sizeof text));
}

// " # String[count]: \"chars\"" and a line end; the characters are the values of bytes first,
// first+step, ..., at most `count` of them, stopping at the end of the dump.
bool putAnnotation(BlockBuffer& out, const HexDump& dump, std::uint32_t count, std::size_t first,
                   std::size_t step) {
  out.put(" # String[");
  out.put(std::to_string(count));
  out.put("]: \"");
  const std::size_t end = dump.byteCount();
  std::size_t at = first;
  for (std::uint32_t k = 0; k < count && at < end; ++k, at += step) {
    out.put(static_cast<char>(dump.byteValue(static_cast<std::int64_t>(at))));
    if (!out.settle()) return false;
  }
  out.put('"');
  out.put(kLineEnd);
  return true;
}

// Long runs break after these positions within the run, and past 89 not at all.
bool endsLine(std::size_t position) {
  return position >= 12 && position <= 89 && (position - 1) % 11 == 0;
}

}  // namespace

bool renderListing(const HexDump& dump, const ListingSink& sink) {
  BlockBuffer out(sink);
  const std::size_t count = dump.byteCount();
  std::size_t position = 0;  // of byte i within its run
  for (std::size_t i = 0; i < count; ++i) {
    const ByteMark mark = dump.marks[i];
    const auto at = static_cast<std::int64_t>(i);
    if (i > 0 && mark != dump.marks[i - 1]) {
      out.put(kLineEnd);
      out.put(kLineEnd);
      position = 0;
    } else if (i > 0) {
      ++position;
    }
    putByte(out, dump.pairText(at));
    if (mark == ByteMark::WideString && position == 3) {
      if (!putAnnotation(out, dump, dump.readU32(at - 3), i + 1, 2)) return false;
    } else if (mark == ByteMark::NarrowString && position == 1) {
      if (!putAnnotation(out, dump, dump.readU16(at - 1), i + 1, 1)) return false;
    } else if (endsLine(position)) {
      out.put(kLineEnd);
    }
    if (!out.settle()) return false;
  }
  return out.flush();
}

std::string listingText(const HexDump& dump) {
  std::string text;
  renderListing(dump, [&text](std::string_view block) {
    text.append(block);
    return true;
  });
  return text;
}

bool writeListing(const HexDump& dump, const std::string& path) {
  AtomicFile file;
  if (!file.open(path)) return false;
  const bool written = renderListing(
      dump, [&file](std::string_view block) { return file.write(block.data(), block.size()); });
  return written && file.commit();
}

}  // namespace hexnote
