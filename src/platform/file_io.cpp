/*
 * Wraps the system's read and write calls so that callers see one contract on Windows and
 * elsewhere, with a separate set of bodies for each. A read makes one successful call and may
 * return less than was asked; a write loops, dropping what was taken from the front of its view,
 * until nothing is left or an error stops it. Reads report failure through errno, writes through
 * their return value.
 */
#include "platform/file_io.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#endif

namespace hexnote {
namespace {

// Why a write that took nothing failed.
int writeError(bool failed) { return failed && errno != 0 ? errno : EIO; }

}  // namespace

#ifdef _WIN32

std::int64_t readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
  // ReadFile at an explicit offset leaves no shared position to race on.
  OVERLAPPED at{};
  // The 64-bit offset goes in as two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // Capped at 1 GiB because a DWORD holds 32 bits: a size of exactly 4 GiB would be cut to 0 and
  // read as the end.
  const DWORD want = size < (DWORD{1} << 30) ? static_cast<DWORD>(size) : (DWORD{1} << 30);
  if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), buffer, want, &got, &at)) {
    // With an explicit offset, starting at or past the end is reported as an error, not as a read
    // of 0 bytes.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = EIO;
    return -1;
  }
  return got;
}

std::int64_t readSome(int fd, char* buffer, std::size_t size) {
  return _read(fd, buffer, static_cast<unsigned>(size));
}

int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const unsigned want = data.size() < (1u << 30) ? static_cast<unsigned>(data.size()) : 1u << 30;
    const int put = _write(fd, data.data(), want);
    // Taking 0 bytes counts as failure, or the loop might never end.
    if (put <= 0) return writeError(put < 0);
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

int writeAllAt(int fd, std::uint64_t offset, std::string_view data) {
  while (!data.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD want =
        data.size() < (DWORD{1} << 30) ? static_cast<DWORD>(data.size()) : (DWORD{1} << 30);
    DWORD put = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), data.data(), want, &put, &at) ||
        put == 0) {
      // WriteFile does not set errno, so there is no number to pass on.
      return EIO;
    }
    data.remove_prefix(put);
    offset += put;
  }
  return 0;
}

void closeFile(int fd) { _close(fd); }

void useBinaryMode(int fd) { _setmode(fd, _O_BINARY); }

#else

std::int64_t readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::int64_t readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    // Interrupted before taking anything, so the same bytes are tried again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return writeError(put < 0);
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

int writeAllAt(int fd, std::uint64_t offset, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return writeError(put < 0);
    data.remove_prefix(static_cast<std::size_t>(put));
    offset += static_cast<std::uint64_t>(put);
  }
  return 0;
}

void closeFile(int fd) { ::close(fd); }

int openAt(int folder, const std::string& path, int flags, unsigned mode) {
  // PATH_MAX counts the closing NUL, so a path of exactly PATH_MAX bytes is already too long for
  // one call.
  if (path.size() < PATH_MAX) return ::openat(folder, path.c_str(), flags, mode);
  std::size_t at = 0;
  int from = folder;  // where the rest of the path is looked up
  if (path[0] == '/') {
    from = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (from < 0) return -1;
    at = 1;
  }
  // Closes the last folder opened here but never the caller's, and keeps close from overwriting
  // errno.
  const auto done = [&from, folder](int result) {
    const int error = errno;
    if (from != folder) ::close(from);
    errno = error;
    return result;
  };
  while (path.size() - at >= PATH_MAX) {
    // The longest stretch of whole names the system takes at once.
    const std::size_t cut = path.rfind('/', at + PATH_MAX - 1);
    if (cut == std::string::npos || cut <= at) {
      errno = ENAMETOOLONG;  // one name longer than any
      return done(-1);
    }
    const int next =
        ::openat(from, path.substr(at, cut - at).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) return done(-1);
    if (from != folder) ::close(from);
    from = next;
    // The next stretch must not begin with a slash, or openat would ignore from and start at the
    // root.
    at = cut + 1;
    while (at < path.size() && path[at] == '/') ++at;
  }
  return done(::openat(from, path.c_str() + at, flags, mode));
}

void useBinaryMode(int) {}

#endif

}  // namespace hexnote
