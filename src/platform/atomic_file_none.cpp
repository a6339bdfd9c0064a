// Where there is no file system to replace files in (the browser's build), a file cannot be
// rewritten: every replacement fails before anything is made.
#include <cerrno>

#include "platform/atomic_file.h"

namespace hexnote {

AtomicFile::~AtomicFile() = default;

AtomicFile::Result AtomicFile::open(const std::string&, int) {
  errno = ENOTSUP;
  return Result::Failed;
}

bool AtomicFile::write(const char*, std::size_t) { return false; }

bool AtomicFile::syncWritten() { return false; }

AtomicFile::Result AtomicFile::commit(FileWatch&) { return Result::Failed; }

}  // namespace hexnote
