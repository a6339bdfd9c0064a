#include "core/listing/string_report.h"

#include <algorithm>
#include <memory>

#include "core/dump/char_classes.h"

namespace hexnote {
namespace {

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
    if (!longEnough(window, string) || readBefore(string)) continue;
    if (!sink_.head({string.offset + firstOffset_, string.shape, string.count}) ||
        !giveCharacters(window, string) || !sink_.end()) {
      return false;
    }
    ++reported_;
  }
  return true;
}

bool StringReport::readBefore(const FoundString& string) {
  const std::uint64_t end = string.first + string.length;
  if (string.offset != lastOffset_ || endsThere_.empty()) {
    lastOffset_ = string.offset;
    endsThere_.clear();
  } else if (std::find(endsThere_.begin(), endsThere_.end(), end) != endsThere_.end()) {
    return true;
  }
  endsThere_.push_back(end);
  return false;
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

bool StringReport::giveCharacters(const DumpWindow& window, const FoundString& string) {
  // A string's characters all follow its count, which the window holds; those it does not hold
  // yet are read ahead of it. They go to the sink a piece at a time.
  StringBytes bytes(window);
  const CharCoding& chars = *string.shape->chars;
  const std::uint64_t unit = chars.unit;
  // LowBytes takes a character for each unit counted, though the last unit may lack its high byte.
  const std::uint64_t units =
      chars.kind == CharCoding::Kind::LowBytes ? string.count : string.length / unit;
  char piece[4096];
  std::size_t filled = 0;
  for (std::uint64_t k = 0; k < units; ++k) {
    const std::uint64_t i = string.first + unit * k;
    const int first = bytes.at(i);
    if (first == BytesAhead::kMissing) return false;
    // Room for the longest character; a piece ends between characters of UTF-8 (a character is
    // at most four bytes, so a piece never holds more than three past the mark).
    if (filled + 4 > sizeof piece && (chars.kind != CharCoding::Kind::Utf8 ||
                                      !isContinuation(static_cast<std::uint8_t>(first)))) {
      if (!sink_.text(std::string_view(piece, filled))) return false;
      filled = 0;
    }
    if (chars.kind != CharCoding::Kind::Utf16) {
      piece[filled++] = static_cast<char>(first);
      continue;
    }
    const int second = bytes.at(i + 1);
    if (second == BytesAhead::kMissing) return false;
    const auto value =
        static_cast<std::uint16_t>(chars.bigEndian ? first << 8 | second : first | second << 8);
    filled += putUnitAsUtf8(value, piece + filled);
  }
  return filled == 0 || sink_.text(std::string_view(piece, filled));
}

}  // namespace hexnote
