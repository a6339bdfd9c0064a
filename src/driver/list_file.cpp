#include "driver/list_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "driver/dump_input.h"

namespace hexnote {
namespace {

// Opens the dump and makes sure it is text: Done, or why not.
ListResult openDump(DumpInput& input, const std::string& path) {
  if (!(path == "-" ? input.openStandardInput() : input.open(path))) {
    return {Outcome::CannotOpen, input.openError()};
  }
  switch (input.inspect()) {
    case TextKind::Text:
      return {};
    case TextKind::Binary:
      return {Outcome::NotText};
    case TextKind::Unreadable:
      break;
  }
  return {Outcome::ReadError, input.original().error()};
}

// Writes all of `block` to `out`; `error` is set to why a write failed (EPIPE: the reader has gone
// away).
bool writeAll(int out, std::string_view block, int& error) {
  while (!block.empty()) {
#ifdef _WIN32
    const int put = _write(out, block.data(), static_cast<unsigned>(block.size()));
#else
    const ssize_t put = ::write(out, block.data(), block.size());
    if (put < 0 && errno == EINTR) continue;
#endif
    if (put <= 0) {
      error = put < 0 ? errno : 0;
      return false;
    }
    block.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Renders what is asked of the text into a sink.
using Render = std::function<Outcome(DumpInput& input, const BlockSink& sink)>;

ListResult write(const std::string& path, int out, const Render& render) {
  DumpInput input;
  if (const ListResult opened = openDump(input, path); opened.outcome != Outcome::Done) {
    return opened;
  }
  bool refused = false;
  int error = 0;
  const BlockSink sink = [out, &refused, &error](std::string_view block) {
    if (!writeAll(out, block, error)) refused = true;  // the last, empty block comes all the same
    return !refused;
  };
  const Outcome outcome = render(input, sink);
  if (refused && error == EPIPE) return {};  // the reader has gone away: the end of the run
  if (outcome == Outcome::ReadError) return {outcome, input.text().error()};
  // A listing that was not written out failed at standard output, unless there was no memory to
  // make it with.
  return {outcome, error, outcome == Outcome::WriteError && refused};
}

ListResult check(const std::string& path, const ProgressReport& progress) {
  DumpInput input;
  if (const ListResult opened = openDump(input, path); opened.outcome != Outcome::Done) {
    return opened;
  }
  TextSource& text = input.original();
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
  const Outcome outcome = renderListing(input.text(), sink, input.size(), {}, progress);
  if (differs && !unread) return {Outcome::Differs};
  // A check writes nothing: a listing it could not make (no memory to render with) is a dump it
  // could not read.
  if (unread || outcome != Outcome::Done) {
    return {Outcome::ReadError, unread ? text.error() : input.text().error()};
  }
  // The listing matched so far: the text must end where it ends.
  char more = 0;
  const std::int64_t got = text.readAt(at, &more, 1);
  if (got < 0) return {Outcome::ReadError, text.error()};
  return {got > 0 ? Outcome::Differs : Outcome::Done};
}

}  // namespace

ListResult writeListingTo(const std::string& path, int out, const ProgressReport& progress) {
  try {
    return write(path, out, [&](DumpInput& input, const BlockSink& sink) {
      return renderListing(input.text(), sink, input.size(), {}, progress);
    });
  } catch (const std::exception&) {  // out of memory
    return {Outcome::ReadError};
  }
}

ListResult writeStringsTo(const std::string& path, int out, std::uint32_t minCount) {
  try {
    return write(path, out, [&](DumpInput& input, const BlockSink& sink) {
      return renderStrings(input.text(), sink, minCount, input.size(), input.firstOffset());
    });
  } catch (const std::exception&) {  // out of memory
    return {Outcome::ReadError};
  }
}

ListResult checkListing(const std::string& path, const ProgressReport& progress) {
  try {
    return check(path, progress);
  } catch (const std::exception&) {  // out of memory
    return {Outcome::ReadError};
  }
}

}  // namespace hexnote
