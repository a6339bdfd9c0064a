// hexnote FILE: rewrites a text hex dump as a normalised listing with its length-prefixed strings
// annotated. Exit status 0 on success, 1 when the file could not be read or rewritten.
#include <cstring>
#include <iostream>
#include <string>

#include "driver/annotate_file.h"
#include "driver/console.h"
#include "driver/usage.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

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
      break;
  }
  return nullptr;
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

  // Every argument, joined with nothing between them, is the file name.
  std::string name;
  for (int i = 1; i < argc; ++i) name += argv[i];
  if (name.empty()) name = hexnote::promptFileName();

  const char* message = messageFor(hexnote::annotateFile(name));
  if (message == nullptr) return kSuccess;
  hexnote::reportFailure(message);
  return kFailure;
}
