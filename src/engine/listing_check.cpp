#include "engine/listing_check.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/read_buffer.h"

namespace hexnote {

void checkListing(const PipelineInput& dump, TextSource& original, RunStatus& status) {
  // The listing, as it comes, against the text at the same place.
  std::uint64_t at = 0;
  constexpr std::size_t kChunk = std::size_t{64} << 10;
  const ReadBuffer buffer(kChunk);
  // Whether the text holds `block` at `at`, moving `at` past it.
  const auto matches = [&](std::string_view block) {
    while (!block.empty()) {
      const std::int64_t got = original.readAt(at, buffer.data(), std::min(block.size(), kChunk));
      if (got < 0) {
        status.fail(Outcome::ReadError, original.error());
        return false;
      }
      if (got == 0 ||
          std::memcmp(buffer.data(), block.data(), static_cast<std::size_t>(got)) != 0) {
        status.fail(Outcome::Differs);
        return false;
      }
      at += static_cast<std::uint64_t>(got);
      block.remove_prefix(static_cast<std::size_t>(got));
    }
    return true;
  };
  // A check writes nothing: each block of the listing, as it is rendered, against the text's.
  std::unique_ptr<WalkReceiver> listing =
      makeListingReceiver(matches, blockSizeFor(dump.textSize), status);
  runWalk(dump, *listing, status);
  listing.reset();
  if (status.failed()) return;
  // The listing matched so far: the text must end where it ends.
  char more = 0;
  const std::int64_t got = original.readAt(at, &more, 1);
  if (got < 0) status.fail(Outcome::ReadError, original.error());
  if (got > 0) status.fail(Outcome::Differs);
}

}  // namespace hexnote
