#include "engine/input_text.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/dump/text_kind.h"
#include "engine/utf16_text.h"

namespace hexnote {

namespace {

// Reads up to kSniffSize characters of `text` from `offset` into `head`; `whole` when the text
// ends within them. False when the read failed.
bool readHead(TextSource& text, std::uint64_t offset, std::string& head, bool& whole) {
  head.resize(kSniffSize);
  std::size_t have = 0;
  whole = false;
  while (have < kSniffSize) {
    const std::int64_t got = text.readAt(offset + have, head.data() + have, kSniffSize - have);
    if (got < 0) return false;
    if (got == 0) {
      whole = true;
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  head.resize(have);
  return true;
}

}  // namespace

Result InputText::inspect(TextSource& original, bool binary, bool layouts) {
  original_ = &original;
  std::string head;
  bool whole = false;
  if (!readHead(original, 0, head, whole)) return {Outcome::ReadError, original.error()};
  if (isBinary(head)) {
    if (!binary) return {Outcome::NotText};
    raw_ = true;
    return {};
  }
  // A text in UTF-16 is read as its characters from here on, the layout judged from them too.
  if (const std::optional<Utf16> order = utf16Of(head)) {
    unicode_ = std::make_unique<Utf16Text>(original, *order);
    if (!readHead(*unicode_, 0, head, whole)) return {Outcome::ReadError, unicode_->error()};
  }
  TextSource& text = unicode_ ? *unicode_ : original;
  if (!layouts) return {};
  // The layout is judged from where the dump starts, however many notes stand before it.
  std::uint64_t start = 0;
  std::uint64_t notes = 0;
  for (;;) {
    std::uint64_t lines = 0;
    const std::size_t skipped = notesAtStart(head, whole, lines);
    start += skipped;
    notes += lines;
    if (skipped < head.size() || whole || skipped == 0) break;
    if (!readHead(text, start, head, whole)) return {Outcome::ReadError, text.error()};
  }
  if (start != 0 && !readHead(text, start, head, whole)) {
    return {Outcome::ReadError, text.error()};
  }
  TextVerdict verdict = judgeText(head, whole, notes + 1);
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
  decoded_ = std::make_unique<DecodedText>(text, *layout_);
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
