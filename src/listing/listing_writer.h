// The annotated listing: every byte as "0x", its two characters as they were typed, and ", ";
// an empty line between runs of bytes with different marks; after the count of the first string of
// each run of string bytes, a comment " # String[count]: \"characters\""; and line breaks at fixed
// positions of long runs. Read back as input, a listing gives exactly the digits it was made from.
#ifndef HEXNOTE_LISTING_LISTING_WRITER_H_
#define HEXNOTE_LISTING_LISTING_WRITER_H_

#include <functional>
#include <string>
#include <string_view>

#include "dump/hex_dump.h"
#include "dump/mark_progress.h"

namespace hexnote {

// The line end written to listings: what a text stream writes for "\n" on this platform.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// Receives the listing in consecutive blocks; returns false to stop the rendering. A block stays
// valid and unchanged until the sink's next call returns. The last call has an empty block.
using ListingSink = std::function<bool(std::string_view block)>;

// Renders the listing of a marked dump into `sink`, in blocks of at most about a mebibyte.
// Returns false when the sink refused a block. With `progress`, the strings are still being found:
// each byte is rendered once its mark has settled.
bool renderListing(const HexDump& dump, const ListingSink& sink, MarkProgress* progress = nullptr);

// The whole listing as one string.
std::string listingText(const HexDump& dump);

// Replaces the file at `path` by the listing, so that the file holds either its old content or the
// complete listing, never a mix or a stump: see AtomicFile. Returns false when it could not.
bool writeListing(const HexDump& dump, const std::string& path, MarkProgress* progress = nullptr);

}  // namespace hexnote

#endif  // HEXNOTE_LISTING_LISTING_WRITER_H_
