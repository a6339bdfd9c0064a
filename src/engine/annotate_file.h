// The tool's whole job behind one call: rewrites a dump file in place as its annotated listing.
#ifndef HEXNOTE_ENGINE_ANNOTATE_FILE_H_
#define HEXNOTE_ENGINE_ANNOTATE_FILE_H_

#include <string>

#include "engine/pipeline.h"

namespace hexnote {

// Reads the dump at `path` through one descriptor and replaces the file by its listing, so that
// the file holds either its old content or the complete listing, never a mix or a stump (see
// AtomicFile). Every thread it starts is joined before it returns, on every path; running out of
// memory or threads is a ReadError or a WriteError with the file untouched, never an exception.
Outcome annotateFile(const std::string& path, const ProgressReport& progress = {},
                     const PipelineSettings& settings = {});

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_ANNOTATE_FILE_H_
