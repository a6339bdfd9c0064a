// The few words the tool exchanges with the user on the console.
#ifndef HEXNOTE_CLI_CONSOLE_H_
#define HEXNOTE_CLI_CONSOLE_H_

#include <chrono>
#include <cstdint>
#include <string>

namespace hexnote {

// Asks "Filename: " and reads one word from standard input: leading white space, empty lines
// included, is skipped, and the word ends at the next white space. Empty at end of input.
std::string promptFileName();

// Prints an error message and waits for a key press, so that a console window that closes when
// the tool ends leaves the message readable. Waits only where somebody can see the message and
// answer.
void reportFailure(const char* message);

// Prints an error message on standard error, for the modes whose standard output is the listing.
void reportOnStandardError(const std::string& message);

// A file name as a message may show it: as it is, unless it holds characters a terminal could take
// for something else (C0 and C1 controls, DEL, bytes that are not well-formed UTF-8), which could
// retitle or recolour the terminal or split the line; then quoted the way `ls` quotes it, with
// those bytes written as escapes ('a'$'\n''b', 'a'$'\302\233''b').
std::string quotedName(const std::string& name);

// One line on standard error that shows how far a long run is, only where it cannot mix with the
// output: standard error a terminal that understands the line's escapes (TERM set, and not
// "dumb"), and the caller's say-so (never while the listing goes to standard output, which may be
// the same terminal). It appears once the run has lasted a second, changes a few times a second,
// and is erased by erase(), or at the end, so that a finished run leaves the terminal as it was.
class ProgressLine {
 public:
  explicit ProgressLine(bool wanted);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { erase(); }

  // `done` characters of the text read, of `total` (0 when not known).
  void update(std::uint64_t done, std::uint64_t total);
  void erase();

 private:
  using Clock = std::chrono::steady_clock;
  bool terminal_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace hexnote

#endif  // HEXNOTE_CLI_CONSOLE_H_
