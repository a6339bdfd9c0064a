#include "driver/list_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "driver/dump_input.h"

namespace hexnote {
namespace {

bool openDump(DumpInput& input, const std::string& path) {
  return path == "-" ? input.openStandardInput() : input.open(path);
}

// Writes all of `block` to `out`; `closed` is set when the reader has gone away.
bool writeAll(int out, std::string_view block, bool& closed) {
  while (!block.empty()) {
#ifdef _WIN32
    const int put = _write(out, block.data(), static_cast<unsigned>(block.size()));
#else
    const ssize_t put = ::write(out, block.data(), block.size());
    if (put < 0 && errno == EINTR) continue;
#endif
    if (put <= 0) {
      closed = put < 0 && errno == EPIPE;
      return false;
    }
    block.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

Outcome write(const std::string& path, int out, const ProgressReport& progress) {
  DumpInput input;
  if (!openDump(input, path)) return Outcome::CannotOpen;
  bool closed = false;
  const BlockSink sink = [out, &closed](std::string_view block) {
    return writeAll(out, block, closed);
  };
  const Outcome outcome = renderListing(input.text(), sink, input.size(), {}, progress);
  return closed ? Outcome::Done : outcome;
}

Outcome check(const std::string& path, const ProgressReport& progress) {
  DumpInput input;
  if (!openDump(input, path)) return Outcome::CannotOpen;
  TextSource& text = input.text();
  // The listing, as it comes, against the text at the same place.
  std::uint64_t at = 0;
  bool differs = false;
  bool unread = false;
  constexpr std::size_t kChunk = std::size_t{64} << 10;
  const auto buffer = std::make_unique<char[]>(kChunk);
  const BlockSink sink = [&](std::string_view block) {
    while (!block.empty()) {
      const std::int64_t got = text.readAt(at, buffer.get(), std::min(block.size(), kChunk));
      if (got < 0) {
        unread = true;
        return false;
      }
      if (got == 0 || std::memcmp(buffer.get(), block.data(), static_cast<std::size_t>(got)) != 0) {
        differs = true;
        return false;
      }
      at += static_cast<std::uint64_t>(got);
      block.remove_prefix(static_cast<std::size_t>(got));
    }
    return true;
  };
  const Outcome outcome = renderListing(text, sink, input.size(), {}, progress);
  if (unread) return Outcome::ReadError;
  if (differs) return Outcome::Differs;
  if (outcome != Outcome::Done) return outcome;
  // The listing matched so far: the text must end where it ends.
  char more = 0;
  const std::int64_t got = text.readAt(at, &more, 1);
  return got < 0 ? Outcome::ReadError : got > 0 ? Outcome::Differs : Outcome::Done;
}

}  // namespace

Outcome writeListingTo(const std::string& path, int out, const ProgressReport& progress) {
  try {
    return write(path, out, progress);
  } catch (const std::exception&) {  // out of memory
    return Outcome::ReadError;
  }
}

Outcome checkListing(const std::string& path, const ProgressReport& progress) {
  try {
    return check(path, progress);
  } catch (const std::exception&) {  // out of memory
    return Outcome::ReadError;
  }
}

}  // namespace hexnote
