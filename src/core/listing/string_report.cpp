#include "core/listing/string_report.h"

#include <memory>

namespace hexnote {
namespace {

// Writes `value` in decimal (or in lower-case hexadecimal, at least `width` digits) at `at`;
// returns where it ends.
char* putNumber(char* at, std::uint64_t value, unsigned base, int width) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0);
  while (n < width) digits[n++] = '0';
  while (n > 0) *at++ = digits[--n];
  return at;
}

// Puts everything of the line before the characters. REQUIRES: out has had settle() called.
void putHead(const FoundString& found, std::uint64_t offset, BlockBuffer& out) {
  char* at = out.cursor();
  char* const start = at;
  *at++ = '0';
  *at++ = 'x';
  at = putNumber(at, offset, 16, 8);
  *at++ = '\t';
  for (const char c : found.shape->name) *at++ = c;
  *at++ = '\t';
  at = putNumber(at, found.count, 10, 1);
  *at++ = '\t';
  out.advance(static_cast<std::size_t>(at - start));  // about 60 characters: within the slack
}

}  // namespace

bool StringReport::take(const DumpWindow& window, std::uint64_t, std::uint64_t,
                        const std::vector<FoundString>& found) {
  for (const FoundString& string : found) {
    if (string.count < minCount_) continue;
    if (!out_.settle()) return false;
    putHead(string, string.offset + firstOffset_, out_);
    if (!putCharacters(window, string)) return false;
    out_.put('\n');
    ++reported_;
  }
  return out_.settle();
}

bool StringReport::putCharacters(const DumpWindow& window, const FoundString& string) {
  // A string's characters all follow its count, which the window holds; those it does not hold
  // yet are read ahead of it.
  std::unique_ptr<BytesAhead> ahead;
  for (std::uint64_t k = 0; k < string.count; ++k) {
    if (k % BlockBuffer::kSlack == 0 && !out_.settle()) return false;
    const std::uint64_t i = string.charAt(k);
    if (i < window.end()) {
      out_.put(static_cast<char>(window.value(i)));
      continue;
    }
    if (!ahead) ahead = window.readAhead();
    const int value = ahead->value(i);
    // The walk read it before: missing now, the read failed this time, which the source reports.
    if (value == BytesAhead::kMissing) return false;
    out_.put(static_cast<char>(value));
  }
  return true;
}

}  // namespace hexnote
