#include "engine/annotate_file.h"

#include <exception>
#include <memory>

#include "engine/background_sync.h"
#include "engine/background_writer.h"
#include "engine/dump_text.h"
#include "platform/atomic_file.h"
#include "platform/dump_input.h"

namespace hexnote {
namespace {

Outcome annotate(const std::string& path, const ProgressReport& progress,
                 const PipelineSettings& settings, Outcome& failure) {
  DumpInput input;
  if (!input.open(path)) return Outcome::CannotOpen;
  DumpText dump;
  switch (dump.inspect(input.text())) {
    case TextKind::Text:
      break;
    case TextKind::Binary:
      return Outcome::NotText;
    case TextKind::Unreadable:
      return Outcome::ReadError;
  }
  TextSource& text = dump.text();
  // Declared in this order so that the writer's and the sync's threads are joined before the file
  // they write to is committed or thrown away.
  AtomicFile output;
  std::unique_ptr<BackgroundSync> sync;
  std::unique_ptr<BackgroundWriter> writer;
  AtomicFile::Result opened = AtomicFile::Result::Failed;
  // The new file is made only once the dump has proved readable. Blocks are written to it on a
  // thread of their own, while the next block is rendered, and each 32 MiB written is put on disk
  // on another.
  const auto ready = [&] {
    failure = Outcome::WriteError;
    opened = output.open(path, input.fd());
    if (opened != AtomicFile::Result::Done) return false;
    sync = std::make_unique<BackgroundSync>([&output] { return output.syncWritten(); });
    writer = std::make_unique<BackgroundWriter>(
        [&output, &sync, unsynced = std::size_t{0}](std::string_view block) mutable {
          if (!output.write(block.data(), block.size())) return false;
          constexpr std::size_t kSyncStretch = std::size_t{32} << 20;
          unsynced += block.size();
          if (unsynced >= kSyncStretch) {
            sync->request();
            unsynced = 0;
          }
          return true;
        });
    return true;
  };
  const BlockSink sink = [&writer](std::string_view block) { return writer->write(block); };
  const Outcome outcome = renderListing(text, sink, input.size(), ready, progress, settings);
  if (opened == AtomicFile::Result::Changed) return Outcome::Changed;
  if (outcome != Outcome::Done) return outcome;
  // A failed sync on the way fails the commit, even when the final sync succeeds.
  if (!writer->finish() || !sync->stop()) return Outcome::WriteError;
  const AtomicFile::Result committed = output.commit();
  if (output.closedReadFd()) input.forget();  // closed to replace it, where an open file cannot be
  switch (committed) {
    case AtomicFile::Result::Done:
      return Outcome::Done;
    case AtomicFile::Result::Changed:
      return Outcome::Changed;
    case AtomicFile::Result::Failed:
      break;
  }
  return Outcome::WriteError;
}

}  // namespace

Outcome annotateFile(const std::string& path, const ProgressReport& progress,
                     const PipelineSettings& settings) {
  Outcome failure = Outcome::ReadError;
  try {
    return annotate(path, progress, settings, failure);
  } catch (const std::exception&) {  // out of memory; the new file, if any, is gone
    return failure;
  }
}

}  // namespace hexnote
