#include "engine/utf16_text.h"

#include <algorithm>
#include <cerrno>

namespace hexnote {
namespace {

// What a unit that is not ASCII reads as: a control, which no rule of the input counts and no
// layout's text column holds but where any character may stand.
constexpr char kStandIn = '\x1A';

}  // namespace

std::int64_t Utf16Text::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  char units[8192];
  std::size_t done = 0;
  while (done < size) {
    const std::size_t want = std::min(sizeof units, 2 * (size - done));
    const std::int64_t got = text_.readAt(2 + 2 * (offset + done), units, want);
    if (got < 0) {
      noteError(text_.error() != 0 ? text_.error() : EIO);
      return -1;
    }
    // A last odd byte is no unit.
    const auto whole = static_cast<std::size_t>(got) / 2;
    for (std::size_t k = 0; k < whole; ++k) {
      const auto first = static_cast<unsigned char>(units[2 * k]);
      const auto second = static_cast<unsigned char>(units[2 * k + 1]);
      const auto unit = static_cast<unsigned>(order_ == Utf16::LittleEndian ? first | second << 8
                                                                            : first << 8 | second);
      buffer[done + k] = unit < 0x80 ? static_cast<char>(unit) : kStandIn;
    }
    done += whole;
    if (static_cast<std::size_t>(got) < want) break;
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace hexnote
