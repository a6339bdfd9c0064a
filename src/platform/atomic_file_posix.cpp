#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_io.h"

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
    // Only a signal that would end the process is caught, to end it as it would have once the new
    // file is gone. One the caller ignores (nohup, a background job) stays ignored; one it handles
    // itself (a host such as Python's interpreter, whose handler raises KeyboardInterrupt once the
    // call returns) is left to it: the run goes on to its end, and the file is old or whole.
    if ((gSavedActions[k].sa_flags & SA_SIGINFO) == 0 && gSavedActions[k].sa_handler == SIG_DFL) {
      ::sigaction(kCleanupSignals[k], &action, nullptr);
    }
  }
}

void restoreHandlers() {
  if (!gHandlersSet) return;
  gHandlersSet = false;
  for (std::size_t k = 0; k < std::size(kCleanupSignals); ++k) {
    ::sigaction(kCleanupSignals[k], &gSavedActions[k], nullptr);
  }
}

// Names the new file for the signal handler, before it exists under that name. The handler runs
// on this thread only (the workers block the signals), so the fences keep the name whole whenever
// the folder says there is one.
void setPending(int folder, const std::string& name) {
  gPendingFolder = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(gPendingName, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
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
    int next = openAt(folder, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) next = openAt(folder, dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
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
  for (ssize_t at = 0; at < listed;
       at += static_cast<ssize_t>(std::strlen(&names[static_cast<std::size_t>(at)])) + 1) {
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

// The inode flags (chattr) of an open file or folder, 0 where the file system has none.
int inodeFlags(int fd) {
  int flags = 0;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? flags : 0;
}

// The flags a user sets on a file for how it is kept (chattr +S, +A, +d, +c), which the new file
// takes over. Not append-only or immutable, which a file being replaced cannot have.
constexpr int kKeptFlags = FS_SYNC_FL | FS_NOATIME_FL | FS_NODUMP_FL | FS_COMPR_FL | FS_NOCOMP_FL;

bool copyFlags(int from, int to) {
  const int kept = inodeFlags(from) & kKeptFlags;
  if (kept == 0) return true;
  int flags = inodeFlags(to);
  flags |= kept;
  return ::ioctl(to, FS_IOC_SETFLAGS, &flags) == 0;
}

// The mode the new file may have when its group is not the file's: the group's bits are what the
// new group had before (it counted among the others), and the others' bits what those of the old
// group who are not in the new one had (the group's); no set-group-ID bit for a group it was not
// set for. Nobody is granted anything new.
mode_t narrowedForNewGroup(mode_t mode) {
  const mode_t group = (mode >> 3) & 07;
  const mode_t others = mode & 07;
  const mode_t both = group & others;
  return (mode & (S_ISUID | S_ISVTX | S_IRWXU)) | both << 3 | both;
}

// A hash of a file's whole name, for the names of its new files, which can hold only a part of it.
std::uint64_t nameHash(const std::string& name) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// What the names of the new files for `name` start with: hidden, the start of the name, and a hash
// of all of it, so that the new files of two names that start alike are told apart.
std::string tempPrefixFor(const std::string& name) {
  char prefix[160];
  std::snprintf(prefix, sizeof prefix, ".%.100s.%016" PRIx64 ".hexnote-", name.c_str(),
                nameHash(name));
  return prefix;
}

// The name a new file for `name` gets: the prefix, then the process's id and a random part. While
// it is being made, before it is locked, it ends in '~', which no later run takes for a leftover.
void tempNameFor(const std::string& name, std::uint64_t random, bool making, char* out,
                 std::size_t size) {
  std::snprintf(out, size, "%s%ld-%016" PRIx64 "%s", tempPrefixFor(name).c_str(),
                static_cast<long>(::getpid()), random, making ? "~" : "");
}

// Whether `entry`, after `prefix`, is a process id, '-', sixteen hexadecimal digits and `suffix`;
// the process id then.
bool namedAfter(const char* entry, const std::string& prefix, const char* suffix, long& pid) {
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char* rest = entry + prefix.size();
  const std::size_t digits = std::strspn(rest, "0123456789");
  if (digits == 0 || digits > 9 || rest[digits] != '-') return false;
  pid = std::strtol(rest, nullptr, 10);
  rest += digits + 1;
  return std::strspn(rest, "0123456789abcdef") == 16 && std::strcmp(rest + 16, suffix) == 0;
}

// Whether `entry` is the name of a new file for `name` that a run left behind when it was killed:
// named as tempNameFor names it, a regular file with no other link, and not locked. Whoever owns
// it: a run of root's on another user's file gives the new file that user before the rename, and
// a leftover of that run must go at root's next run too. A run holds the lock from before its new
// file has a name a later run takes for a leftover until after the rename, so a file it can lock is
// no live run's, whatever process or namespace made it. A file still being named (ending in '~')
// counts only while empty: the run that made it finds it gone, and makes another.
bool isDeadLeftover(int folder, const std::string& name, const char* entry) {
  const std::string prefix = tempPrefixFor(name);
  long pid = 0;
  const bool making = namedAfter(entry, prefix, "~", pid);
  // The names the earlier versions gave: the whole name when it was short enough to tell.
  const bool earlier = name.size() <= 200 && namedAfter(entry, "." + name + ".hexnote-", "", pid);
  if (!making && !earlier && !namedAfter(entry, prefix, "", pid)) return false;
  // A process this one can see that still lives is left alone, whatever its lock says (earlier
  // versions let it go before the rename).
  if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
  const int fd = ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool dead = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
                    (!making || info.st_size == 0) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return dead;
}

// Removes what killed runs on the same file left in its folder, and nothing else.
void removeDeadLeftovers(int folder, const std::string& name) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  // Closed on every path: the list below can fail to grow.
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listed), ::closedir);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  std::vector<std::string> dead;
  while (const dirent* entry = ::readdir(entries.get())) {
    if (entry->d_name[0] == '.' && isDeadLeftover(folder, name, entry->d_name)) {
      dead.emplace_back(entry->d_name);
    }
  }
  for (const std::string& leftover : dead) ::unlinkat(folder, leftover.c_str(), 0);
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

const char* AtomicFile::nextTempName(bool making) {
  if (!making) {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
  }
  tempNameFor(name_, seed_, making, tempBuffer_, sizeof tempBuffer_);
  return tempBuffer_;
}

void AtomicFile::watch(int readFd) {
  // Written back, a page is clean again, and read-only to every mapping: the next write through one
  // goes through the system, which marks the file modified.
  ::sync_file_range(
      readFd, 0, 0,
      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  struct stat read {};
  if (::fstat(readFd, &read) != 0) return;  // then open() takes the state
  device_ = read.st_dev;
  inode_ = read.st_ino;
  size_ = static_cast<std::uint64_t>(read.st_size);
  modified_ = read.st_mtim.tv_sec;
  modifiedNs_ = read.st_mtim.tv_nsec;
  changed_ = read.st_ctim.tv_sec;
  changedNs_ = read.st_ctim.tv_nsec;
  watched_ = true;
}

AtomicFile::Result AtomicFile::open(const std::string& path, int readFd) {
  readFd_ = readFd;
  struct stat read {};
  if (::fstat(readFd, &read) != 0 || !resolve(path, folder_, name_)) return Result::Failed;
  struct stat named {};
  if (::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return Result::Changed;
  if (named.st_dev != read.st_dev || named.st_ino != read.st_ino) return Result::Changed;
  if (watched_ && (read.st_dev != device_ || read.st_ino != inode_ ||
                   static_cast<std::uint64_t>(read.st_size) != size_ ||
                   read.st_mtim.tv_sec != modified_ || read.st_mtim.tv_nsec != modifiedNs_ ||
                   read.st_ctim.tv_sec != changed_ || read.st_ctim.tv_nsec != changedNs_)) {
    return Result::Changed;  // since it was watched, and maybe since a part of it was read
  }
  device_ = read.st_dev;
  inode_ = read.st_ino;
  owner_ = read.st_uid;
  group_ = read.st_gid;
  mode_ = read.st_mode & 07777;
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
  // Only the privileged may give a file to another user. Made by anybody else, the new file would
  // be theirs: the owner would lose it, and the user gain the right to change who may do what.
  if (::geteuid() != 0 && ::geteuid() != read.st_uid) return Result::Failed;
  // A folder that only takes new names (chattr +a) would keep the new file's name for ever; an
  // append-only or immutable file cannot be replaced. Both are seen before anything is made.
  if ((inodeFlags(folder_) & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0 ||
      (inodeFlags(readFd) & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) {
    return Result::Failed;
  }
  removeDeadLeftovers(folder_, name_);

  // Room for the new file's name, made now, so that committing allocates nothing.
  tempName_.reserve(NAME_MAX + 1);
  std::random_device random;
  seed_ = static_cast<std::uint64_t>(random()) << 32 | random() | 1;

  // Unnamed first: a kill while it is being written then leaves nothing behind. It is given its
  // name through /proc, so where that is missing (a container, a chroot) it is named from the
  // start.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  }
  unnamed_ = fd_ >= 0;
  if (unnamed_) {
    // Held until the new file is renamed: a later run takes a file it cannot lock for somebody's.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    return Result::Done;
  }
  // Named from the start: made under a name no run takes for a leftover, locked, then named as a
  // new file is, so that no other run ever sees it unlocked under that name.
  setHandlers();
  for (int attempt = 0; attempt < 16 && tempName_.empty(); ++attempt) {
    const std::string finalName = nextTempName(false);
    const char* temp = nextTempName(true);
    setPending(folder_, temp);
    fd_ = ::openat(folder_, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd_ < 0) {
      clearPending();
      if (errno != EEXIST) break;
      continue;
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // Taken for a killed run's and removed meanwhile, it is made again under another name.
    setPending(folder_, finalName);
    if (::renameat(folder_, temp, folder_, finalName.c_str()) == 0) {
      tempName_ = finalName;
      break;
    }
    const int error = errno;
    ::unlinkat(folder_, temp, 0);
    ::close(fd_);
    fd_ = -1;
    clearPending();
    if (error != ENOENT) break;
  }
  if (tempName_.empty()) return Result::Failed;
  return Result::Done;
}

bool AtomicFile::write(const char* data, std::size_t size) {
  if (fd_ < 0 || writeAll(fd_, std::string_view(data, size)) != 0) return false;
  written_ += size;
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
  return true;
}

bool AtomicFile::syncWritten() {
  // The data and what it takes to read it back; the rest is for the final sync.
  return fd_ >= 0 && ::fdatasync(fd_) == 0;
}

bool AtomicFile::takeOverMetadata() {
  // After the last write, which clears the set-ID bits and file capabilities of a file written by
  // an ordinary user. Owner and group first: changing them clears them too, and the mode and the
  // attributes then put them back. An ACL that the folder's default gave the new file goes, so that
  // the mode is the whole story until the file's own attributes come, the ACL among them.
  mode_t mode = mode_;
  if (::fchown(fd_, owner_, group_) != 0) {
    // open() made sure the owner is this user's own; a group this user is not in cannot be kept.
    if (::fchown(fd_, owner_, static_cast<gid_t>(-1)) != 0) return false;
    struct stat made {};
    if (::fstat(fd_, &made) != 0) return false;
    if (made.st_gid != group_) mode = narrowedForNewGroup(mode);
  }
  if (::fremovexattr(fd_, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP) {
    return false;
  }
  return copyAttributes(readFd_, fd_) && ::fchmod(fd_, mode) == 0 && copyFlags(readFd_, fd_);
}

AtomicFile::Result AtomicFile::commit(FileWatch& watch) {
  if (fd_ < 0) return Result::Failed;
  if (!takeOverMetadata() || ::fsync(fd_) != 0) {
    discard();
    return Result::Failed;
  }
  if (unnamed_) {
    // A name only now, for the rename.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    setHandlers();
    for (int attempt = 0; attempt < 16 && tempName_.empty(); ++attempt) {
      const char* temp = nextTempName(false);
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
  // The new file stays open, and locked, until after the rename: a run on the same file, in
  // whatever namespace, never takes it for a killed run's and removes it.
  // The file must still be the one that was read, as it was read: neither replaced, removed,
  // written to nor touched since. Between this look and the rename nothing else is done.
  struct stat now {};
  struct stat named {};
  const bool same = ::fstat(readFd_, &now) == 0 &&
                    ::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    named.st_dev == device_ && named.st_ino == inode_ &&
                    static_cast<std::uint64_t>(now.st_size) == size_ &&
                    now.st_mtim.tv_sec == modified_ && now.st_mtim.tv_nsec == modifiedNs_ &&
                    now.st_ctim.tv_sec == changed_ && now.st_ctim.tv_nsec == changedNs_ &&
                    !watch.changed();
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
  // Its content is on disk since the sync: nothing the close could report is lost.
  ::close(fd_);
  fd_ = -1;
  // The rename is what makes the new content the file's; put it on disk too. The file is already
  // complete under its name, so a failure here is not worth reporting.
  ::fsync(folder_);
  ::close(folder_);
  folder_ = -1;
  return Result::Done;
}

void AtomicFile::discard() {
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
