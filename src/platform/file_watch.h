// Whether anyone changes a file's content while it is open for reading. Timestamps alone cannot
// tell: where the file system keeps them in coarse ticks (a second on some, a clock tick on
// others), a second write of the same size within the tick of the first leaves them and the size
// as they were. So the system is asked to report every write to the file from the moment it is
// opened (inotify on Linux), and the size and modification time are compared as well, for the
// changes that come by no write call: a write through a shared mapping, or one made on another
// machine to a network file system.
#ifndef HEXNOTE_PLATFORM_FILE_WATCH_H_
#define HEXNOTE_PLATFORM_FILE_WATCH_H_

#include <cstdint>

namespace hexnote {

class FileWatch {
 public:
  FileWatch() = default;
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;
  ~FileWatch();

  // Watches the regular file open as `fd` (which stays the caller's) from now on, before any of it
  // is read. Where the system cannot report writes (no more watches for this user, no such
  // facility), only the size and modification time are watched.
  void start(int fd);

  // Whether the file's content may have changed since start(): written to, cut or grown, or given
  // another modification time. Stays true once it is.
  bool changed();

 private:
  int fd_ = -1;
  // The system's report of writes, when there is one (none in the browser, none on Windows).
  [[maybe_unused]] int notify_ = -1;
  bool changed_ = false;
  bool stamped_ = false;  // the size and time below were taken
  std::uint64_t size_ = 0;
  std::int64_t modified_ = 0, modifiedNs_ = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_FILE_WATCH_H_
