#include "core/listing/report_printer.h"

#include <algorithm>
#include <cstdint>

#include "core/dump/char_classes.h"
#include "core/listing/written_text.h"

namespace hexnote {
namespace {

// The letter after the backslash that a character of a string is written as, or 0 for one written
// as it is.
char escapeOf(char c) {
  switch (c) {
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\\':
      return '\\';
    default:
      return 0;
  }
}

// Whether a byte may start a character written as an escape: one of those above, or the lead byte
// of a character isHiddenOrTurning() may take (U+061C, U+200B to U+2069, U+FEFF).
bool mayEscape(char c) { return escapeOf(c) != 0 || c == '\xD8' || c == '\xE2' || c == '\xEF'; }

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
  if (scores_ && string.scored) {
    if (!out_.settle()) return false;
    at = out_.cursor();
    char* const scoreStart = at;
    at = putDecimal(at, string.score.score);
    *at++ = '\t';
    at = putReasons(at, string.score.reasons, 0);  // 160 characters at the most
    *at++ = '\t';
    out_.advance(static_cast<std::size_t>(at - scoreStart));
  }
  return true;
}

bool ReportPrinter::text(std::string_view piece) {
  // As much at once as the block has room for, up to the next character that may be written as
  // an escape: a TAB, LF or CR (which only the shapes other than narrow and wide hold) and the
  // backslash, so that every string is one line and reads back as it is; and a character that
  // turns the text's direction around or shows as nothing, so that what a terminal shows of the
  // line is what the string holds.
  while (!piece.empty()) {
    const std::size_t plain = static_cast<std::size_t>(
        std::find_if(piece.begin(), piece.end(), [](char c) { return mayEscape(c); }) -
        piece.begin());
    if (plain > 0) {
      const std::size_t part = std::min(plain, out_.room());
      std::copy_n(piece.data(), part, out_.cursor());
      out_.advance(part);
      piece.remove_prefix(part);
    } else if (const char letter = escapeOf(piece.front()); letter != 0) {
      char* at = out_.cursor();
      at[0] = '\\';
      at[1] = letter;
      out_.advance(2);  // within the slack
      piece.remove_prefix(1);
    } else {
      // A lead byte: the pieces hold whole characters.
      const auto [code, length] = leadCharacter(piece);
      char* at = out_.cursor();
      if (length > 1 && isHiddenOrTurning(code)) {
        at[0] = '\\';
        at[1] = 'u';
        putHex(at + 2, code, 4);
        out_.advance(6);  // within the slack
      } else {
        std::copy_n(piece.data(), length, at);
        out_.advance(length);
      }
      piece.remove_prefix(length);
    }
    if (!out_.settle()) return false;
  }
  return true;
}

}  // namespace hexnote
