#include "platform/mapped_text.h"

#if defined(_WIN32) || defined(__EMSCRIPTEN__)

namespace hexnote {

bool MappedText::available() { return false; }
bool MappedText::suits(int) { return false; }
const char* MappedText::map(int, std::uint64_t, std::size_t) { return nullptr; }
void MappedText::unmap() {}
bool MappedText::cut() const { return false; }

}  // namespace hexnote

#else

#include <signal.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace hexnote {
namespace {

// What the fault handler knows of the mappings in use: one slot each, taken and given back by the
// views, read by the handler on the thread that faults. Lock-free, as a handler needs.
struct Guard {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
constexpr int kGuards = 16;
Guard guards[kGuards];

struct sigaction before;  // the handler there was
std::uintptr_t pageSize = 4096;
bool installed = false;

void onBusError(int number, siginfo_t* info, void* context) {
  const int saved = errno;
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Guard& guard : guards) {
    const std::uintptr_t end = guard.end.load();
    if (at < guard.begin.load() || at >= end) continue;
    // The rest of the view reads as zeros from the page that faulted on; the access that faulted
    // is made again on return, and succeeds.
    const std::uintptr_t page = at - at % pageSize;
    if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      guard.cut.store(true);
      errno = saved;
      return;
    }
  }
  errno = saved;
  // Not a view's: as it would have been without this handler.
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
    before.sa_sigaction(number, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(number);
  } else if (before.sa_handler == SIG_IGN && info->si_code <= 0) {
    // Sent by a process, and ignored, as it was.
  } else {
    // A fault, or a signal sent by a process: it ends the process, as it would have, once this
    // handler returns (the system ends it for a fault even where the signal was ignored).
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(SIGBUS, &plain, nullptr);
    ::raise(SIGBUS);
  }
}

bool install() {
  static std::once_flag once;
  std::call_once(once, [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) pageSize = static_cast<std::uintptr_t>(page);
    struct sigaction handler {};
    handler.sa_sigaction = onBusError;
    handler.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&handler.sa_mask);
    installed = ::sigaction(SIGBUS, &handler, &before) == 0;
  });
  return installed;
}

}  // namespace

bool MappedText::available() { return true; }

bool MappedText::suits(int fd) {
  struct statfs system {};
  if (::fstatfs(fd, &system) != 0) return false;
  // The file systems of local disks and of memory, by their magic numbers (linux/magic.h).
  switch (static_cast<unsigned long>(system.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x794C7630:  // overlayfs, over those
      return true;
    default:
      return false;
  }
}

const char* MappedText::map(int fd, std::uint64_t offset, std::size_t size) {
  unmap();
  if (size == 0 || !install()) return nullptr;
  int slot = 0;
  for (bool free = false; slot < kGuards; ++slot) {
    if (guards[slot].taken.compare_exchange_strong(free, true)) break;
    free = false;
  }
  if (slot == kGuards) return nullptr;
  const std::uint64_t skip = offset % pageSize;
  const std::size_t length = static_cast<std::size_t>(skip) + size;
  void* base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd,
                      static_cast<off_t>(offset - skip));
  if (base == MAP_FAILED) {
    guards[slot].taken.store(false);
    return nullptr;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(base);
  Guard& guard = guards[slot];
  guard.cut.store(false);
  guard.begin.store(begin);
  guard.end.store(begin + (length + pageSize - 1) / pageSize * pageSize);
  base_ = base;
  length_ = length;
  guard_ = slot;
  return static_cast<const char*>(base) + skip;
}

void MappedText::unmap() {
  if (base_ == nullptr) return;
  Guard& guard = guards[guard_];
  guard.end.store(0);
  guard.begin.store(0);
  ::munmap(base_, length_);
  guard.taken.store(false);
  base_ = nullptr;
  guard_ = -1;
}

bool MappedText::cut() const { return guard_ >= 0 && guards[guard_].cut.load(); }

}  // namespace hexnote

#endif
