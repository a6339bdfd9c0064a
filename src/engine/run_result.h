// How a request to the engine ended, with what a message needs to say why.
#ifndef HEXNOTE_ENGINE_RUN_RESULT_H_
#define HEXNOTE_ENGINE_RUN_RESULT_H_

#include <cstdint>
#include <string>

namespace hexnote {

enum class Outcome {
  Done,         // the file was rewritten, or what was asked for fully delivered
  CannotOpen,   // missing, not a regular file, or not readable
  ReadError,    // opened, but a read failed
  WriteError,   // the new file could not be made, written or put in place
  OutputError,  // what was asked for could not be delivered (standard output, a caller's sink)
  SpoolError,   // the temporary file that keeps standard input could not be written
  NoMemory,     // there was no memory to do it with
  Changed,      // the file was changed by someone else while it was being read; left as it is now
  Differs,      // the dump is not its own listing (a check only)
  NotText,      // binary data (a NUL byte near the start), not a text hex dump; left as it is
  LayoutError,  // a text that plainly carries offsets, read two ways or fitting no layout
};

struct Result {
  Result() = default;
  Result(Outcome failed, int systemError = 0) : outcome(failed), error(systemError) {}  // NOLINT

  Outcome outcome = Outcome::Done;
  // The system's error number behind the failure; kNotAFile for a folder, a pipe or a device; 0
  // when the system gave none.
  int error = 0;
  static constexpr int kNotAFile = -1;
  // For a LayoutError: the line, from 1, and what was expected there.
  std::uint64_t line = 0;
  std::string reason;
  // The failure came once the listing was being written (for the in-place run's fixed sentences,
  // when running out of memory).
  bool writing = false;

  bool ok() const { return outcome == Outcome::Done; }
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_RUN_RESULT_H_
