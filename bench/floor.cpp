// The floor of a safe rewrite: reads a file in blocks, writes the same bytes to a new file beside
// it, puts that on disk and renames it over the file. No parsing at all: what any tool that
// rewrites a file without ever losing it must pay at least.
//   floor FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string temp = path + ".floor-tmp";
  const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) return 1;
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const auto block = std::make_unique<char[]>(kBlock);
  for (;;) {
    const ssize_t got = read(in, block.get(), kBlock);
    if (got < 0) return 1;
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out, block.get() + done, static_cast<std::size_t>(got - done));
      if (put <= 0) return 1;
      done += put;
    }
  }
  if (fsync(out) != 0 || close(out) != 0 || rename(temp.c_str(), path.c_str()) != 0) return 1;
  close(in);
  return 0;
}
