/*
 * Classifies an input by its first kSniffSize characters as raw bytes, loose text or text in a
 * layout, and sets up a decoder only for the last. When a run later fails in that decoder,
 * explained() turns the bare read error into the line and reason.
 */
#include "engine/input_text.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/dump/text_kind.h"

namespace hexnote {

Result InputText::inspect(TextSource& original, bool binary, bool layouts) {
  original_ = &original;
  std::string head(kSniffSize, '\0');
  std::size_t have = 0;
  bool whole = false;
  // A short read is not the end, only 0 is: an input of exactly kSniffSize characters leaves
  // `whole` false.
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
  if (inspection.binary) {
    if (!binary) return {Outcome::NotText};
    raw_ = true;
    return {};
  }
  if (!layouts) return {};
  TextVerdict& verdict = inspection.verdict;
  switch (verdict.kind) {
    case TextVerdict::Kind::Loose:
      return {};
    case TextVerdict::Kind::Refused: {
      Result refused(Outcome::LayoutError);
      refused.line = verdict.line;
      refused.reason = std::move(verdict.reason);
      return refused;
    }
    case TextVerdict::Kind::Layout:
      break;
  }
  layout_ = std::move(verdict.layout);
  decoded_ = std::make_unique<DecodedText>(original, *layout_);
  return {};
}

Result InputText::explained(Result result) const {
  // A nonzero error is the system's own, so it passes through unchanged.
  if (!decoded_ || result.outcome != Outcome::ReadError || result.error != 0) return result;
  const std::uint64_t line = decoded_->failedLine();
  if (line == 0) return result;
  Result failed(Outcome::LayoutError);
  failed.line = line;
  failed.reason = decoded_->failure();
  failed.writing = result.writing;
  return failed;
}

}  // namespace hexnote
