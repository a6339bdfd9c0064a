#include "core/listing/string_report.h"

#include <algorithm>
#include <memory>

#include "core/dump/char_classes.h"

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

// Puts everything of the line before the characters. REQUIRES: out has had settle() called.
void putHead(const FoundString& found, std::uint64_t offset, BlockBuffer& out) {
  char* at = out.cursor();
  char* const start = at;
  *at++ = '0';
  *at++ = 'x';
  at = putHex(at, offset, 8);
  *at++ = '\t';
  at = std::copy(found.shape->name.begin(), found.shape->name.end(), at);
  *at++ = '\t';
  at = putDecimal(at, found.count);
  *at++ = '\t';
  out.advance(static_cast<std::size_t>(at - start));  // about 60 characters: within the slack
}

// The bytes of a string's characters, from the window or read ahead of it, in order.
class StringBytes {
 public:
  explicit StringBytes(const DumpWindow& window) : window_(window) {}
  // The byte at i; kMissing when the read failed (the walk read it before, and the source
  // reports the failure). REQUIRES: i only grows
  int at(std::uint64_t i) {
    if (i < window_.end()) return window_.value(i);
    if (!ahead_) ahead_ = window_.readAhead();
    return ahead_->value(i);
  }

 private:
  const DumpWindow& window_;
  std::unique_ptr<BytesAhead> ahead_;
};

}  // namespace

bool StringReport::take(const DumpWindow& window, std::uint64_t, std::uint64_t,
                        const std::vector<FoundString>& found) {
  for (const FoundString& string : found) {
    if (!longEnough(window, string)) continue;
    if (!out_.settle()) return false;
    putHead(string, string.offset + firstOffset_, out_);
    if (!putCharacters(window, string)) return false;
    out_.put('\n');
    ++reported_;
  }
  return out_.settle();
}

bool StringReport::mayTake(const FoundString& string) const {
  switch (string.shape->chars->kind) {
    case CharCoding::Kind::Ascii:
    case CharCoding::Kind::LowBytes:
      return string.count >= minCount_;
    case CharCoding::Kind::Utf16:
      return string.length / 2 >= minCount_;
    case CharCoding::Kind::Utf8:
      break;
  }
  // A character of UTF-8 is one to four bytes.
  return string.length >= minCount_;
}

bool StringReport::longEnough(const DumpWindow& window, const FoundString& string) const {
  if (!mayTake(string)) return false;
  if (string.shape->chars->kind != CharCoding::Kind::Utf8) return true;
  // Count the characters of UTF-8 only where that decides.
  if (string.length / 4 >= minCount_) return true;
  StringBytes bytes(window);
  std::uint64_t characters = 0;
  for (std::uint64_t i = string.first; i < string.first + string.length; ++i) {
    const int byte = bytes.at(i);
    if (byte == BytesAhead::kMissing) return false;
    characters += !isContinuation(static_cast<std::uint8_t>(byte));
  }
  return characters >= minCount_;
}

bool StringReport::putCharacters(const DumpWindow& window, const FoundString& string) {
  // A string's characters all follow its count, which the window holds; those it does not hold
  // yet are read ahead of it.
  StringBytes bytes(window);
  const CharCoding& chars = *string.shape->chars;
  const std::uint64_t unit = chars.unit;
  // LowBytes takes a character for each unit counted, though the last unit may lack its high byte.
  const std::uint64_t units =
      chars.kind == CharCoding::Kind::LowBytes ? string.count : string.length / unit;
  for (std::uint64_t k = 0; k < units; ++k) {
    if (k % 64 == 0 && !out_.settle()) return false;
    const std::uint64_t i = string.first + unit * k;
    const int first = bytes.at(i);
    if (first == BytesAhead::kMissing) return false;
    if (chars.kind != CharCoding::Kind::Utf16) {
      out_.put(static_cast<char>(first));
      continue;
    }
    const int second = bytes.at(i + 1);
    if (second == BytesAhead::kMissing) return false;
    const auto value =
        static_cast<std::uint16_t>(chars.bigEndian ? first << 8 | second : first | second << 8);
    out_.advance(putUnitAsUtf8(value, out_.cursor()));
  }
  return true;
}

}  // namespace hexnote
