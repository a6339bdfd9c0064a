#include "reference/reference_dump.h"

#include <sstream>

namespace hexnote::reference {

std::string filterDigits(std::string_view line) {
  std::string kept;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (k >= 1 && c == 'x' && line[k - 1] == '0') {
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
  dump.marks.resize(dump.byteCount(), ByteMark::Plain);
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
