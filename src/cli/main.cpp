// hexnote FILE: rewrites a text hex dump as a normalised listing with its length-prefixed strings
// annotated. Exit status 0 on success, 1 when the file could not be read or rewritten.
//   hexnote --stdout [FILE|-]      the listing on standard output; FILE is left as it is
//   hexnote --check [FILE|-]...    0 when every FILE is its own listing already, 1 when not, 2 on
//                                  errors
//   hexnote --strings[=MIN] [FILE|-]  a line for each string of at least MIN characters
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/usage.h"
#include "engine/hexnote.h"
#include "platform/process_memory.h"

namespace {

using hexnote::Outcome;
using hexnote::Result;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kCheckFailure = 2;  // --check could not tell
constexpr int kUsageError = 2;

// "hexnote: NAME: REASON", for the modes that leave the file alone: the name (standard output's
// when writing out failed) and the reason. `making` says what running out of memory kept from
// being made.
void reportNamed(const std::string& name, const Result& result, const char* making) {
  const std::string shown =
      result.outcome == Outcome::OutputError ? "standard output" : hexnote::quotedName(name);
  hexnote::reportOnStandardError("hexnote: " + shown + ": " +
                                 hexnote::describe(result, making).reason + "\n");
}

void reportUsageError(const std::string& problem) {
  hexnote::reportOnStandardError("hexnote: " + problem +
                                 "\nTry 'hexnote --help' for more information.\n");
}

hexnote::Progress reportTo(hexnote::ProgressLine& progress) {
  return [&progress](std::uint64_t done, std::uint64_t total) { progress.update(done, total); };
}

// How a mode that only reads takes its input.
hexnote::ReadAs readAs(const hexnote::Command& command) {
  if (command.binary) return hexnote::ReadAs::Binary;
  if (command.loose) return hexnote::ReadAs::Loose;
  // A check compares the file with its listing: binary data never is one.
  return command.mode == hexnote::Command::Mode::Check ? hexnote::ReadAs::Dump
                                                       : hexnote::ReadAs::DumpOrBinary;
}

// The dump a mode that leaves it alone reads: a file, or standard input for "-".
hexnote::Dump openNamed(const std::string& name, hexnote::ReadAs as) {
  return name == "-" ? hexnote::Dump::openStandardInput(as) : hexnote::Dump::openFile(name, as);
}

// Says, on standard error, that a report of the strings is empty, and what else could be searched:
// an empty standard output alone does not tell "nothing there" from "nothing of these shapes".
void noteNothingFound(const std::string& name, const hexnote::StringQuery& query) {
  std::string searched;
  if (query.shapes.size() == hexnote::allShapes().size()) {
    searched = "any shape";
  } else {
    searched = "the shapes ";
    for (const hexnote::Shape shape : query.shapes) {
      if (shape != query.shapes.front()) searched += ", ";
      searched += shape.name();
    }
    std::string presets;
    for (const std::string& preset : hexnote::presetNames()) {
      if (presets.size() > 40) break;
      presets += preset + ", ";
    }
    searched += " (the shapes found by themselves: --shape=auto; a format's: --shape=" + presets +
                "...; every shape: --shape=all)";
  }
  const std::string scoring =
      query.minScore > 0 ? " scoring " + std::to_string(query.minScore) + " or more" : "";
  hexnote::reportOnStandardError("hexnote: " + hexnote::quotedName(name) + ": no strings of " +
                                 std::to_string(query.minCount) + " characters or more" + scoring +
                                 " in " + searched + "\n");
}

// Says, on standard error, which format --shape=auto chose and why, or that it chose none: the
// report alone does not tell which shapes were searched.
void noteChoice(const std::string& name, const hexnote::ShapeChoice& choice) {
  hexnote::reportOnStandardError("hexnote: " + hexnote::quotedName(name) + ": --shape=auto: " +
                                 choice.why() + (choice.format.empty() ? "; none listed\n" : "\n"));
}

// The listing or the report of one file, or of standard input, on standard output.
int toStandardOutput(const hexnote::Command& command) {
  hexnote::StringQuery query;
  query.minCount = command.minCount;
  if (command.json) query.form = hexnote::ReportForm::JsonLines;
  query.minScore = command.minScore;
  std::string why;
  if (!command.shapes.empty() && !hexnote::askForShapes(command.shapes, query, why)) {
    reportUsageError("--shape: " + why + " (see --help)");
    return kUsageError;
  }
#ifdef SIGPIPE
  // A reader that goes away is the end of the run, not a failure.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // No progress line: standard output may be the same terminal.
  const std::string& name = command.names.front();
  hexnote::Dump dump = openNamed(name, readAs(command));
  const bool strings = command.mode == hexnote::Command::Mode::Strings;
  const Result result = strings ? dump.stringsTo(query, 1) : dump.listingTo(1);
  if (result.ok()) {
    if (strings && dump.facts().chosen) {
      noteChoice(name, *dump.facts().chosen);
    } else if (strings && dump.facts().strings == 0) {
      noteNothingFound(name, query);
    }
    return kSuccess;
  }
  if (result.outcome == Outcome::OutputError && result.error == EPIPE) return kSuccess;
  reportNamed(name, result, strings ? "the report of the strings" : "the listing");
  return kFailure;
}

// Checks each file in turn, every one of them even after one fails: 2 when any could not be read,
// else 1 when a run would change any, else 0.
int check(const hexnote::Command& command) {
  bool changes = false;
  bool unreadable = false;
  for (const std::string& name : command.names) {
    hexnote::ProgressLine progress(true);
    hexnote::Dump dump = openNamed(name, readAs(command));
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
  if (!hexnote::keepMemoryForFailures()) {
    // Told without allocating anything: the run in place in its own words, the others as theirs.
    bool checking = false;
    bool other = false;
    for (int k = 1; k < argc; ++k) {
      checking = checking || std::strcmp(argv[k], "--check") == 0;
      other = other || std::strncmp(argv[k], "--", 2) == 0;
    }
    if (other) {
      std::fputs("hexnote: Not enough memory to start\n", stderr);
    } else {
      std::fputs("Unable to read file.\n", stdout);
      std::fflush(stdout);
    }
    return checking ? kCheckFailure : kFailure;
  }
  hexnote::allocateFromOneArena();
#ifdef SIGXFSZ
  // A file size limit must fail the write, not kill the process halfway through a rewrite.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const hexnote::Command command = hexnote::parseArguments(argc, argv);
  if (!command.usageError.empty()) {
    reportUsageError(command.usageError);
    return kUsageError;
  }
  switch (command.mode) {
    case hexnote::Command::Mode::Help:
      std::cout << hexnote::kUsageText;
      return kSuccess;
    case hexnote::Command::Mode::Version:
      std::cout << hexnote::kVersionText;
      return kSuccess;
    case hexnote::Command::Mode::Stdout:
    case hexnote::Command::Mode::Strings:
      return toStandardOutput(command);
    case hexnote::Command::Mode::Check:
      return check(command);
    case hexnote::Command::Mode::InPlace:
      break;
  }
  std::string name = command.names.front();
  if (name.empty()) name = hexnote::promptFileName();
  hexnote::ProgressLine progress(true);
  const Result result =
      hexnote::Dump::openFile(name, command.loose ? hexnote::ReadAs::Loose : hexnote::ReadAs::Dump)
          .rewrite(reportTo(progress));
  progress.erase();
  if (result.ok()) return kSuccess;
  hexnote::reportFailure((hexnote::describe(result).sentence + "\n").c_str());
  return kFailure;
}
