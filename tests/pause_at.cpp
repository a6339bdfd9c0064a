// Preloaded into the tool by the fault tests (LD_PRELOAD): the first fsync waits until the test
// says go, so that another program can act on the file at that very moment. With
// HEXNOTE_PAUSE=PREFIX it creates PREFIX.reached, then waits for PREFIX.go to appear.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  static std::atomic<bool> paused{false};
  const char* prefix = std::getenv("HEXNOTE_PAUSE");
  if (prefix != nullptr && !paused.exchange(true)) {
    const std::string reached = std::string(prefix) + ".reached";
    const std::string go = std::string(prefix) + ".go";
    ::close(::open(reached.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    while (::access(go.c_str(), F_OK) != 0) ::usleep(1000);
  }
  return real(fd);
}
