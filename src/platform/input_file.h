// Where a dump comes from: a regular file, read through the one descriptor opened at the start, or
// standard input, kept in a temporary file as it is read so that it can be read again.
#ifndef HEXNOTE_PLATFORM_INPUT_FILE_H_
#define HEXNOTE_PLATFORM_INPUT_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_watch.h"
#include "platform/text_source.h"

namespace hexnote {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  // Closes the file.
  ~InputFile();

  // Opens the file at `path` if it is a regular file: a folder, a device or a pipe is not a dump
  // file, and must not make the open wait (a pipe with no writer would, for ever). False when it
  // cannot be read.
  bool open(const std::string& path);

  // Reads standard input instead. False when no temporary file can be made to keep it in.
  bool openStandardInput();

  // The text as it is in the file. REQUIRES: open() or openStandardInput() succeeded
  TextSource& text() { return *text_; }

  // Why open() or openStandardInput() failed: the system's error number, or kNotAFile for a folder,
  // a pipe or a device, which open() refuses by itself.
  int openError() const { return openError_; }
  static constexpr int kNotAFile = -1;

  // The file's descriptor; -1 for standard input.
  int fd() const { return fd_; }
  // The file's size when opened; 0 for standard input, whose size is not known ahead.
  std::uint64_t size() const { return size_; }

  // Whether a read failed because standard input could not be kept in the temporary file.
  bool spoolFailed() const { return spool_ != nullptr && spool_->spoolFailed(); }

  // Whether the file's content may have changed since it was opened (see FileWatch); false for
  // standard input, which nobody else can write once it is kept.
  bool changed() { return fd_ >= 0 && watch_.changed(); }
  FileWatch& watch() { return watch_; }

  // The descriptor was closed by someone else.
  void forget() { fd_ = -1; }

 private:
  int fd_ = -1;
  FileWatch watch_;  // from the open on, before anything is read
  int openError_ = 0;
  std::uint64_t size_ = 0;
  std::unique_ptr<TextSource> text_;
  const SpooledText* spool_ = nullptr;  // text_, when it keeps standard input
};

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_INPUT_FILE_H_
