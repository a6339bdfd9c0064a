#include "engine/file_rewrite.h"

#include <cerrno>
#include <exception>
#include <memory>

#include "engine/background_sync.h"
#include "engine/background_writer.h"
#include "platform/atomic_file.h"

namespace hexnote {
namespace {

// What a failure to make, put in place or commit the new file is.
void failWith(AtomicFile::Result result, RunStatus& status) {
  switch (result) {
    case AtomicFile::Result::Done:
      return;
    case AtomicFile::Result::Changed:
      status.fail(Outcome::Changed);
      return;
    case AtomicFile::Result::Failed:
      break;
  }
  status.fail(Outcome::WriteError, errno);
}

void rewrite(const std::string& path, InputFile& file, const PipelineInput& text,
             RunStatus& status) {
  // Declared in this order so that the writer's and the sync's threads are joined before the file
  // they write to is committed or thrown away.
  AtomicFile output;
  std::unique_ptr<BackgroundSync> sync;
  std::unique_ptr<BackgroundWriter> writer;
  // Before the first read: what is written after it, however it is written, makes the file
  // changed at the commit.
  output.watch(file.fd());
  Walk walk(text, status);
  // The new file is made only once the dump has proved readable. Blocks are written to it on a
  // thread of their own, while the next block is rendered, and each 32 MiB written is put on disk
  // on another.
  if (!walk.readable()) {
    status.fail(Outcome::ReadError);  // having said why, unless it was ever silent
    return;
  }
  status.beginWriting();
  const AtomicFile::Result opened = output.open(path, file.fd());
  failWith(opened, status);
  if (opened != AtomicFile::Result::Done) return;
  sync = std::make_unique<BackgroundSync>([&output] { return output.syncWritten(); }, status);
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
      },
      status);
  const BlockSink sink = [&writer](std::string_view block) { return writer->write(block); };
  std::unique_ptr<WalkReceiver> listing =
      makeListingReceiver(sink, blockSizeFor(text.textSize), status);
  walk.run(*listing);
  listing.reset();
  if (status.failed()) return;
  writer->finish();
  sync->stop();
  if (status.failed()) return;
  failWith(output.commit(file.watch()), status);
  if (output.closedReadFd()) file.forget();  // closed to replace it, where an open file cannot be
}

}  // namespace

void rewriteFile(const std::string& path, InputFile& file, const PipelineInput& text,
                 RunStatus& status) {
  try {
    rewrite(path, file, text, status);
  } catch (const std::exception&) {  // out of memory; the new file, if any, is gone
    status.fail(Outcome::NoMemory);
  }
}

}  // namespace hexnote
