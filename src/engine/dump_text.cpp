/*
 * Samples the start of a source to classify it and, when a layout is recognised, chains a
 * LayoutReader into a SpooledText, so that later reads see the decoded pairs instead of the
 * original characters.
 */
#include "engine/dump_text.h"

#include <string>
#include <string_view>

namespace hexnote {

TextKind DumpText::inspect(TextSource& original) {
  original_ = &original;
  std::string head(kSniffSize, '\0');
  std::size_t have = 0;
  bool whole = false;
  while (have < kSniffSize) {
    const std::int64_t got = original.readAt(have, head.data() + have, kSniffSize - have);
    if (got < 0) return TextKind::Unreadable;
    if (got == 0) {
      whole = true;
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  TextInspection inspection = inspectText(std::string_view(head.data(), have), whole);
  // Text without a layout leaves here with decoded_ still null, which makes text() give the
  // original.
  if (inspection.kind != TextKind::Text || !inspection.layout) return inspection.kind;
  layout_ = std::move(inspection.layout);
  reader_ = std::make_unique<LayoutReader>(original, *layout_);
  LayoutReader* reader = reader_.get();
  decoded_ = std::make_unique<SpooledText>(
      [reader](char* buffer, std::size_t size) { return reader->read(buffer, size); });
  return decoded_->open() ? TextKind::Text : TextKind::Unreadable;
}

}  // namespace hexnote
