#include "core/listing/json_lines_printer.h"

#include <algorithm>

#include "core/dump/char_classes.h"
#include "core/listing/written_text.h"

namespace hexnote {
namespace {

// Whether a byte starts something JSON or a terminal needs escaped: a control character, the
// quote, the backslash, or the lead byte of a character that may be one (U+061C, U+200B to
// U+2069, U+FEFF).
bool mayEscape(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\' || c == '\xD8' ||
         c == '\xE2' || c == '\xEF';
}

// The letter after the backslash that JSON writes a character as, or 0 for a \u escape.
char letterOf(char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

}  // namespace

bool JsonLinesPrinter::begin() {
  if (begun_) return true;
  begun_ = true;
  putPlain(input_.binary ? "{\"input\":\"binary\",\"layout\":null"
                         : "{\"input\":\"dump\",\"layout\":\"");
  if (!input_.binary) {
    putEscaped(input_.layout.empty() ? "loose" : input_.layout);
    out_.put('"');
  }
  char* at = out_.cursor();
  char* const start = at;
  at = std::copy_n(",\"first_offset\":", 16, at);
  at = putDecimal(at, input_.firstOffset);
  at = std::copy_n(",\"shapes\":[", 11, at);
  out_.advance(static_cast<std::size_t>(at - start));  // within the slack
  for (std::size_t k = 0; k < input_.shapes.size(); ++k) {
    putPlain(k == 0 ? "\"" : ",\"");
    putEscaped(input_.shapes[k]);
    out_.put('"');
  }
  at = out_.cursor();
  char* const tail = at;
  at = std::copy_n("],\"min\":", 8, at);
  at = putDecimal(at, input_.minCount);
  out_.advance(static_cast<std::size_t>(at - tail));
  if (input_.chosen) {
    if (input_.format.empty()) {
      putPlain(",\"format\":null");
    } else {
      putPlain(",\"format\":\"");
      putEscaped(input_.format);
      out_.put('"');
    }
  }
  putPlain("}\n");
  return out_.settle();
}

bool JsonLinesPrinter::head(const StringHead& string) {
  if (!begin()) return false;
  char* at = out_.cursor();
  char* start = at;
  at = std::copy_n("{\"offset\":", 10, at);
  at = putDecimal(at, string.offset);
  at = std::copy_n(",\"shape\":\"", 10, at);
  at = std::copy(string.shape->name.begin(), string.shape->name.end(), at);
  at = std::copy_n("\",\"count\":", 10, at);
  at = putDecimal(at, string.count);
  if (string.scored) {
    out_.advance(static_cast<std::size_t>(at - start));  // about 90 characters: within the slack
    if (!out_.settle()) return false;
    at = out_.cursor();
    start = at;
    at = std::copy_n(",\"score\":", 9, at);
    at = putDecimal(at, string.score.score);
    at = std::copy_n(",\"reasons\":[", 12, at);
    at = putReasons(at, string.score.reasons, '"');
    *at++ = ']';
  }
  at = std::copy_n(",\"text\":\"", 9, at);
  // The reasons take 160 characters at the most: within the slack.
  out_.advance(static_cast<std::size_t>(at - start));
  return out_.settle();
}

bool JsonLinesPrinter::text(std::string_view piece) { return putEscaped(piece); }

bool JsonLinesPrinter::end() {
  out_.put("\"}\n");
  return out_.settle();
}

bool JsonLinesPrinter::finish() {
  begin();
  return out_.finish();
}

bool JsonLinesPrinter::putPlain(std::string_view plain) {
  while (!plain.empty()) {
    const std::size_t part = std::min(plain.size(), out_.room());
    std::copy_n(plain.data(), part, out_.cursor());
    out_.advance(part);
    plain.remove_prefix(part);
    if (!out_.settle()) return false;
  }
  return true;
}

bool JsonLinesPrinter::putEscaped(std::string_view text) {
  while (!text.empty()) {
    const std::size_t plain = static_cast<std::size_t>(
        std::find_if(text.begin(), text.end(), [](char c) { return mayEscape(c); }) - text.begin());
    if (plain > 0) {
      if (!putPlain(text.substr(0, plain))) return false;
      text.remove_prefix(plain);
      continue;
    }
    char* at = out_.cursor();
    const auto byte = static_cast<unsigned char>(text.front());
    if (const char letter = letterOf(text.front()); letter != 0) {
      at[0] = '\\';
      at[1] = letter;
      out_.advance(2);  // within the slack
      text.remove_prefix(1);
    } else if (byte < 0x20) {
      at = std::copy_n("\\u", 2, at);
      putHex(at, byte, 4);
      out_.advance(6);
      text.remove_prefix(1);
    } else {
      // A lead byte: the pieces hold whole characters. U+2028 and U+2029 end a line in
      // JavaScript.
      const auto [code, length] = leadCharacter(text);
      if (length > 1 && (isHiddenOrTurning(code) || code == 0x2028 || code == 0x2029)) {
        at = std::copy_n("\\u", 2, at);
        putHex(at, code, 4);
        out_.advance(6);
      } else {
        std::copy_n(text.data(), length, at);
        out_.advance(length);
      }
      text.remove_prefix(length);
    }
    if (!out_.settle()) return false;
  }
  return true;
}

}  // namespace hexnote
