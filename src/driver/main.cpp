// hexnote FILE: rewrites a text hex dump as a normalised listing with its length-prefixed strings
// annotated. Exit status 0 on success, 1 when the file could not be read or rewritten.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include "driver/console.h"
#include "driver/load_file.h"
#include "driver/usage.h"
#include "dump/hex_dump.h"
#include "dump/mark_progress.h"
#include "finder/string_finder.h"
#include "listing/listing_writer.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

int fail(const char* message) {
  hexnote::reportFailure(message);
  return kFailure;
}

// Finds the strings and rewrites the file at once: the listing of the bytes whose marks have
// settled is written while the walk goes on over the rest. Returns whether the file was rewritten.
bool findAndWrite(hexnote::HexDump& dump, const std::string& name) {
  const std::size_t count = dump.byteCount();
  hexnote::StringFinder finder(dump);
  hexnote::MarkProgress progress;
  const auto walk = [&] {
    constexpr std::size_t kStep = std::size_t{1} << 16;
    for (std::size_t limit = kStep;; limit += kStep) {
      const std::size_t settled = finder.walkTo(limit);
      progress.publish(settled);
      if (settled == count) return;
    }
  };
  std::thread walker;
  try {
    walker = std::thread(walk);
  } catch (const std::exception&) {  // no second thread: one after the other
    walk();
  }
  bool written = false;
  try {
    written = hexnote::writeListing(dump, name, &progress);
  } catch (const std::exception&) {  // no memory or no thread to write with; nothing was replaced
  }
  if (walker.joinable()) walker.join();
  return written;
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
  bool written = false;
  try {
    written = findAndWrite(dump, name);
  } catch (const std::exception&) {  // no memory to search with; nothing was replaced
  }
  if (!written) return fail("Unable to write file.\n");
  return kSuccess;
}
