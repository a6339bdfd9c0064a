#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/atomic_file.h"
#include "platform/file_io.h"

namespace hexnote {

AtomicFile::~AtomicFile() { discard(); }

// Windows keeps no mapping's writes from the file's modification time: the state is taken when the
// new file is made.
void AtomicFile::watch(int) {}

// Windows has no descriptor of a folder to work from: the file is named by its path, and is checked
// against the file that was read by its size and modification time.
AtomicFile::Result AtomicFile::open(const std::string& path, int readFd) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A read-only file is one the user has said must not be written.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Result::Failed;
  }
  struct __stat64 read {};
  if (_fstat64(readFd, &read) != 0) return Result::Failed;
  readFd_ = readFd;
  size_ = static_cast<std::uint64_t>(read.st_size);
  modified_ = read.st_mtime;
  name_ = path;
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string prefix =
      path.substr(0, nameStart) + "." + path.substr(nameStart, 200) + ".hexnote-";
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
    const std::string name = prefix + suffix;
    fd_ = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
    if (fd_ >= 0) {
      tempName_ = name;
      return Result::Done;
    }
    if (errno != EEXIST) break;
  }
  return Result::Failed;
}

bool AtomicFile::write(const char* data, std::size_t size) {
  if (fd_ < 0 || writeAll(fd_, std::string_view(data, size)) != 0) return false;
  written_ += size;
  return true;
}

bool AtomicFile::syncWritten() { return fd_ >= 0 && _commit(fd_) == 0; }

AtomicFile::Result AtomicFile::commit(FileWatch& watch) {
  if (fd_ < 0) return Result::Failed;
  const bool synced = _commit(fd_) == 0;
  const bool closed = _close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed) {
    discard();
    return Result::Failed;
  }
  struct __stat64 now {};
  struct __stat64 named {};
  if (_fstat64(readFd_, &now) != 0 || _stat64(name_.c_str(), &named) != 0 ||
      static_cast<std::uint64_t>(now.st_size) != size_ || now.st_mtime != modified_ ||
      static_cast<std::uint64_t>(named.st_size) != size_ || named.st_mtime != modified_ ||
      watch.changed()) {
    discard();
    return Result::Changed;
  }
  // An open file cannot be replaced here: the file as it was read is done with.
  _close(readFd_);
  readFd_ = -1;
  closedReadFd_ = true;
  if (!MoveFileExA(tempName_.c_str(), name_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    discard();
    return Result::Failed;
  }
  tempName_.clear();
  return Result::Done;
}

void AtomicFile::discard() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) DeleteFileA(tempName_.c_str());
  tempName_.clear();
}

}  // namespace hexnote
