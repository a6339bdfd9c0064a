#include "dump/text_kind.h"

#include <cstring>
#include <memory>

namespace hexnote {

TextKind sniffText(TextSource& text) {
  const auto head = std::make_unique<char[]>(kSniffSize);
  std::size_t have = 0;
  while (have < kSniffSize) {
    const std::int64_t got = text.readAt(have, head.get() + have, kSniffSize - have);
    if (got < 0) return TextKind::Unreadable;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  return std::memchr(head.get(), '\0', have) != nullptr ? TextKind::Binary : TextKind::Text;
}

}  // namespace hexnote
