// The floor of a safe rewrite: reads a file in blocks, writes as many bytes as the rewrite would
// to a new file beside it, puts that on disk and renames it over the file. No parsing at all: what
// any tool that rewrites a file without ever losing it must pay at least.
//   floor FILE [BYTES]      BYTES: how many to write, by default the file's size
// The writes keep pace with the reads, as a rewrite's do: what is read is written again as often
// as it takes. Reads go to a page-aligned block, which some processors fill several times faster.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = write(fd, data + done, size - done);
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: floor FILE [BYTES]\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string temp = path + ".floor-tmp";
  const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (in < 0 || fstat(in, &info) != 0) return 1;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t target = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : size;
  const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  char* const block = static_cast<char*>(std::aligned_alloc(4096, kBlock));
  if (block == nullptr) return 1;
  std::uint64_t taken = 0;
  std::uint64_t written = 0;
  for (;;) {
    const ssize_t got = read(in, block, kBlock);
    if (got < 0) return 1;
    if (got == 0) break;
    taken += static_cast<std::uint64_t>(got);
    const std::uint64_t due =
        size == 0 ? target
                  : static_cast<std::uint64_t>(static_cast<long double>(target) * taken / size);
    while (written < due) {
      const std::size_t n = static_cast<std::size_t>(
          std::min<std::uint64_t>(static_cast<std::uint64_t>(got), due - written));
      if (!writeAll(out, block, n)) return 1;
      written += n;
    }
  }
  if (fsync(out) != 0 || close(out) != 0 || rename(temp.c_str(), path.c_str()) != 0) return 1;
  close(in);
  std::free(block);
  return 0;
}
