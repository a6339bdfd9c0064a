#include "core/dump/text_kind.h"

#include <cstdint>

namespace hexnote {

std::optional<Utf16> utf16Of(std::string_view head) {
  if (head.size() < 4) return std::nullopt;
  const auto byte = [&head](std::size_t k) { return static_cast<std::uint8_t>(head[k]); };
  std::optional<Utf16> order;
  if (byte(0) == 0xFF && byte(1) == 0xFE) order = Utf16::LittleEndian;
  if (byte(0) == 0xFE && byte(1) == 0xFF) order = Utf16::BigEndian;
  if (!order) return std::nullopt;
  std::size_t ascii = 0;
  std::size_t units = 0;
  for (std::size_t k = 2; k + 1 < head.size(); k += 2, ++units) {
    const auto unit = static_cast<unsigned>(
        *order == Utf16::LittleEndian ? byte(k) | byte(k + 1) << 8 : byte(k) << 8 | byte(k + 1));
    const bool space = unit == '\t' || unit == '\n' || unit == '\r';
    if (space || (unit >= 0x20 && unit < 0x7F)) {
      ++ascii;
    } else if (unit < 0xA0) {
      return std::nullopt;  // a control: binary data that starts like a mark
    }
  }
  // A dump's text is mostly ASCII, whatever else its text column shows.
  return 2 * ascii >= units ? order : std::nullopt;
}

bool isBinary(std::string_view head) {
  return head.find('\0') != std::string_view::npos && !utf16Of(head);
}

}  // namespace hexnote
