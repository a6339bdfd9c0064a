// The listing of a dump without touching the file: written out (hexnote --stdout), or compared with
// the text it came from (hexnote --check). A dump of "-" is standard input.
#ifndef HEXNOTE_DRIVER_LIST_FILE_H_
#define HEXNOTE_DRIVER_LIST_FILE_H_

#include <string>

#include "driver/pipeline.h"

namespace hexnote {

// Writes the listing of the dump at `path` to the descriptor `out`. A reader that goes away (a
// closed pipe) ends the run quietly: Done. Otherwise Done, CannotOpen, ReadError or WriteError.
Outcome writeListingTo(const std::string& path, int out, const ProgressReport& progress = {});

// Whether the dump at `path` is its own listing already: Done when it is, Differs when a run would
// change it (found at the first character that differs), CannotOpen or ReadError.
Outcome checkListing(const std::string& path, const ProgressReport& progress = {});

}  // namespace hexnote

#endif  // HEXNOTE_DRIVER_LIST_FILE_H_
