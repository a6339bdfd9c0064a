#include "dump/line_filter.h"

#include <array>

namespace hexnote {
namespace {

constexpr std::array<bool, 256> makeKeptTable() {
  std::array<bool, 256> kept{};
  for (int c = '0'; c <= '9'; ++c) kept[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) kept[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) kept[c] = true;
  return kept;
}

// Plain ASCII ranges, whatever the locale says about bytes from 0x80 up.
constexpr std::array<bool, 256> kKept = makeKeptTable();

}  // namespace

std::string filterDigits(std::string_view line) {
  std::string out;
  DigitFilter filter;
  filter.beginLine(out);
  filter.feed(line, out);
  return out;
}

void DigitFilter::beginLine(const std::string& out) {
  lineStart_ = out.size();
  afterZero_ = false;
}

void DigitFilter::feed(std::string_view piece, std::string& out) {
  // Kept characters are written in place past the old end, then the string is cut to what was kept:
  // one resize per piece instead of a push_back per character.
  std::size_t end = out.size();
  out.resize(end + piece.size());
  char* dst = out.data();
  bool afterZero = afterZero_;
  for (const char c : piece) {
    if (c == 'x' && afterZero) {
      --end;  // the 0 before it was kept; the pair "0x" is a prefix, not a byte
    } else if (kKept[static_cast<unsigned char>(c)]) {
      dst[end++] = c;
    }
    afterZero = c == '0';
  }
  afterZero_ = afterZero;
  out.resize(end);
}

void DigitFilter::endLine(std::string& out) {
  if ((out.size() - lineStart_) % 2 != 0) out.pop_back();
  lineStart_ = out.size();
  afterZero_ = false;
}

}  // namespace hexnote
