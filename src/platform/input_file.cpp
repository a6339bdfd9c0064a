/*
 * Opens the dump's source and leaves behind a text source to read it through, either over a
 * descriptor or over a spool of standard input. For a file, the descriptor is opened first, then
 * watched, then checked to be a regular file, and only then is its size recorded and the text
 * made. A failure puts its reason in openError_ and leaves text_ unset.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_io.h"
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include "platform/shared_folder_links.h"
#endif

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hexnote {

// After forget(), fd_ is -1, so a descriptor already closed elsewhere is not closed twice.
InputFile::~InputFile() {
#ifdef _WIN32
  if (fd_ >= 0) _close(fd_);
#else
  if (fd_ >= 0) ::close(fd_);
#endif
}

bool InputFile::openStandardInput() {
  auto spooled = std::make_unique<SpooledText>(0);
  if (!spooled->open()) {
    openError_ = errno;
    return false;
  }
  // Taken before the move empties `spooled`; text_ keeps the object alive for spoolFailed().
  spool_ = spooled.get();
  text_ = std::move(spooled);
  return true;
}

bool InputFile::open(const std::string& path) {
#ifdef _WIN32
  // Shared for deletion too, so that the listing can be moved over the file while it is open.
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    openError_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
                 : error == ERROR_ACCESS_DENIED                                 ? EACCES
                                                                                : 0;
    return false;
  }
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  // Once the conversion succeeds, the descriptor owns the handle and _close() releases both.
  if (fd_ < 0) CloseHandle(handle);
  if (fd_ >= 0) watch_.start(fd_);
  struct __stat64 info {};
  if (fd_ < 0 || _fstat64(fd_, &info) != 0) {
    openError_ = errno;
    return false;
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    openError_ = (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : kNotAFile;
    return false;
  }
#else
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // O_NONBLOCK lets a pipe with no writer open at once, to be refused below as kNotAFile.
  fd_ = openRefusingSharedFolderLinks(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#else
  fd_ = openAt(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
  if (fd_ >= 0) watch_.start(fd_);
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
    openError_ = errno;
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    openError_ = S_ISDIR(info.st_mode) ? EISDIR : kNotAFile;
    return false;
  }
#endif
  size_ = static_cast<std::uint64_t>(info.st_size);
  text_ = std::make_unique<FileText>(fd_);
  return true;
}

}  // namespace hexnote
