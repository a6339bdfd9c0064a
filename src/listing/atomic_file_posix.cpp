#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <random>
#include <vector>

#include "listing/atomic_file.h"

namespace hexnote {
namespace {

// The named new file in the making, for the signal handler to remove when an interrupt or a
// termination request ends the process before the file is committed.
volatile std::sig_atomic_t gPendingFolder = -1;
char gPendingName[NAME_MAX + 1];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction gSavedActions[std::size(kCleanupSignals)];
bool gHandlersSet = false;

extern "C" void removePendingTemp(int signal) {
  if (gPendingFolder >= 0) ::unlinkat(gPendingFolder, gPendingName, 0);
  // Then end as the signal would have ended the process.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void setHandlers() {
  if (gHandlersSet) return;
  gHandlersSet = true;
  struct sigaction action {};
  action.sa_handler = removePendingTemp;
  sigemptyset(&action.sa_mask);
  for (std::size_t k = 0; k < std::size(kCleanupSignals); ++k) {
    ::sigaction(kCleanupSignals[k], nullptr, &gSavedActions[k]);
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (gSavedActions[k].sa_handler != SIG_IGN) ::sigaction(kCleanupSignals[k], &action, nullptr);
  }
}

void restoreHandlers() {
  if (!gHandlersSet) return;
  gHandlersSet = false;
  for (std::size_t k = 0; k < std::size(kCleanupSignals); ++k) {
    ::sigaction(kCleanupSignals[k], &gSavedActions[k], nullptr);
  }
}

// Names the new file for the signal handler, before it exists under that name.
void setPending(int folder, const std::string& name) {
  std::memcpy(gPendingName, name.c_str(), name.size() + 1);
  gPendingFolder = folder;
}

void clearPending() { gPendingFolder = -1; }

// The folder and name of the file that `path` names, symbolic links followed, relative to an open
// descriptor of the folder, so that no path grows past what the system accepts.
bool resolve(const std::string& path, int& folder, std::string& name) {
  std::string rest = path;
  folder = AT_FDCWD;
  for (int hops = 0; hops < 40; ++hops) {
    const std::size_t slash = rest.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : rest.substr(0, slash);
    name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    // Readable where it may be, so that it can be put on disk after the rename.
    int next = ::openat(folder, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) next = ::openat(folder, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder != AT_FDCWD) ::close(folder);
    folder = next;
    if (folder < 0 || name.empty()) return false;
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(info.st_mode)) return true;
    std::vector<char> link(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t length = ::readlinkat(folder, name.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return false;
    rest.assign(link.data(), static_cast<std::size_t>(length));
  }
  return false;  // a loop of links
}

// Copies every extended attribute (ACLs included) that can be read from `from` to `to`.
bool copyAttributes(int from, int to) {
  const ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size) + 1);
  const ssize_t listed = ::flistxattr(from, names.data(), names.size());
  if (listed < 0) return false;
  std::vector<char> value;
  for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
    const char* attribute = &names[static_cast<std::size_t>(at)];
    const ssize_t length = ::fgetxattr(from, attribute, nullptr, 0);
    if (length < 0) return false;
    value.resize(static_cast<std::size_t>(length) + 1);
    const ssize_t got = ::fgetxattr(from, attribute, value.data(), value.size());
    if (got < 0 ||
        ::fsetxattr(to, attribute, value.data(), static_cast<std::size_t>(got), 0) != 0) {
      return false;
    }
  }
  return true;
}

