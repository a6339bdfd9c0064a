// hexnote FILE: rewrites a text hex dump as a normalised listing with its length-prefixed strings
// annotated. Exit status 0 on success, 1 when the file could not be read or rewritten.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "driver/console.h"
#include "driver/load_file.h"
#include "driver/usage.h"
#include "dump/hex_dump.h"
#include "finder/string_finder.h"
#include "listing/listing_writer.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

int fail(const char* message) {
  hexnote::reportFailure(message);
  return kFailure;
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

  hexnote::HexDump dump;
  try {
    switch (hexnote::loadFile(name, dump)) {
      case hexnote::LoadResult::CannotOpen:
        return fail("Unable to open file.\n");
      case hexnote::LoadResult::ReadError:
        return fail("Unable to read file.\n");
      case hexnote::LoadResult::Loaded:
        break;
    }
  } catch (const std::exception&) {  // the dump does not fit in memory
    return fail("Unable to read file.\n");
  }
  hexnote::findStrings(dump);
  bool written = false;
  try {
    written = hexnote::writeListing(dump, name);
  } catch (const std::exception&) {  // no memory or no thread to write with; nothing was replaced
  }
  if (!written) return fail("Unable to write file.\n");
  return kSuccess;
}
