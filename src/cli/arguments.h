// What the command line asks for: the mode, its options and the files.
#ifndef HEXNOTE_CLI_ARGUMENTS_H_
#define HEXNOTE_CLI_ARGUMENTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace hexnote {

struct Command {
  enum class Mode { InPlace, Stdout, Check, Strings, Help, Version };
  Mode mode = Mode::InPlace;
  std::uint32_t minCount = 4;  // --strings=MIN, 4 when not given (as `strings` does)
  std::string shapes;          // --shape=LIST, empty when not given
  bool loose = false;          // --loose
  bool binary = false;         // --binary
  bool json = false;           // --json: the strings as JSON Lines
  std::uint8_t minScore = 0;   // --min-score=N, 0 when not given
  // In place, one name (all the arguments joined, as they always were; empty: ask for it);
  // otherwise each argument a name, "-" for standard input.
  std::vector<std::string> names;
  std::string usageError;  // what is wrong with the arguments, if anything
};

// The modes are options only as the first argument, and their options only right after it; --help,
// -h and --version only as the single argument. Anywhere else these are parts of file names.
Command parseArguments(int argc, char** argv);

}  // namespace hexnote

#endif  // HEXNOTE_CLI_ARGUMENTS_H_
