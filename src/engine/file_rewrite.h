// Replaces a dump file by its listing: the listing goes to a new file beside it, on a thread of its
// own, put on disk as it grows, and only once it is complete, and the file is still the one that
// was read, unchanged, is it renamed over the file (see AtomicFile).
#ifndef HEXNOTE_ENGINE_FILE_REWRITE_H_
#define HEXNOTE_ENGINE_FILE_REWRITE_H_

#include <string>

#include "engine/pipeline.h"
#include "engine/run_status.h"
#include "platform/input_file.h"

namespace hexnote {

// Replaces the file at `path`, open as `file`, by the listing of the dump that `text` reads (the
// file's text, or what its layout shows). Every failure goes to `status`, with the file untouched
// and nothing left beside it; every thread it starts is joined before it returns.
void rewriteFile(const std::string& path, InputFile& file, const PipelineInput& text,
                 RunStatus& status);

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_FILE_REWRITE_H_
