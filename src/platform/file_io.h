// The system's reads and writes of open descriptors, whole and going on after an interrupted call,
// in one place for every platform.
#ifndef HEXNOTE_PLATFORM_FILE_IO_H_
#define HEXNOTE_PLATFORM_FILE_IO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hexnote {

// Reads up to `size` bytes at `offset` without moving the descriptor's offset: how many, 0 at the
// end, or -1 with errno set.
std::int64_t readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size);

// Reads up to `size` bytes from the descriptor's offset on: how many, 0 at the end, or -1 with
// errno set.
std::int64_t readSome(int fd, char* buffer, std::size_t size);

// Writes all of `data` from the descriptor's offset on: 0, or the system's error number (EIO when a
// write took nothing and the system said nothing).
int writeAll(int fd, std::string_view data);

// Writes all of `data` at `offset`, without moving the descriptor's offset: 0, or as writeAll.
int writeAllAt(int fd, std::uint64_t offset, std::string_view data);

#ifndef _WIN32
// openat(2) for a path of any length: one longer than the system takes at once is gone through a
// stretch of whole names at a time, as the system would go through it. -1 with errno set.
int openAt(int folder, const std::string& path, int flags, unsigned mode = 0);
#endif

// Closes the descriptor.
void closeFile(int fd);

// Makes writes to `fd` go out byte for byte, where the system would otherwise translate line ends.
void useBinaryMode(int fd);

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_FILE_IO_H_
