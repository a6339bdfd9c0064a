#include "core/listing/string_report.h"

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

}  // namespace

void putReportHead(const FoundString& found, BlockBuffer& out) {
  char* at = out.cursor();
  char* const start = at;
  *at++ = '0';
  *at++ = 'x';
  at = putNumber(at, found.offset, 16, 8);
  *at++ = '\t';
  const std::string_view kind = found.kind == ByteMark::WideString ? "wide\t" : "narrow\t";
  for (const char c : kind) *at++ = c;
  at = putNumber(at, found.count, 10, 1);
  *at++ = '\t';
  out.advance(static_cast<std::size_t>(at - start));  // at most 49 characters: within the slack
}

}  // namespace hexnote
