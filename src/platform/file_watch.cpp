#include "platform/file_watch.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>
#include <unistd.h>
#define HEXNOTE_INOTIFY 1
#endif

namespace hexnote {
namespace {

struct Stamp {
  bool known = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0, modifiedNs = 0;
};

Stamp stampOf(int fd) {
  Stamp stamp;
#ifdef _WIN32
  struct __stat64 info {};
  if (_fstat64(fd, &info) != 0) return stamp;
  stamp.modified = info.st_mtime;
#else
  struct stat info {};
  if (::fstat(fd, &info) != 0) return stamp;
  stamp.modified = info.st_mtim.tv_sec;
  stamp.modifiedNs = info.st_mtim.tv_nsec;
#endif
  stamp.known = true;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  return stamp;
}

}  // namespace

FileWatch::~FileWatch() {
#ifdef HEXNOTE_INOTIFY
  if (notify_ >= 0) ::close(notify_);
#endif
}

void FileWatch::start(int fd) {
  fd_ = fd;
#ifdef HEXNOTE_INOTIFY
  // Watched through the descriptor's own entry in /proc, so that it is this very file, whatever
  // its name names now. Without /proc, or past this user's number of watches, the timestamps
  // alone tell.
  notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify_ >= 0) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::inotify_add_watch(notify_, self, IN_MODIFY) < 0) {
      ::close(notify_);
      notify_ = -1;
    }
  }
#endif
  // After the watch is set: a write that comes before it is in what the stamp says.
  const Stamp stamp = stampOf(fd);
  stamped_ = stamp.known;
  size_ = stamp.size;
  modified_ = stamp.modified;
  modifiedNs_ = stamp.modifiedNs;
}

bool FileWatch::changed() {
  if (changed_ || fd_ < 0) return changed_;
#ifdef HEXNOTE_INOTIFY
  // Only writes were asked for; anything else the system reports (its queue overflowed, the file
  // system went away) means it can no longer tell, which counts as a change too.
  while (notify_ >= 0) {
    alignas(inotify_event) char events[sizeof(inotify_event) + 256];
    const ssize_t got = ::read(notify_, events, sizeof events);
    if (got < 0 && errno == EINTR) continue;
    if (got != 0 && !(got < 0 && errno == EAGAIN)) changed_ = true;
    break;
  }
#endif
  const Stamp now = stampOf(fd_);
  if (stamped_ && now.known &&
      (now.size != size_ || now.modified != modified_ || now.modifiedNs != modifiedNs_)) {
    changed_ = true;
  }
  return changed_;
}

}  // namespace hexnote
