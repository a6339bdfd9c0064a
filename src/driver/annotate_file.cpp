#include "driver/annotate_file.h"

#include <exception>
#include <memory>

#include "driver/dump_input.h"
#include "listing/atomic_file.h"
#include "listing/background_writer.h"

namespace hexnote {
namespace {

Outcome annotate(const std::string& path, const ProgressReport& progress, Outcome& failure) {
  DumpInput input;
  if (!input.open(path)) return Outcome::CannotOpen;
  switch (input.inspect()) {
    case TextKind::Text:
      break;
    case TextKind::Binary:
      return Outcome::NotText;
    case TextKind::Unreadable:
      return Outcome::ReadError;
  }
  TextSource& text = input.text();
  // Declared in this order so that the writer's thread is joined before the file it writes to is
  // committed or thrown away.
  AtomicFile output;
  std::unique_ptr<BackgroundWriter> writer;
  AtomicFile::Result opened = AtomicFile::Result::Failed;
  // The new file is made only once the dump has proved readable. Blocks are written to it on a
  // thread of their own, while the next block is rendered.
  const auto ready = [&] {
    failure = Outcome::WriteError;
    opened = output.open(path, input.fd());
    if (opened != AtomicFile::Result::Done) return false;
    writer = std::make_unique<BackgroundWriter>(
        [&output](std::string_view block) { return output.write(block.data(), block.size()); });
    return true;
  };
  const BlockSink sink = [&writer](std::string_view block) { return writer->write(block); };
  const Outcome outcome = renderListing(text, sink, input.size(), ready, progress);
  if (opened == AtomicFile::Result::Changed) return Outcome::Changed;
  if (outcome != Outcome::Done) return outcome;
  if (!writer->finish()) return Outcome::WriteError;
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

Outcome annotateFile(const std::string& path, const ProgressReport& progress) {
  Outcome failure = Outcome::ReadError;
  try {
    return annotate(path, progress, failure);
  } catch (const std::exception&) {  // out of memory; the new file, if any, is gone
    return failure;
  }
}

}  // namespace hexnote
