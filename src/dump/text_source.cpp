#include "dump/text_source.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace hexnote {

std::int64_t FileText::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
#ifdef _WIN32
  // ReadFile at an explicit offset leaves no shared position to race on.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = size < (DWORD{1} << 30) ? static_cast<DWORD>(size) : (DWORD{1} << 30);
  if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), buffer, want, &got, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
#else
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
#endif
}

}  // namespace hexnote
