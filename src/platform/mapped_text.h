// A stretch of an open file looked at where the system's page cache holds it, through a mapping,
// with no copy into memory of the process's own. Another program may cut the file short while it is
// mapped, and a look at a page past its new end would then end the process (SIGBUS): such pages
// read as zeros instead, and the view says that the file was cut. A fault that is not in a view is
// left to the handler there was before, or ends the process as it always would.
#ifndef HEXNOTE_PLATFORM_MAPPED_TEXT_H_
#define HEXNOTE_PLATFORM_MAPPED_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace hexnote {

class MappedText {
 public:
  MappedText() = default;
  MappedText(MappedText&& other) noexcept
      : base_(other.base_), length_(other.length_), guard_(other.guard_) {
    other.base_ = nullptr;
    other.guard_ = -1;
  }
  MappedText& operator=(MappedText&&) = delete;
  ~MappedText() { unmap(); }

  // Whether files can be mapped here at all.
  static bool available();
  // Whether the open file `fd` is on a file system that is safe to map: one kept on this machine's
  // own disks or memory. A page that a network or FUSE file system fails to read can keep a
  // mapping's population retrying it for ever, where a read(2) fails at once.
  static bool suits(int fd);

  // Maps `size` characters of the open file `fd` from `offset` in place of what was mapped before:
  // where they start, or null when they cannot be mapped (then read them instead).
  const char* map(int fd, std::uint64_t offset, std::size_t size);
  void unmap();

  // Whether a page of what is mapped lay past the file's end when it was looked at: the file was
  // cut short since its size was taken, and what was looked at is not the file's text.
  bool cut() const;

 private:
  void* base_ = nullptr;  // the mapping, from a page boundary
  std::size_t length_ = 0;
  int guard_ = -1;  // the slot the fault handler knows the mapping by
};

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_MAPPED_TEXT_H_
