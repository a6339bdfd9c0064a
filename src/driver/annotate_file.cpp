#include "driver/annotate_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <exception>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "listing/atomic_file.h"

namespace hexnote {
namespace {

// The dump file, open for reading; closed on every way out.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() {
#ifdef _WIN32
    if (fd_ >= 0) _close(fd_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }

  // Opens `path` if it names a regular file: a folder, a device or a pipe is not a dump file, and
  // must not make the open wait (a pipe with no writer would, for ever).
  bool open(const std::string& path) {
#ifdef _WIN32
    // Shared for deletion too, so that the listing can be moved over the file while it is open.
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd_ < 0) CloseHandle(handle);
    struct __stat64 info {};
    if (fd_ < 0 || _fstat64(fd_, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return false;
#else
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
#endif
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
  }

  int fd() const { return fd_; }
  // The descriptor was closed by someone else.
  void forget() { fd_ = -1; }
  std::uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace

namespace {

Outcome annotate(const std::string& path, const ProgressReport& progress, Outcome& failure) {
  InputFile input;
  if (!input.open(path)) return Outcome::CannotOpen;
  FileText text(input.fd());
  AtomicFile output;
  AtomicFile::Result opened = AtomicFile::Result::Failed;
  // The new file is made only once the dump has proved readable.
  const auto ready = [&] {
    failure = Outcome::WriteError;
    opened = output.open(path, input.fd());
    return opened == AtomicFile::Result::Done;
  };
  const BlockSink sink = [&output](std::string_view block) {
    return output.write(block.data(), block.size());
  };
  const Outcome outcome = renderListing(text, sink, input.size(), ready, progress);
  if (opened == AtomicFile::Result::Changed) return Outcome::Changed;
  if (outcome != Outcome::Done) return outcome;
  const AtomicFile::Result committed = output.commit();
#ifdef _WIN32
  if (committed == AtomicFile::Result::Done) input.forget();  // closed by the commit, to replace it
#endif
  switch (committed) {
    case AtomicFile::Result::Done:
      return Outcome::Done;
    case AtomicFile::Result::Changed:
      return Outcome::Changed;
    case AtomicFile::Result::Failed:
      break;
  }
  return Outcome::WriteError;
}

}  // namespace

Outcome annotateFile(const std::string& path, const ProgressReport& progress) {
  Outcome failure = Outcome::ReadError;
  try {
    return annotate(path, progress, failure);
  } catch (const std::exception&) {  // out of memory; the new file, if any, is gone
    return failure;
  }
}

}  // namespace hexnote
