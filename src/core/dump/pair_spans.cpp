#include "core/dump/pair_spans.h"

namespace hexnote {
namespace {

bool letterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::vector<PairSpan> pairSpans(std::string_view line) {
  std::vector<PairSpan> spans;
  bool half = false;  // a pair's first character is taken
  std::size_t first = 0;
  for (std::size_t at = 0; at < line.size() && line[at] != '#'; ++at) {
    const char c = line[at];
    if (!letterOrDigit(c)) continue;
    // A "0x" prefix, its two characters side by side, counts for nothing.
    if ((c == '0' && at + 1 < line.size() && line[at + 1] == 'x') ||
        (c == 'x' && at > 0 && line[at - 1] == '0')) {
      continue;
    }
    if (!half) {
      first = at;
    } else {
      spans.push_back({first, at + 1});
    }
    half = !half;
  }
  return spans;  // an odd last character is no byte
}

}  // namespace hexnote
