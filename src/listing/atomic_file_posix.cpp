#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "listing/atomic_file.h"

namespace hexnote {
namespace {

// The temporary file in the making, for the signal handler to remove when an interrupt or a
// termination request ends the process before the file is committed.
char gPendingTemp[PATH_MAX + 64];
volatile std::sig_atomic_t gHasPendingTemp = 0;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction gSavedActions[std::size(kCleanupSignals)];

extern "C" void removePendingTemp(int signal) {
  if (gHasPendingTemp) ::unlink(gPendingTemp);
  // Then end as the signal would have ended the process.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void setPendingTemp(const std::string& path) {
  if (path.size() >= sizeof gPendingTemp) return;
  std::memcpy(gPendingTemp, path.c_str(), path.size() + 1);
  gHasPendingTemp = 1;
  struct sigaction action {};
  action.sa_handler = removePendingTemp;
  sigemptyset(&action.sa_mask);
  for (std::size_t k = 0; k < std::size(kCleanupSignals); ++k) {
    ::sigaction(kCleanupSignals[k], nullptr, &gSavedActions[k]);
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (gSavedActions[k].sa_handler != SIG_IGN) ::sigaction(kCleanupSignals[k], &action, nullptr);
  }
}

void clearPendingTemp() {
  if (!gHasPendingTemp) return;
  gHasPendingTemp = 0;
  for (std::size_t k = 0; k < std::size(kCleanupSignals); ++k) {
    ::sigaction(kCleanupSignals[k], &gSavedActions[k], nullptr);
  }
}

bool syncFolderOf(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return false;
  target_ = resolved;

  struct stat info {};
  if (::stat(target_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Renaming over a file needs only the folder's permission; the file's own must be asked for.
  const int probe = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (probe < 0) return false;
  ::close(probe);

  // A file size limit must fail the write, not kill the process halfway.
  std::signal(SIGXFSZ, SIG_IGN);

  // Named after the file, so that a leftover is recognised; cut short enough for any file system.
  const std::size_t slash = target_.rfind('/');
  std::string name =
      target_.substr(0, slash + 1) + "." + target_.substr(slash + 1, 200) + ".hexnote-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  temp_ = name;
  setPendingTemp(temp_);

  // Owner and group first: changing them can clear set-id bits that the mode then restores.
  if (::fchown(fd_, info.st_uid, info.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), info.st_gid);
  }
  if (::fchmod(fd_, info.st_mode & 07777) != 0) {
    discard();
    return false;
  }
  return true;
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
#ifdef SYNC_FILE_RANGE_WRITE
  // Start putting each finished stretch on disk now, while the rest is being made, so that the
  // final sync has little left to wait for.
  constexpr std::size_t kStretch = std::size_t{8} << 20;
  if (written_ - started_ >= kStretch) {
    ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                      SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
#endif
  return true;
}

bool AtomicFile::commit() {
  if (fd_ < 0) return false;
  const bool synced = ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  temp_.clear();
  clearPendingTemp();
  // The rename is what makes the new content the file's; put it on disk too. The file is already
  // complete under its name, so a failure here is not worth reporting.
  syncFolderOf(target_);
  return true;
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  clearPendingTemp();
}

}  // namespace hexnote
