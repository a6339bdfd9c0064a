#include "core/listing/report_printer.h"

#include <algorithm>

namespace hexnote {
namespace {

// Writes `value` in lower-case hexadecimal, at least `width` digits, at `at`; returns where it
// ends. Apart from the decimal one below so that neither divides by a base known only at run time:
// there is a line for every string, and a --shape=all report has many.
char* putHex(char* at, std::uint64_t value, int width) {
  int digits = 1;
  while (digits < 16 && value >> (4 * digits) != 0) ++digits;
  if (digits < width) digits = width;
  for (int k = digits; k-- > 0;) *at++ = "0123456789abcdef"[value >> (4 * k) & 0xF];
  return at;
}

// Writes `value` in decimal at `at`; returns where it ends.
char* putDecimal(char* at, std::uint64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

}  // namespace

bool ReportPrinter::head(const StringHead& string) {
  if (!out_.settle()) return false;
  char* at = out_.cursor();
  char* const start = at;
  *at++ = '0';
  *at++ = 'x';
  at = putHex(at, string.offset, 8);
  *at++ = '\t';
  at = std::copy(string.shape->name.begin(), string.shape->name.end(), at);
  *at++ = '\t';
  at = putDecimal(at, string.count);
  *at++ = '\t';
  out_.advance(static_cast<std::size_t>(at - start));  // about 60 characters: within the slack
  return true;
}

bool ReportPrinter::text(std::string_view piece) {
  // As much at once as the block has room for.
  while (!piece.empty()) {
    const std::size_t part = std::min(piece.size(), out_.room());
    std::copy_n(piece.data(), part, out_.cursor());
    out_.advance(part);
    piece.remove_prefix(part);
    if (!out_.settle()) return false;
  }
  return true;
}

}  // namespace hexnote
