// The listing of a dump without touching the file: written out (hexnote --stdout), or compared with
// the text it came from (hexnote --check). A dump of "-" is standard input.
#ifndef HEXNOTE_ENGINE_LIST_FILE_H_
#define HEXNOTE_ENGINE_LIST_FILE_H_

#include <cstdint>
#include <string>

#include "engine/pipeline.h"

namespace hexnote {

// How a run that leaves the file alone ended, with what a message needs to say why.
struct ListResult {
  Outcome outcome = Outcome::Done;
  // The system's error number behind a failure; DumpInput::kNotAFile for a folder, a pipe or a
  // device; 0 when the system gave none (running out of memory, say).
  int error = 0;
  bool onOutput = false;  // the failure was writing the listing out, not reading the dump
};

// Writes the listing of the dump at `path` to the descriptor `out`. A reader that goes away (a
// closed pipe) ends the run quietly: Done. Otherwise Done, CannotOpen, NotText, ReadError or
// WriteError; nothing is written for a dump that cannot be opened or is not text.
ListResult writeListingTo(const std::string& path, int out, const ProgressReport& progress = {});

// Writes the report of the strings in the dump at `path` that have at least `minCount` characters
// to the descriptor `out`; otherwise as writeListingTo.
ListResult writeStringsTo(const std::string& path, int out, std::uint32_t minCount);

// Whether the dump at `path` is its own listing already: Done when it is, Differs when a run would
// change it (found at the first character that differs), CannotOpen, NotText or ReadError (a
// failed read, or no memory to read with).
ListResult checkListing(const std::string& path, const ProgressReport& progress = {});

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_LIST_FILE_H_
