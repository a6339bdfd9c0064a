#include "driver/load_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "dump/text_loader.h"

namespace hexnote {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

LoadResult loadFile(const std::string& path, HexDump& dump) {
  // Binary mode: carriage returns are dropped as separators anyway, and no byte of the input may
  // end the read early.
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return LoadResult::CannotOpen;
  struct stat info {};
  // Only a regular file is rewritten: a folder, a device or a pipe is not a dump file.
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    return LoadResult::CannotOpen;
  }

  // The text holds at least two characters per byte, so this is room for every digit and mark; the
  // memory is only reserved, and pages the dump never reaches are never used.
  const auto size = static_cast<std::size_t>(info.st_size);
  dump.digits.reserve(size);
  dump.marks.reserve(size / 2);

  TextLoader loader(dump);
  const auto block = std::make_unique<char[]>(kBlockSize);
  for (;;) {
    const std::size_t got = std::fread(block.get(), 1, kBlockSize, file.get());
    loader.feed(std::string_view(block.get(), got));
    if (got < kBlockSize) break;
  }
  if (std::ferror(file.get())) return LoadResult::ReadError;
  loader.finish();
  return LoadResult::Loaded;
}

}  // namespace hexnote
