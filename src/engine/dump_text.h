// The text the engine reads from a dump: the text as it is, or, for a dump in the layout of one of
// the tools people use, the pairs it shows, decoded on the way into an unnamed temporary file so
// that it can be read at any offset in bounded memory.
#ifndef HEXNOTE_ENGINE_DUMP_TEXT_H_
#define HEXNOTE_ENGINE_DUMP_TEXT_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "core/dump/dump_layout.h"
#include "core/dump/text_kind.h"
#include "engine/layout_reader.h"
#include "platform/text_source.h"

namespace hexnote {

class DumpText {
 public:
  DumpText() = default;
  DumpText(const DumpText&) = delete;
  DumpText& operator=(const DumpText&) = delete;

  // Looks at the start of `original`, which must outlive this: binary data, or a text, which from
  // now on text() gives as the engine reads it. Unreadable when the read failed or no temporary
  // file could be made for the decoded text.
  TextKind inspect(TextSource& original);

  // The text as the engine reads it. REQUIRES: inspect() gave Text
  TextSource& text() { return decoded_ ? *decoded_ : *original_; }

  // The offset of the first byte as the dump numbers it (xxd -s, say), 0 for a loose dump.
  std::uint64_t firstOffset() const { return layout_ ? layout_->firstOffset : 0; }

 private:
  TextSource* original_ = nullptr;
  std::optional<Layout> layout_;
  std::unique_ptr<LayoutReader> reader_;  // before decoded_, which reads through it
  std::unique_ptr<SpooledText> decoded_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_DUMP_TEXT_H_
