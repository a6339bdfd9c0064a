/*
 * Looks for a NUL in the opening characters, and passes them on for layout detection when there is
 * none.
 */
#include "dump/text_kind.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace hexnote {

TextInspection inspectText(TextSource& text) {
  const auto head = std::make_unique<char[]>(kSniffSize);
  std::size_t have = 0;
  bool whole = false;
  // A read may return less than asked. A text of exactly kSniffSize characters leaves `whole`
  // false, as no read returned 0.
  while (have < kSniffSize) {
    const std::int64_t got = text.readAt(have, head.get() + have, kSniffSize - have);
    if (got < 0) return {TextKind::Unreadable, std::nullopt};
    if (got == 0) {
      whole = true;
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  if (std::memchr(head.get(), '\0', have) != nullptr) return {TextKind::Binary, std::nullopt};
  return {TextKind::Text, detectLayout(std::string_view(head.get(), have), whole)};
}

}  // namespace hexnote
