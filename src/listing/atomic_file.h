// Replaces a file's content all at once. The new content goes to a temporary file created
// exclusively, under a name that cannot be guessed, in the same folder as the file; only when it is
// complete and on disk is it renamed over the file. Until then the file keeps its old content, and
// a temporary file that is not committed is removed.
#ifndef HEXNOTE_LISTING_ATOMIC_FILE_H_
#define HEXNOTE_LISTING_ATOMIC_FILE_H_

#include <cstddef>
#include <string>

namespace hexnote {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Removes the temporary file unless the replacement was committed.
  ~AtomicFile();

  // Prepares to replace the file at `path`; a symbolic link is followed, so that the file it names
  // is replaced and the link stays. Fails when the file may not be written by this user or the
  // temporary file cannot be created beside it.
  bool open(const std::string& path);

  // Appends to the new content.
  bool write(const char* data, std::size_t size);

  // Puts the new content on disk with the file's permission bits (and owner and group, where this
  // user may set them), then renames it over the file.
  bool commit();

 private:
  void discard();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  std::size_t written_ = 0;  // bytes of new content so far
  std::size_t started_ = 0;  // of which put on their way to disk ahead of the commit
};

}  // namespace hexnote

#endif  // HEXNOTE_LISTING_ATOMIC_FILE_H_
