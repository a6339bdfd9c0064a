/*
 * Loads a text the plain way, one line and one character at a time, and reads numbers back from
 * the digits kept. Each line is cut at its first '#', filtered, and added as whole pairs, so that
 * byte i is always the characters 2i and 2i + 1 of dump.digits.
 */
#include "reference/reference_dump.h"

#include <sstream>

#include "core/dump/pair_value.h"

namespace hexnote::reference {

std::string_view pairText(const HexDump& dump, std::int64_t i) {
  if (i < 0 || static_cast<std::uint64_t>(i) >= dump.byteCount()) return {};
  return std::string_view(dump.digits).substr(static_cast<std::size_t>(2 * i), 2);
}

std::uint8_t byteValue(const HexDump& dump, std::int64_t i) {
  // Nothing is checked here: i must be from 0 to byteCount() - 1, which readU16 and readU32 make
  // sure of first.
  const auto at = static_cast<std::size_t>(2 * i);
  return pairValue(dump.digits[at], dump.digits[at + 1]);
}

std::uint16_t readU16(const HexDump& dump, std::int64_t i) {
  // A number cut off by the end reads as 0, just like a stored 0; "05 00" gives 5, low byte first.
  if (i < 0 || static_cast<std::uint64_t>(i) + 1 >= dump.byteCount()) return 0;
  return static_cast<std::uint16_t>(byteValue(dump, i) | byteValue(dump, i + 1) << 8);
}

std::uint32_t readU32(const HexDump& dump, std::int64_t i) {
  if (i < 0 || static_cast<std::uint64_t>(i) + 3 >= dump.byteCount()) return 0;
  return static_cast<std::uint32_t>(byteValue(dump, i)) |
         static_cast<std::uint32_t>(byteValue(dump, i + 1)) << 8 |
         static_cast<std::uint32_t>(byteValue(dump, i + 2)) << 16 |
         static_cast<std::uint32_t>(byteValue(dump, i + 3)) << 24;
}

std::string filterDigits(std::string_view line) {
  std::string kept;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (k >= 1 && c == 'x' && line[k - 1] == '0') {
      // Every '0' is kept, so the last character kept is the one before this 'x': "00x41" gives
      // "041".
      kept.pop_back();
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      kept += c;
    }
  }
  return kept;
}

void appendLine(HexDump& dump, std::string_view line) {
  std::string kept = filterDigits(line);
  if (kept.size() % 2 != 0) kept.pop_back();
  dump.digits += kept;
  dump.marks.resize(dump.byteCount(), Mark::Plain);
}

HexDump loadText(std::string_view text) {
  HexDump dump;
  std::istringstream in{std::string(text)};
  std::string line;
  // Tested before each read, so the read that meets the end still passes its line on.
  while (in.good()) {
    std::getline(in, line);
    appendLine(dump, std::string_view(line).substr(0, line.find('#')));
  }
  return dump;
}

}  // namespace hexnote::reference