// Whether this user may rename over a file owned by `owner` in a folder with `folder`'s mode and
// owner: in a sticky folder only the file's owner, the folder's owner and the privileged may.
bool mayReplace(const struct stat& folder, uid_t owner) {
  if ((folder.st_mode & S_ISVTX) == 0) return true;
  const uid_t user = ::geteuid();
  return user == 0 || user == owner || user == folder.st_uid;
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

const char* AtomicFile::nextTempName() {
  // Named after the file, so that a leftover is recognised; cut short enough for any name.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 7;
  seed_ ^= seed_ << 17;
  std::snprintf(tempBuffer_, sizeof tempBuffer_, ".%.200s.hexnote-%016llx", name_.c_str(),
                static_cast<unsigned long long>(seed_));
  return tempBuffer_;
}

AtomicFile::Result AtomicFile::open(const std::string& path, int readFd) {
  readFd_ = readFd;
  struct stat read {};
  if (::fstat(readFd, &read) != 0 || !resolve(path, folder_, name_)) return Result::Failed;
  struct stat named {};
  if (::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return Result::Changed;
  if (named.st_dev != read.st_dev || named.st_ino != read.st_ino) return Result::Changed;
  device_ = read.st_dev;
  inode_ = read.st_ino;
  size_ = static_cast<std::uint64_t>(read.st_size);
  modified_ = read.st_mtim.tv_sec;
  modifiedNs_ = read.st_mtim.tv_nsec;
  changed_ = read.st_ctim.tv_sec;
  changedNs_ = read.st_ctim.tv_nsec;

  // Renaming over a file needs only the folder's permission; the file's own must be asked for.
  struct stat folder {};
  if (::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0 ||
      ::fstat(folder_, &folder) != 0 || !mayReplace(folder, read.st_uid)) {
    return Result::Failed;
  }

  // A file size limit must fail the write, not kill the process halfway.
  std::signal(SIGXFSZ, SIG_IGN);

  // Room for the new file's name, made now, so that committing allocates nothing.
  tempName_.reserve(NAME_MAX + 1);
  std::random_device random;
  seed_ = static_cast<std::uint64_t>(random()) << 32 | random() | 1;

  // Unnamed first: a kill while it is being written then leaves nothing behind.
  fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  unnamed_ = fd_ >= 0;
  if (!unnamed_) {
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
      const char* temp = nextTempName();
      setHandlers();
      setPending(folder_, temp);
      fd_ = ::openat(folder_, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
      if (fd_ >= 0) {
        tempName_ = temp;
      } else {
        clearPending();
        if (errno != EEXIST) break;
      }
    }
    if (fd_ < 0) return Result::Failed;
  }

  // Owner and group first: changing them can clear set-id bits that the mode then restores. An
  // ACL that the folder's default gave the new file goes, so that the mode is the whole story until
  // the file's own attributes come, the ACL among them, which match its mode.
  if (::fchown(fd_, read.st_uid, read.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), read.st_gid);
  }
  if (::fremovexattr(fd_, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP) {
    discard();
    return Result::Failed;
  }
  if (::fchmod(fd_, read.st_mode & 07777) != 0 || !copyAttributes(readFd, fd_)) {
    discard();
    return Result::Failed;
  }
  try {
    sync_ = std::make_unique<BackgroundSync>(fd_);
  } catch (const std::exception&) {
    // Without it the final sync does all the work: slower, as safe.
  }
  return Result::Done;
}

bool AtomicFile::write(const char* data, std::size_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
    written_ += static_cast<std::size_t>(written);
  }
  // Put each finished stretch on disk now, while the rest is being made, so that the final sync
  // has little left to wait for.
#ifdef SYNC_FILE_RANGE_WRITE
  constexpr std::size_t kStretch = std::size_t{8} << 20;
  if (written_ - started_ >= kStretch) {
    ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                      SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
#endif
  constexpr std::size_t kSyncStretch = std::size_t{32} << 20;
  if (sync_ && written_ - synced_ >= kSyncStretch) {
    sync_->request();
    synced_ = written_;
  }
  return true;
}

AtomicFile::Result AtomicFile::commit() {
  if (fd_ < 0) return Result::Failed;
  const bool syncedAhead = !sync_ || sync_->stop();
  sync_.reset();
  if (!syncedAhead || ::fsync(fd_) != 0) {
    discard();
    return Result::Failed;
  }
  if (unnamed_) {
    // A name only now, for the rename.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    setHandlers();
    for (int attempt = 0; attempt < 16 && tempName_.empty(); ++attempt) {
      const char* temp = nextTempName();
      setPending(folder_, temp);
      if (::linkat(AT_FDCWD, self, folder_, temp, AT_SYMLINK_FOLLOW) == 0) {
        tempName_ = temp;
      } else {
        clearPending();
        if (errno != EEXIST) break;
      }
    }
    if (tempName_.empty()) {
      discard();
      return Result::Failed;
    }
  }
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed) {
    discard();
    return Result::Failed;
  }
  // The file must still be the one that was read, as it was read: neither replaced, removed,
  // written to nor touched since. Between this look and the rename nothing else is done.
  struct stat now {};
  struct stat named {};
  const bool same = ::fstat(readFd_, &now) == 0 &&
                    ::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    named.st_dev == device_ && named.st_ino == inode_ &&
                    static_cast<std::uint64_t>(now.st_size) == size_ &&
                    now.st_mtim.tv_sec == modified_ && now.st_mtim.tv_nsec == modifiedNs_ &&
                    now.st_ctim.tv_sec == changed_ && now.st_ctim.tv_nsec == changedNs_;
  if (!same) {
    discard();
    return Result::Changed;
  }
  if (::renameat(folder_, tempName_.c_str(), folder_, name_.c_str()) != 0) {
    discard();
    return Result::Failed;
  }
  tempName_.clear();
  clearPending();
  restoreHandlers();
  // The rename is what makes the new content the file's; put it on disk too. The file is already
  // complete under its name, so a failure here is not worth reporting.
  ::fsync(folder_);
  ::close(folder_);
  folder_ = -1;
  return Result::Done;
}

void AtomicFile::discard() {
  sync_.reset();  // its thread uses the new file, which is closed next
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) ::unlinkat(folder_, tempName_.c_str(), 0);
  tempName_.clear();
  clearPending();
  restoreHandlers();
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
}

}  // namespace hexnote
