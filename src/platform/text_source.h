// Where a dump's text is read from: positioned reads, so that several readers can go through the
// same open file at their own pace without sharing a file offset, and without ever opening the file
// by its name again (which could reach another file if it was replaced meanwhile).
#ifndef HEXNOTE_PLATFORM_TEXT_SOURCE_H_
#define HEXNOTE_PLATFORM_TEXT_SOURCE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace hexnote {

class TextSource {
 public:
  virtual ~TextSource() = default;
  // Reads up to `size` characters from `offset` into `buffer`: how many were read, 0 at the end of
  // the text, or -1 when the read failed. Safe to call from several threads at once.
  virtual std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;

  // The system's error number behind the first read that failed, 0 when none did or the system
  // gave none: a message can then say why.
  int error() const { return error_.load(std::memory_order_relaxed); }

  // The open file the text is, as it is in it, for a mapping of it; -1 when it is not one.
  virtual int descriptor() const { return -1; }

 protected:
  void noteError(int error) {
    int none = 0;
    error_.compare_exchange_strong(none, error, std::memory_order_relaxed);
  }

 private:
  std::atomic<int> error_{0};
};

// The text of an open file, read through its descriptor. The descriptor stays the caller's.
class FileText : public TextSource {
 public:
  explicit FileText(int fd) : fd_(fd) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override;
  int descriptor() const override { return fd_; }

 private:
  int fd_;
};

// Text from a stream that can be read only once, such as standard input: what is read is kept in an
// unnamed temporary file, so that it can be read again at any offset, by several readers at once,
// without ever being held in memory.
class SpooledText : public TextSource {
 public:
  // Gives the stream's next characters: up to `size` of them into `buffer`, how many, 0 at its
  // end, or -1 when it failed (with errno set where the system said why).
  using Stream = std::function<std::int64_t(char* buffer, std::size_t size)>;

  // Reads the open descriptor `fd`, which stays the caller's.
  explicit SpooledText(int fd);
  explicit SpooledText(Stream stream) : in_(std::move(stream)) {}
  SpooledText(const SpooledText&) = delete;
  SpooledText& operator=(const SpooledText&) = delete;
  ~SpooledText() override;

  // Makes the temporary file. False when it cannot be made.
  bool open();

  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override;

  // Whether what failed was keeping the stream in the temporary file (a full disk, say), not
  // reading it: error() then says why.
  bool spoolFailed() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return spoolFailed_;
  }

 private:
  Stream in_;
  int spool_ = -1;
  mutable std::mutex mutex_;  // over reading the stream into the spool
  std::uint64_t kept_ = 0;    // characters in the spool
  bool ended_ = false;
  bool failed_ = false;
  bool spoolFailed_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_TEXT_SOURCE_H_
