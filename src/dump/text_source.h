// Where a dump's text is read from: positioned reads, so that several readers can go through the
// same open file at their own pace without sharing a file offset, and without ever opening the file
// by its name again (which could reach another file if it was replaced meanwhile).
#ifndef HEXNOTE_DUMP_TEXT_SOURCE_H_
#define HEXNOTE_DUMP_TEXT_SOURCE_H_

#include <cstddef>
#include <cstdint>

namespace hexnote {

class TextSource {
 public:
  virtual ~TextSource() = default;
  // Reads up to `size` characters from `offset` into `buffer`: how many were read, 0 at the end of
  // the text, or -1 when the read failed. Safe to call from several threads at once.
  virtual std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

// The text of an open file, read through its descriptor. The descriptor stays the caller's.
class FileText : public TextSource {
 public:
  explicit FileText(int fd) : fd_(fd) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override;

 private:
  int fd_;
};

}  // namespace hexnote

#endif  // HEXNOTE_DUMP_TEXT_SOURCE_H_
