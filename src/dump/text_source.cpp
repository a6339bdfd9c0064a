/*
 * Positioned reads of a dump's text, either straight from a descriptor or, for a stream that can
 * be read only once, by way of a temporary spool file. SpooledText needs open() to succeed before
 * readAt(). Each readAt() first copies the stream on into the spool, under the mutex, until the
 * range asked for is there or the stream stops, then reads the range back outside the lock.
 */
#include "dump/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hexnote {
namespace {

#ifdef _WIN32
std::int64_t readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
  // ReadFile at an explicit offset leaves no shared position to race on.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = size < (DWORD{1} << 30) ? static_cast<DWORD>(size) : (DWORD{1} << 30);
  if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), buffer, want, &got, &at)) {
    // With an explicit offset, a read at or past the end fails with this error, so it becomes the
    // 0 that means end of text.
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

bool writeFileAt(int fd, std::uint64_t offset, const char* data, std::size_t size) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD put = 0;
  return WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), data, static_cast<DWORD>(size),
                   &put, &at) &&
         put == size;
}

std::int64_t readSome(int fd, char* buffer, std::size_t size) {
  return _read(fd, buffer, static_cast<unsigned>(size));
}

int makeSpool() {
  std::FILE* file = std::tmpfile();  // removed when closed
  return file == nullptr ? -1 : _dup(_fileno(file));
}
#else
std::int64_t readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool writeFileAt(int fd, std::uint64_t offset, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    // Interrupted before anything was written, so the same range is tried again; a short write
    // moves on by what was put.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return true;
}

std::int64_t readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// An unnamed file in `folder`, or, where it cannot be unnamed, one that is removed at once.
int makeSpoolIn(const char* folder) {
  // Not every file system supports O_TMPFILE. The named fallback is unlinked while open, so its
  // data lasts as long as the descriptor.
  const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) return fd;
  std::string name = std::string(folder) + "/hexnote-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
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
#ifdef _WIN32
  if (spool_ >= 0) _close(spool_);
#else
  if (spool_ >= 0) ::close(spool_);
#endif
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
    std::unique_ptr<char[]> chunk;
    // Copies in reads of up to 256 KiB, so a request for 10 characters at offset 0 may spool far
    // more, and later reads within that part leave the stream alone. Other readers wait on the
    // mutex meanwhile.
    while (!ended_ && !failed_ && kept_ < offset + size) {
      if (!chunk) chunk = std::make_unique<char[]>(kChunk);
      errno = 0;
      const std::int64_t got = in_(chunk.get(), kChunk);
      if (got < 0 ||
          (got > 0 && !writeFileAt(spool_, kept_, chunk.get(), static_cast<std::size_t>(got)))) {
        noteError(errno);
        failed_ = true;
      } else if (got == 0) {
        ended_ = true;
      } else {
        kept_ += static_cast<std::uint64_t>(got);
      }
    }
    // What was spooled before a failure can still be read. With 300 characters kept and the stream
    // stopped, 100 asked for at 250 become 50, while a read at 300 gives -1 after a failure and 0
    // at the end.
    if (offset >= kept_) return failed_ ? -1 : 0;
    if (kept_ - offset < size) size = static_cast<std::size_t>(kept_ - offset);
  }
  // Needs no lock: the spool is only written from kept_ on, so characters below it no longer
  // change.
  const std::int64_t got = readFileAt(spool_, offset, buffer, size);
  if (got < 0) noteError(errno);
  return got;
}

}  // namespace hexnote
