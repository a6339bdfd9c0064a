#include "driver/load_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <thread>

#include "dump/line_filter.h"

namespace hexnote {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// Below this a second thread costs more than it saves.
constexpr std::uint64_t kSplitSize = std::uint64_t{16} << 20;
// What the filter may write past the digits it keeps.
constexpr std::size_t kMargin = 64;
constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Whether the open file is a regular file, and its size.
bool regularFileSize(std::FILE* file, std::uint64_t& size) {
#ifdef _WIN32
  struct __stat64 info {};
  if (_fstat64(_fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
#else
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
#endif
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool seek(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Room for the digits of `textSize` characters of text. Only a hint: when that much cannot be had
// (a large sparse file, say), the digits grow as they come.
void reserveDigits(std::string& digits, std::uint64_t textSize) {
  try {
    digits.reserve(static_cast<std::size_t>(textSize) + kMargin);
  } catch (const std::exception&) {
  }
}

// Filters the file's text from `begin` up to `end` (or its end) into `digits`, as whole lines:
// `begin` must be the start of a line. False on a read error.
bool loadPart(std::FILE* file, std::uint64_t begin, std::uint64_t end, std::string& digits) {
  if (!seek(file, begin)) return false;
  const auto block = std::make_unique<char[]>(kBlockSize);
  DigitFilter filter;
  filter.beginLine(digits);
  std::uint64_t left = end - begin;
  while (left > 0) {
    const std::size_t want = left < kBlockSize ? static_cast<std::size_t>(left) : kBlockSize;
    const std::size_t got = std::fread(block.get(), 1, want, file);
    filter.feedText(std::string_view(block.get(), got), digits);
    left -= got;
    if (got < want) break;
  }
  filter.endLine(digits);
  return std::ferror(file) == 0;
}

// The start of the first line that begins at or after `from`, or kToTheEnd when there is none.
std::uint64_t nextLineStart(std::FILE* file, std::uint64_t from) {
  if (!seek(file, from)) return kToTheEnd;
  const auto block = std::make_unique<char[]>(kBlockSize);
  for (std::uint64_t at = from;;) {
    const std::size_t got = std::fread(block.get(), 1, kBlockSize, file);
    const void* lineFeed = std::memchr(block.get(), '\n', got);
    if (lineFeed != nullptr) {
      return at + static_cast<std::size_t>(static_cast<const char*>(lineFeed) - block.get()) + 1;
    }
    if (got < kBlockSize) return kToTheEnd;
    at += got;
  }
}

}  // namespace

LoadResult loadFile(const std::string& path, HexDump& dump) {
  // Binary mode: carriage returns are dropped as separators anyway, and no byte of the input may
  // end the read early.
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) return LoadResult::CannotOpen;
  // Only a regular file is rewritten: a folder, a device or a pipe is not a dump file.
  std::uint64_t size = 0;
  if (!regularFileSize(file.get(), size)) return LoadResult::CannotOpen;

  // The text holds at least one character per digit, so this is room for every digit and the
  // filter's working margin; the memory is only reserved, and pages the digits never reach are
  // never used.
  reserveDigits(dump.digits, size);

  // A large file is filtered in two halves at once, split at a line start so that each half is
  // whole lines. The second half's digits are then appended to the first's.
  const std::uint64_t split = size >= kSplitSize ? nextLineStart(file.get(), size / 2) : kToTheEnd;
  bool read = true;
  if (split == kToTheEnd) {
    read = loadPart(file.get(), 0, kToTheEnd, dump.digits);
  } else {
    const File second(std::fopen(path.c_str(), "rb"));
    if (!second) return LoadResult::ReadError;
    std::string tail;
    reserveDigits(tail, split < size ? size - split : 0);
    bool tailRead = false;
    std::thread worker([&] { tailRead = loadPart(second.get(), split, kToTheEnd, tail); });
    read = loadPart(file.get(), 0, split, dump.digits);
    worker.join();
    read = read && tailRead;
    dump.digits += tail;
  }
  if (!read) return LoadResult::ReadError;
  // Marks only now, once the second half's digits are gone: at most three bytes per byte in all.
  dump.marks.resize(dump.byteCount(), ByteMark::Plain);
  return LoadResult::Loaded;
}

}  // namespace hexnote
