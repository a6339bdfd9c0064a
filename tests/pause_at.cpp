// Preloaded into the tool by the fault tests (LD_PRELOAD): the first call of one kind waits until
// the test says go, so that another program can act on the file, or the test kill the tool, at
// that very moment. With HEXNOTE_PAUSE=PREFIX it creates PREFIX.reached, then waits for PREFIX.go
// to appear. HEXNOTE_PAUSE_AT says which call: "fsync" (the default: the new file is complete, not
// yet renamed), "renameat" (the new file has its name, and the rename is next), "pread" (the
// first read of a file) or "mmap" (the first mapping of a file); HEXNOTE_PAUSE_SKIP=N lets the
// first N such calls go on.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Waits for the test, the first time `call` is the one to pause at.
void pauseAt(const char* call) {
  static std::atomic<bool> paused{false};
  const char* prefix = std::getenv("HEXNOTE_PAUSE");
  const char* at = std::getenv("HEXNOTE_PAUSE_AT");
  if (prefix == nullptr || std::strcmp(at != nullptr ? at : "fsync", call) != 0) return;
  // HEXNOTE_PAUSE_SKIP=N: the calls before the (N+1)th go on.
  static std::atomic<long> seen{0};
  const char* skip = std::getenv("HEXNOTE_PAUSE_SKIP");
  if (skip != nullptr && seen++ < std::atol(skip)) return;
  if (paused.exchange(true)) return;
  const std::string reached = std::string(prefix) + ".reached";
  const std::string go = std::string(prefix) + ".go";
  ::close(::open(reached.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  while (::access(go.c_str(), F_OK) != 0) ::usleep(1000);
}

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  pauseAt("fsync");
  return real(fd);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  using Renameat = int (*)(int, const char*, int, const char*);
  static const auto real = reinterpret_cast<Renameat>(dlsym(RTLD_NEXT, "renameat"));
  pauseAt("renameat");
  return real(fromFolder, from, toFolder, to);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
  pauseAt("pread");
  return real(fd, buffer, size, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off64_t);
  static const auto real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
  pauseAt("pread");
  return real(fd, buffer, size, offset);
}

// The next mmap in line (the C library's, or a sanitizer's), found once this library is loaded. A
// sanitizer's runtime maps memory before that, and before it can serve the lookup: those calls go
// to the system directly, through code the sanitizer leaves as it is (its own checks would need
// the runtime that is not there yet).
using Mmap = void* (*)(void*, size_t, int, int, int, off_t);
Mmap realMmap = nullptr;
__attribute__((constructor)) void findMmap() {
  realMmap = reinterpret_cast<Mmap>(dlsym(RTLD_NEXT, "mmap"));
}

extern "C" __attribute__((no_sanitize("thread", "address", "undefined"))) void* mmap(
    void* address, size_t size, int protection, int flags, int fd, off_t offset) {
  if (realMmap == nullptr) {
    return reinterpret_cast<void*>(
        ::syscall(SYS_mmap, address, size, protection, flags, fd, offset));
  }
  if ((flags & MAP_ANONYMOUS) == 0 && fd >= 0) pauseAt("mmap");
  return realMmap(address, size, protection, flags, fd, offset);
}
