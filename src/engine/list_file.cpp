#include "engine/list_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#include "engine/dump_text.h"
#include "platform/dump_input.h"
#include "platform/file_io.h"

namespace hexnote {
namespace {

// A dump opened, and its text as the engine reads it.
struct OpenDump {
  DumpInput input;
  DumpText dump;
};

// Opens the dump and makes sure it is text: Done, or why not.
ListResult openDump(OpenDump& opened, const std::string& path) {
  DumpInput& input = opened.input;
  if (!(path == "-" ? input.openStandardInput() : input.open(path))) {
    return {Outcome::CannotOpen, input.openError()};
  }
  switch (opened.dump.inspect(input.text())) {
    case TextKind::Text:
      return {};
    case TextKind::Binary:
      return {Outcome::NotText};
    case TextKind::Unreadable:
      break;
  }
  return {Outcome::ReadError, input.text().error()};
}

// Renders what is asked of the text into a sink.
using Render = std::function<Outcome(OpenDump& opened, const BlockSink& sink)>;

ListResult write(const std::string& path, int out, const Render& render) {
  OpenDump opened;
  if (const ListResult result = openDump(opened, path); result.outcome != Outcome::Done) {
    return result;
  }
  bool refused = false;
  int error = 0;
  const BlockSink sink = [out, &refused, &error](std::string_view block) {
    if (refused) return false;  // the last, empty block comes all the same
    error = writeAll(out, block);
    refused = error != 0;
    return !refused;
  };
  const Outcome outcome = render(opened, sink);
  if (refused && error == EPIPE) return {};  // the reader has gone away: the end of the run
  if (outcome == Outcome::ReadError) return {outcome, opened.dump.text().error()};
  // A listing that was not written out failed at standard output, unless there was no memory to
  // make it with.
  return {outcome, error, outcome == Outcome::WriteError && refused};
}

ListResult check(const std::string& path, const ProgressReport& progress) {
  OpenDump opened;
  if (const ListResult result = openDump(opened, path); result.outcome != Outcome::Done) {
    return result;
  }
  TextSource& text = opened.input.text();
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
  const Outcome outcome =
      renderListing(opened.dump.text(), sink, opened.input.size(), {}, progress);
  if (differs && !unread) return {Outcome::Differs};
  // A check writes nothing: a listing it could not make (no memory to render with) is a dump it
  // could not read.
  if (unread || outcome != Outcome::Done) {
    return {Outcome::ReadError, unread ? text.error() : opened.dump.text().error()};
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
    return write(path, out, [&](OpenDump& opened, const BlockSink& sink) {
      return renderListing(opened.dump.text(), sink, opened.input.size(), {}, progress);
    });
  } catch (const std::exception&) {  // out of memory
    return {Outcome::ReadError};
  }
}

ListResult writeStringsTo(const std::string& path, int out, std::uint32_t minCount) {
  try {
    return write(path, out, [&](OpenDump& opened, const BlockSink& sink) {
      return renderStrings(opened.dump.text(), sink, minCount, opened.input.size(),
                           opened.dump.firstOffset());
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
