// Reads a dump file into a HexDump.
#ifndef HEXNOTE_DRIVER_LOAD_FILE_H_
#define HEXNOTE_DRIVER_LOAD_FILE_H_

#include <string>

#include "dump/hex_dump.h"

namespace hexnote {

enum class LoadResult {
  Loaded,
  CannotOpen,  // missing, not a regular file, or not readable
  ReadError,   // opened, but a read failed: what was read is not the whole file
};

// Reads the whole file at `path` into `dump`, in large blocks. Nothing of the file is held beyond
// the dump's own digits. Throws std::bad_alloc when the dump does not fit in memory, and
// std::system_error when no second thread can be started for a large file.
LoadResult loadFile(const std::string& path, HexDump& dump);

}  // namespace hexnote

#endif  // HEXNOTE_DRIVER_LOAD_FILE_H_
