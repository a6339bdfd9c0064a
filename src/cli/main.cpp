// hexnote FILE: rewrites a text hex dump as a normalised listing with its length-prefixed strings
// annotated. Exit status 0 on success, 1 when the file could not be read or rewritten.
//   hexnote --stdout [FILE|-]      the listing on standard output; FILE is left as it is
//   hexnote --check [FILE|-]...    0 when every FILE is its own listing already, 1 when not, 2 on
//                                  errors
//   hexnote --strings[=MIN] [FILE|-]  a line for each string of at least MIN characters
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/usage.h"
#include "engine/hexnote.h"

namespace {

using hexnote::Outcome;
using hexnote::Result;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kCheckFailure = 2;  // --check could not tell
constexpr int kUsageError = 2;

// The fixed sentence for a failure.
const char* sentenceFor(const Result& result) {
  switch (result.outcome) {
    case Outcome::CannotOpen:
      return "Unable to open file.";
    case Outcome::ReadError:
    case Outcome::SpoolError:
      return "Unable to read file.";
    case Outcome::WriteError:
    case Outcome::OutputError:
      return "Unable to write file.";
    case Outcome::NoMemory:
      return result.writing ? "Unable to write file." : "Unable to read file.";
    case Outcome::Changed:
      return "File changed while it was being read.";
    case Outcome::NotText:
      return "File is not a text hex dump.";
    case Outcome::LayoutError:
    case Outcome::Done:
    case Outcome::Differs:
      break;
  }
  return "Unable to read file.";
}

// "hexnote: NAME: REASON", for the modes that leave the file alone: the name (standard output's
// when writing out failed) and the system's reason, or the tool's own sentence where the system
// gave none. `making` says what running out of memory kept from being made.
void reportNamed(const std::string& name, const Result& result, const char* making) {
  std::string reason;
  if (result.error == Result::kNotAFile) {
    reason = "Not a regular file";
  } else if (result.outcome == Outcome::NoMemory) {
    reason = std::string("Not enough memory to make ") + making;
  } else if (result.error != 0 && result.outcome != Outcome::NotText) {
    reason = std::strerror(result.error);
  } else {
    reason = sentenceFor(result);
  }
  const std::string shown =
      result.outcome == Outcome::OutputError ? "standard output" : hexnote::quotedName(name);
  hexnote::reportOnStandardError("hexnote: " + shown + ": " + reason + "\n");
}

void reportUsageError(const std::string& problem) {
  hexnote::reportOnStandardError("hexnote: " + problem +
                                 "\nTry 'hexnote --help' for more information.\n");
}

// Every argument from `first` on, joined with nothing between them.
std::string joined(int argc, char** argv, int first) {
  std::string name;
  for (int i = first; i < argc; ++i) name += argv[i];
  return name;
}

hexnote::Progress reportTo(hexnote::ProgressLine& progress) {
  return [&progress](std::uint64_t done, std::uint64_t total) { progress.update(done, total); };
}

// The dump a mode that leaves it alone reads: a file, or standard input for "-".
hexnote::Dump openNamed(const std::string& name) {
  return name == "-" ? hexnote::Dump::openStandardInput() : hexnote::Dump::openFile(name);
}

// What a mode writes to standard output for a dump.
using WriteOut = std::function<Result(hexnote::Dump& dump, int out)>;

// What a mode writes for one file, or for standard input, on standard output.
int toStandardOutput(int argc, char** argv, const WriteOut& writeOut, const char* making) {
  if (argc > 3) {
    reportUsageError(std::string(argv[1]) + " takes one file at most");
    return kUsageError;
  }
  const std::string name = argc == 3 && argv[2][0] != '\0' ? argv[2] : "-";
#ifdef SIGPIPE
  // A reader that goes away is the end of the run, not a failure.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // No progress line: standard output may be the same terminal.
  hexnote::Dump dump = openNamed(name);
  const Result result = writeOut(dump, 1);
  if (result.ok()) return kSuccess;
  if (result.outcome == Outcome::OutputError && result.error == EPIPE) return kSuccess;
  reportNamed(name, result, making);
  return kFailure;
}

// The shortest string --strings=MIN lists: a whole number from 1 to the largest count; false for
// anything else.
bool parseMinCount(const char* text, std::uint32_t& minCount) {
  std::uint64_t value = 0;
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    if (value > UINT32_MAX) return false;
  }
  if (value == 0) return false;
  minCount = static_cast<std::uint32_t>(value);
  return true;
}

// Checks each file in turn, every one of them even after one fails: 2 when any could not be read,
// else 1 when a run would change any, else 0.
int check(int argc, char** argv) {
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) names.emplace_back("-");
  for (std::string& name : names) {
    if (name.empty()) name = "-";  // as no name: standard input
  }
  bool changes = false;
  bool unreadable = false;
  for (const std::string& name : names) {
    hexnote::ProgressLine progress(true);
    hexnote::Dump dump = openNamed(name);
    const Result result = dump.check(reportTo(progress));
    progress.erase();
    if (result.ok()) continue;
    if (result.outcome == Outcome::Differs) {
      hexnote::reportOnStandardError(hexnote::quotedName(name) + " would change.\n");
      changes = true;
    } else {
      reportNamed(name, result, "the listing");
      unreadable = true;
    }
  }
  return unreadable ? kCheckFailure : changes ? kFailure : kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A file size limit must fail the write, not kill the process halfway through a rewrite.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << hexnote::kUsageText;
    return kSuccess;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << hexnote::kVersionText;
    return kSuccess;
  }
  // The modes are options only as the first argument.
  if (argc >= 2 && std::strcmp(argv[1], "--stdout") == 0) {
    return toStandardOutput(
        argc, argv, [](hexnote::Dump& dump, int out) { return dump.listingTo(out); },
        "the listing");
  }
  if (argc >= 2 && std::strncmp(argv[1], "--strings", 9) == 0 &&
      (argv[1][9] == '\0' || argv[1][9] == '=')) {
    std::uint32_t minCount = 4;  // as `strings` does
    if (argv[1][9] == '=' && !parseMinCount(argv[1] + 10, minCount)) {
      reportUsageError("--strings=MIN takes a whole number from 1 to 4294967295");
      return kUsageError;
    }
    const hexnote::StringQuery query{minCount};
    return toStandardOutput(
        argc, argv, [&query](hexnote::Dump& dump, int out) { return dump.stringsTo(query, out); },
        "the report of the strings");
  }
  if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) return check(argc, argv);

  // Otherwise every argument is part of one file name, as it always was.
  std::string name = joined(argc, argv, 1);
  if (name.empty()) name = hexnote::promptFileName();
  hexnote::ProgressLine progress(true);
  const Result result = hexnote::Dump::openFile(name).rewrite(reportTo(progress));
  progress.erase();
  if (result.ok()) return kSuccess;
  hexnote::reportFailure((std::string(sentenceFor(result)) + "\n").c_str());
  return kFailure;
}
