#include "platform/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifndef _WIN32
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/read_buffer.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hexnote {
namespace {

#ifdef _WIN32
int makeSpool() {
  std::FILE* file = std::tmpfile();  // removed when closed
  return file == nullptr ? -1 : _dup(_fileno(file));
}
#else
// Whether `entry` is named as a spool is named where it cannot be unnamed ("hexnote-stdin-" or,
// as earlier versions named them, "hexnote-", then six characters of mkostemp's).
bool spoolName(const char* entry) {
  const char* rest = std::strncmp(entry, "hexnote-stdin-", 14) == 0 ? entry + 14
                     : std::strncmp(entry, "hexnote-", 8) == 0      ? entry + 8
                                                                    : nullptr;
  return rest != nullptr && std::strlen(rest) == 6 &&
         std::strspn(rest, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == 6;
}

// Removes the spools that runs of this user, killed between making and unnaming them, left in
// `folder`: empty (nothing is written before the name goes), regular files of this user. A live
// run's is safe too: it reads its spool through its descriptor, and was about to remove the name.
void removeLeftSpools(const char* folder) {
  // Closed on every path: the list below can fail to grow.
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder), ::closedir);
  if (entries == nullptr) return;
  const int at = ::dirfd(entries.get());
  std::vector<std::string> left;
  while (const dirent* entry = ::readdir(entries.get())) {
    struct stat info {};
    if (spoolName(entry->d_name) && ::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_size == 0 && info.st_nlink == 1 &&
        info.st_uid == ::geteuid()) {
      left.emplace_back(entry->d_name);
    }
  }
  for (const std::string& name : left) ::unlinkat(at, name.c_str(), 0);
}

// An unnamed file in `folder`, or, where it cannot be unnamed, one that is removed at once, the
// signals that end a run held off meanwhile.
int makeSpoolIn(const char* folder) {
  const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) return fd;
  removeLeftSpools(folder);
  std::string name = std::string(folder) + "/hexnote-stdin-XXXXXX";
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
  ::pthread_sigmask(SIG_BLOCK, &ending, &before);
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  const int error = errno;
  if (named >= 0) ::unlink(name.c_str());
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return named;
}

// In the temporary folder the user chose, or in /tmp when that one is unusable (missing, or not
// writable), as other tools do.
int makeSpool() {
  const char* folder = std::getenv("TMPDIR");
  if (folder != nullptr && *folder != '\0') {
    const int fd = makeSpoolIn(folder);
    if (fd >= 0) return fd;
  }
  return makeSpoolIn("/tmp");
}
#endif

}  // namespace

std::int64_t FileText::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  const std::int64_t got = readFileAt(fd_, offset, buffer, size);
  if (got < 0) noteError(errno);
  return got;
}

SpooledText::SpooledText(int fd)
    : in_([fd](char* buffer, std::size_t size) { return readSome(fd, buffer, size); }) {}

SpooledText::~SpooledText() {
  if (spool_ >= 0) closeFile(spool_);
}

bool SpooledText::open() {
  spool_ = makeSpool();
  return spool_ >= 0;
}

std::int64_t SpooledText::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Reads the stream on into the spool until it holds what is asked for.
    constexpr std::size_t kChunk = std::size_t{256} << 10;
    ReadBuffer chunk;
    while (!ended_ && !failed_ && kept_ < offset + size) {
      if (!chunk) chunk = ReadBuffer(kChunk);
      errno = 0;
      const std::int64_t got = in_(chunk.data(), kChunk);
      const int kept =
          got > 0 ? writeAllAt(spool_, kept_,
                               std::string_view(chunk.data(), static_cast<std::size_t>(got)))
                  : 0;
      if (got < 0 || kept != 0) {
        noteError(got < 0 ? errno : kept);
        spoolFailed_ = kept != 0;
        failed_ = true;
      } else if (got == 0) {
        ended_ = true;
      } else {
        kept_ += static_cast<std::uint64_t>(got);
      }
    }
    if (offset >= kept_) return failed_ ? -1 : 0;
    if (kept_ - offset < size) size = static_cast<std::size_t>(kept_ - offset);
  }
  const std::int64_t got = readFileAt(spool_, offset, buffer, size);
  if (got < 0) noteError(errno);
  return got;
}

}  // namespace hexnote
