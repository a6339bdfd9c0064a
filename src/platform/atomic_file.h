// Replaces a file's content all at once. The new content goes to a new file in the same folder,
// made exclusively (unnamed where the file system allows, else under a name that cannot be
// guessed); only when it is complete and on disk, and the file is still the one that was read,
// unchanged, is it renamed over the file. Until then the file keeps its old content, and a new file
// that is not committed is removed.
#ifndef HEXNOTE_PLATFORM_ATOMIC_FILE_H_
#define HEXNOTE_PLATFORM_ATOMIC_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_watch.h"

namespace hexnote {

class AtomicFile {
 public:
  enum class Result {
    Done,
    Failed,   // cannot be written, or the new content could not be made or put in place
    Changed,  // the file is no longer the one that was read, or not as it was
  };

  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Removes the new file unless the replacement was committed.
  ~AtomicFile();

  // Takes the state of the file open as `readFd` before it is read, to hold it to at the commit:
  // pages written through a shared mapping of it are written back first, so that a later write
  // through one marks the file modified as a write(2) does. Without it, the state is taken when
  // open() is called.
  void watch(int readFd);

  // Prepares to replace the file at `path`, which `readFd` has open: a symbolic link is followed,
  // so that the file it names is replaced and the link stays. Fails when this user may not write
  // the file or replace it in its folder, or the new file cannot be made beside it; Changed when
  // `path` no longer names the file open as `readFd`.
  Result open(const std::string& path, int readFd);

  // Appends to the new content.
  bool write(const char* data, std::size_t size);

  // Puts what has been written so far on disk; false when that failed. The final sync does it too,
  // but asked for as the file grows (from another thread, while more is written), it leaves the
  // commit little to wait for. The system may report a failed write only once, to whichever sync
  // comes first: a failure here must fail the replacement.
  bool syncWritten();

  // Puts the new content on disk with the file's permissions, owner and group (where this user may
  // set them) and extended attributes, checks that the file is still the one that was read and as
  // it was (and that `watch`, the one over `readFd`, saw no write), then renames the new content
  // over it. On Windows, where an open file cannot be replaced, it closes `readFd` first.
  Result commit(FileWatch& watch);

  // Whether commit() closed the descriptor given to open(), whatever came of the commit: the
  // caller must not close it again.
  bool closedReadFd() const { return closedReadFd_; }

 private:
  void discard();
  // Gives the new file the file's owner, group, mode, extended attributes and inode flags; where
  // the group cannot be kept, narrows the mode so that the new group gains nothing.
  bool takeOverMetadata();
  // A new name for the new file, under which nothing is likely to stand; `making`, the same name
  // while the file is being made, before it is locked.
  const char* nextTempName(bool making);

  int folder_ = -1;       // the folder the file is in
  std::string name_;      // the file's name in it
  std::string tempName_;  // the new file's name in it, once it has one
  int fd_ = -1;           // the new file
  int readFd_ = -1;       // the file as it was read
  bool closedReadFd_ = false;
  bool unnamed_ = false;  // the new file has no name yet
  bool watched_ = false;  // the state below was taken by watch()
  std::uint64_t device_ = 0, inode_ = 0, size_ = 0;
  unsigned owner_ = 0, group_ = 0, mode_ = 0;
  std::int64_t modified_ = 0, modifiedNs_ = 0, changed_ = 0, changedNs_ = 0;
  std::uint64_t seed_ = 1;
  char tempBuffer_[256] = {};
  std::size_t written_ = 0;  // bytes of new content so far
  std::size_t started_ = 0;  // of which put on their way to disk ahead of the commit
};

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_ATOMIC_FILE_H_
