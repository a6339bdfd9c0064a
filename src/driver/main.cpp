// hexnote FILE: rewrites a text hex dump as a normalised listing with its length-prefixed strings
// annotated. Exit status 0 on success, 1 when the file could not be read or rewritten.
//   hexnote --stdout [FILE|-]   the listing on standard output; FILE is left as it is
//   hexnote --check [FILE|-]    0 when FILE is its own listing already, 1 when not, 2 on errors
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "driver/annotate_file.h"
#include "driver/console.h"
#include "driver/list_file.h"
#include "driver/usage.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kCheckFailure = 2;  // --check could not tell

const char* messageFor(hexnote::Outcome outcome) {
  switch (outcome) {
    case hexnote::Outcome::CannotOpen:
      return "Unable to open file.\n";
    case hexnote::Outcome::ReadError:
      return "Unable to read file.\n";
    case hexnote::Outcome::WriteError:
      return "Unable to write file.\n";
    case hexnote::Outcome::Changed:
      return "File changed while it was being read.\n";
    case hexnote::Outcome::Done:
    case hexnote::Outcome::Differs:
      break;
  }
  return nullptr;
}

// Every argument from `first` on, joined with nothing between them.
std::string joined(int argc, char** argv, int first) {
  std::string name;
  for (int i = first; i < argc; ++i) name += argv[i];
  return name;
}

int listToStandardOutput(const std::string& name, hexnote::ProgressLine& progress) {
#ifdef SIGPIPE
  // A reader that goes away is the end of the run, not a failure.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef _WIN32
  _setmode(1, _O_BINARY);  // the listing brings its own line ends
#endif
  const hexnote::Outcome outcome = hexnote::writeListingTo(
      name, 1,
      [&progress](std::uint64_t done, std::uint64_t total) { progress.update(done, total); });
  progress.erase();
  if (const char* message = messageFor(outcome)) {
    hexnote::reportOnStandardError(message);
    return kFailure;
  }
  return kSuccess;
}

int check(const std::string& name, hexnote::ProgressLine& progress) {
  const hexnote::Outcome outcome = hexnote::checkListing(
      name, [&progress](std::uint64_t done, std::uint64_t total) { progress.update(done, total); });
  progress.erase();
  if (outcome == hexnote::Outcome::Done) return kSuccess;
  if (outcome == hexnote::Outcome::Differs) {
    hexnote::reportOnStandardError(name + " would change.\n");
    return kFailure;
  }
  hexnote::reportOnStandardError(messageFor(outcome));
  return kCheckFailure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << hexnote::kUsageText;
    return kSuccess;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << hexnote::kVersionText;
    return kSuccess;
  }
  hexnote::ProgressLine progress;
  // The modes are options only as the first argument; the rest is the file name, standard input
  // when it is "-" or empty.
  if (argc >= 2 && std::strcmp(argv[1], "--stdout") == 0) {
    const std::string name = joined(argc, argv, 2);
    return listToStandardOutput(name.empty() ? "-" : name, progress);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
    const std::string name = joined(argc, argv, 2);
    return check(name.empty() ? "-" : name, progress);
  }

  std::string name = joined(argc, argv, 1);
  if (name.empty()) name = hexnote::promptFileName();
  const char* message =
      messageFor(hexnote::annotateFile(name, [&progress](std::uint64_t done, std::uint64_t total) {
        progress.update(done, total);
      }));
  progress.erase();
  if (message == nullptr) return kSuccess;
  hexnote::reportFailure(message);
  return kFailure;
}
