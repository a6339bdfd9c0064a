// How a request to the engine ended, with what a message needs to say why, and what the messages
// of every front end (the command line, the Python module, the page) say of it.
#ifndef HEXNOTE_ENGINE_RUN_RESULT_H_
#define HEXNOTE_ENGINE_RUN_RESULT_H_

#include <cstdint>
#include <string>
#include <string_view>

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

// What a message says of a failed result.
struct ResultText {
  // The fixed sentence of the run in place, which names no file: "Unable to read file."
  std::string sentence;
  // What a message that names the file says after the name: the system's reason where it gave
  // one, the line and what was expected there for a layout, else the tool's own words.
  std::string reason;
};

// `making` names what running out of memory kept from being made ("the listing").
ResultText describe(const Result& result, std::string_view making = "the listing");

// The outcome's name as the enum spells it ("ReadError"), for a front end that has no enum.
const char* nameOf(Outcome outcome);

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_RUN_RESULT_H_
