#include "cli/arguments.h"

#include <cstring>

namespace hexnote {
namespace {

// The shortest string --strings=MIN lists (a whole number from 1 to the largest count), or, with
// `zero`, a number that may be 0; false for anything else.
bool parseMinCount(const char* text, std::uint32_t& minCount, bool zero = false) {
  std::uint64_t value = 0;
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    if (value > UINT32_MAX) return false;
  }
  if (value == 0 && !zero) return false;
  minCount = static_cast<std::uint32_t>(value);
  return true;
}

bool startsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The mode named by the first argument, if it names one.
bool readMode(const char* first, Command& command) {
  if (std::strcmp(first, "--stdout") == 0) {
    command.mode = Command::Mode::Stdout;
  } else if (std::strcmp(first, "--check") == 0) {
    command.mode = Command::Mode::Check;
  } else if (std::strcmp(first, "--strings") == 0) {
    command.mode = Command::Mode::Strings;
  } else if (startsWith(first, "--strings=")) {
    command.mode = Command::Mode::Strings;
    if (!parseMinCount(first + 10, command.minCount)) {
      command.usageError = "--strings=MIN takes a whole number from 1 to 4294967295";
    }
  } else {
    return false;
  }
  return true;
}

// One option after a mode; false with the error set when it is not one of that mode's.
bool readOption(const char* option, Command& command) {
  const bool strings = command.mode == Command::Mode::Strings;
  const bool reads = command.mode != Command::Mode::Check;  // a check needs a text to compare
  if (std::strcmp(option, "--loose") == 0) {
    command.loose = true;
  } else if (reads && std::strcmp(option, "--binary") == 0) {
    command.binary = true;
  } else if (strings && std::strcmp(option, "--json") == 0) {
    command.json = true;
  } else if (strings && startsWith(option, "--min-score=")) {
    std::uint32_t score = 0;
    if (!parseMinCount(option + 12, score, true) || score > 100) {
      command.usageError = "--min-score=N takes a whole number from 0 to 100";
      return false;
    }
    command.minScore = static_cast<std::uint8_t>(score);
  } else if (strings && startsWith(option, "--shape=")) {
    command.shapes = option + 8;
    // Named nothing, as with "--shape=,": not the default, which is asked for by leaving it out.
    if (command.shapes.empty()) {
      command.usageError = "--shape: no shape is named '' (see --help)";
      return false;
    }
  } else {
    command.usageError = std::string("unknown option ") + option;
    return false;
  }
  if (command.loose && command.binary) {
    command.usageError = "--loose and --binary read a file two different ways: give one";
    return false;
  }
  return true;
}

}  // namespace

Command parseArguments(int argc, char** argv) {
  Command command;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    command.mode = Command::Mode::Help;
    return command;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    command.mode = Command::Mode::Version;
    return command;
  }
  if (argc < 2 || !readMode(argv[1], command)) {
    // Every argument is part of one file name, as it always was; --loose first reads it loosely.
    int first = 1;
    if (argc >= 3 && std::strcmp(argv[1], "--loose") == 0) {
      command.loose = true;
      first = 2;
    }
    std::string name;
    for (int i = first; i < argc; ++i) name += argv[i];
    command.names.push_back(name);
    return command;
  }
  int at = 2;
  for (; at < argc && startsWith(argv[at], "--") && command.usageError.empty(); ++at) {
    if (std::strcmp(argv[at], "--") == 0) {
      ++at;
      break;
    }
    if (!readOption(argv[at], command)) break;
  }
  for (; at < argc; ++at) command.names.emplace_back(*argv[at] == '\0' ? "-" : argv[at]);
  if (command.names.empty()) command.names.emplace_back("-");
  if (command.mode != Command::Mode::Check && command.names.size() > 1 &&
      command.usageError.empty()) {
    command.usageError = std::string(argv[1]) + " takes one file at most";
  }
  return command;
}

}  // namespace hexnote
