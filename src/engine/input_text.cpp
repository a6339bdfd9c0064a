#include "engine/input_text.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "core/dump/text_kind.h"

namespace hexnote {

Result InputText::inspect(TextSource& original, bool binary, bool layouts) {
  original_ = &original;
  std::string head(kSniffSize, '\0');
  std::size_t have = 0;
  bool whole = false;
  while (have < kSniffSize) {
    const std::int64_t got = original.readAt(have, head.data() + have, kSniffSize - have);
    if (got < 0) return {Outcome::ReadError, original.error()};
    if (got == 0) {
      whole = true;
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  TextInspection inspection = inspectText(std::string_view(head.data(), have), whole);
  if (inspection.kind == TextKind::Binary) {
    if (!binary) return {Outcome::NotText};
    raw_ = true;
    return {};
  }
  if (!inspection.layout || !layouts) return {};
  layout_ = std::move(inspection.layout);
  reader_ = std::make_unique<LayoutReader>(original, *layout_);
  LayoutReader* reader = reader_.get();
  decoded_ = std::make_unique<SpooledText>(
      [reader](char* buffer, std::size_t size) { return reader->read(buffer, size); });
  if (!decoded_->open()) return {Outcome::ReadError, errno};
  return {};
}

}  // namespace hexnote
