#include "platform/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/file_io.h"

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
// An unnamed file in `folder`, or, where it cannot be unnamed, one that is removed at once.
int makeSpoolIn(const char* folder) {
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
    std::unique_ptr<char[]> chunk;
    while (!ended_ && !failed_ && kept_ < offset + size) {
      if (!chunk) chunk = std::make_unique<char[]>(kChunk);
      errno = 0;
      const std::int64_t got = in_(chunk.get(), kChunk);
      if (got < 0 ||
          (got > 0 &&
           writeAllAt(spool_, kept_,
                      std::string_view(chunk.get(), static_cast<std::size_t>(got))) != 0)) {
        noteError(errno);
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
