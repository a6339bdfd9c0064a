// Preloaded into the tool by the end-to-end tests (LD_PRELOAD): every positioned read of the dump
// first sleeps HEXNOTE_SLOW_READ milliseconds, so that a small file makes a run long enough to show
// its progress line.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void sleepAWhile() {
  static const char* const delay = std::getenv("HEXNOTE_SLOW_READ");
  if (delay != nullptr) ::usleep(static_cast<useconds_t>(std::atoi(delay)) * 1000);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
  sleepAWhile();
  return real(fd, buffer, size, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
  sleepAWhile();
  return real(fd, buffer, size, offset);
}
