// Whether a dump is its own listing already: its listing, as it is made, against the text it was
// made from, stopping at the first character that differs.
#ifndef HEXNOTE_ENGINE_LISTING_CHECK_H_
#define HEXNOTE_ENGINE_LISTING_CHECK_H_

#include "engine/pipeline.h"
#include "engine/run_status.h"
#include "platform/text_source.h"

namespace hexnote {

// Compares the listing of the dump that `dump` reads with `original`, the characters the input
// holds. A difference goes to `status` as Differs; a failure to read either as ReadError.
void checkListing(const PipelineInput& dump, TextSource& original, RunStatus& status);

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_LISTING_CHECK_H_
