#include "core/listing/string_report.h"

#include <algorithm>
#include <memory>

#include "core/dump/char_classes.h"
#include "core/finder/string_score.h"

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
    if (!ahead_) {
      // Past the end of the dump (only the byte after a string may be).
      if (window_.ended()) return BytesAhead::kMissing;
      ahead_ = window_.readAhead();
    }
    return ahead_->value(i);
  }

 private:
  const DumpWindow& window_;
  std::unique_ptr<BytesAhead> ahead_;
};

// Whether a count that starts at `offset` and ends at `last` reads as running text: its last byte a
// printable character, after a printable one or after a NUL (where a C string starts), as where
// a letter of longer text is read as a count. Such strings are no evidence for their neighbours.
// A CBOR text's type byte is a letter whatever comes before it: its strings are told by the chain
// they belong to (see besideOf).
bool countAmongText(const DumpWindow& window, const StringShape& shape, std::uint64_t offset,
                    std::uint64_t last) {
  if (shape.count->tag == CountCoding::Tag::Cbor) return false;
  if (offset <= window.first() || last >= window.end()) return false;
  const auto printable = [](int byte) { return byte >= 0x20 && byte <= 0x7E; };
  const int before = window.value(offset - 1);
  return (before == 0 || printable(before)) && printable(window.value(last));
}

// The bytes of a short CBOR item whose head is `type`: a text of up to 23 bytes, a number, a
// simple value or a float, or an array's or a map's head; 0x10000 for any other (longer texts
// are found strings themselves).
std::uint64_t cborItemBytes(int type) {
  if (type >= 0x60 && type <= 0x77) return 1 + static_cast<std::uint64_t>(type - 0x60);
  const int minor = type & 0x1F;
  switch (type >> 5) {
    case 0:  // an unsigned number
    case 1:  // a negative one
      return minor < 24    ? 1
             : minor == 24 ? 2
             : minor == 25 ? 3
             : minor == 26 ? 5
             : minor == 27 ? 9
                           : 0x10000;
    case 4:  // an array's head
    case 5:  // a map's
      return minor < 24 ? 1 : minor == 24 ? 2 : minor == 25 ? 3 : 0x10000;
    case 7:  // a simple value or a float
      return minor < 24 ? 1 : minor == 25 ? 3 : minor == 26 ? 5 : minor == 27 ? 9 : 0x10000;
    default:
      return 0x10000;
  }
}

// Whether a string of `shape` could start at byte `at`: a count of at least 1 there, and as many
// characters of the shape after it (256 at the most are looked at). Strings the walk did not report
// (those shorter than the shortest listed) are neighbours too.
bool startsAString(const DumpWindow& window, const StringShape& shape, std::uint64_t at) {
  StringBytes bytes(window);
  std::uint64_t count = 0;
  std::uint64_t taken = 0;
  if (!readCount(
          *shape.count, at, [&bytes](std::uint64_t x) { return bytes.at(x); }, count, taken)) {
    return false;
  }
  std::uint64_t i = at + taken;
  const auto next = [&bytes, &i]() { return bytes.at(i++); };
  if (countAmongText(window, shape, at, i - 1)) return false;
  const CharCoding& chars = *shape.chars;
  if (shape.countsBytes && chars.unit > 1) count /= chars.unit;
  if (shape.nul && count > 0) --count;
  if (count == 0) return false;
  for (std::uint64_t k = 0; k < std::min<std::uint64_t>(count, 256); ++k) {
    int unit = next();
    if (chars.unit == 2) {
      const int second = next();
      if (unit < 0 || second < 0) return false;
      unit = chars.bigEndian ? unit << 8 | second : unit | second << 8;
      if (chars.kind == CharCoding::Kind::LowBytes) unit &= 0xFF;
    }
    const bool text = (unit >= 0x20 && unit <= 0x7E) ||
                      (chars.kind == CharCoding::Kind::Utf8 && unit >= 0x80) ||
                      (!shape.paired && (unit == '\t' || unit == '\n' || unit == '\r'));
    if (!text) return false;
  }
  return true;
}

}  // namespace

bool StringReport::take(const DumpWindow& window, std::uint64_t, std::uint64_t,
                        const std::vector<FoundString>& found) {
  for (std::size_t k = 0; k < found.size(); ++k) {
    const FoundString& string = found[k];
    // Every string found is a neighbour, whether reported or not.
    const Beside beside = scoring_ ? besideOf(window, found, k) : Beside{};
    if (!longEnough(window, string) || readBefore(string)) continue;
    StringHead head;
    head.offset = string.offset + firstOffset_;
    head.shape = string.shape;
    head.count = string.count;
    if (scoring_) {
      head.scored = true;
      if (!scoreOf(window, string, beside, head.score)) return false;
      if (head.score.score < minScore_) continue;
    }
    if (!sink_.head(head) || !giveCharacters(window, string) || !sink_.end()) return false;
    ++reported_;
  }
  return true;
}

StringReport::Beside StringReport::besideOf(const DumpWindow& window,
                                            const std::vector<FoundString>& found, std::size_t k) {
  // Strings kept back to back, or a tag or two apart: what a format's strings are, and what
  // strings read by chance seldom are.
  constexpr std::uint64_t kGap = 3;
  const FoundString& string = found[k];
  const std::uint64_t end = string.offset + string.shape->bytesOf(string.count);
  const auto near = [](std::uint64_t from, std::uint64_t to) {
    return to >= from && to - from <= kGap;
  };
  Beside beside;
  if (string.shape->count->tag == CountCoding::Tag::Cbor) {
    // In running text every letter from 'a' to 'w' reads as a CBOR text's type byte, and what
    // follows as its text, one after another. CBOR's own texts follow a byte that is no text (a
    // map's or an array's head, a number), or one another from there.
    const int before = string.offset > window.first() ? window.value(string.offset - 1) : 0xFF;
    const bool text = before == 0 || (before >= 0x20 && before <= 0x7E) || before == '\t' ||
                      before == '\n' || before == '\r';
    bool chained = !text;
    if (!chained && cborChained_ && cborChainEnd_ >= window.first()) {
      // On from the last text of the chain, past the items too short to be found (an empty text
      // is the byte 0x60, a small number one byte), to this one.
      std::uint64_t at = cborChainEnd_;
      for (int item = 0; item < 64 && at < string.offset && at < window.end(); ++item) {
        at += cborItemBytes(window.value(at));
      }
      chained = at == string.offset;
    }
    if (chained) {
      cborChainEnd_ = end;
      cborChained_ = true;
    }
    if (!chained) {
      beside.amongText = true;
      return beside;
    }
  } else {
    beside.amongText = countAmongText(window, *string.shape, string.offset, string.first - 1);
  }
  beside.after = anyEnd_ && (near(furthestEnd_, string.offset) || near(lastEnd_, string.offset));
  for (std::size_t j = k + 1; j < found.size() && found[j].offset <= end + kGap; ++j) {
    beside.before = beside.before ||
                    (found[j].offset >= end &&
                     !countAmongText(window, *found[j].shape, found[j].offset, found[j].first - 1));
  }
  if (!beside.amongText) {
    furthestEnd_ = anyEnd_ ? std::max(furthestEnd_, end) : end;
    lastEnd_ = end;
    anyEnd_ = true;
  }
  return beside;
}

bool StringReport::scoreOf(const DumpWindow& window, const FoundString& string, Beside beside,
                           StringScore& score) {
  StringBytes bytes(window);
  const CharCoding& chars = *string.shape->chars;
  TextEvidence evidence;
  std::uint64_t characters = 0;
  const std::uint64_t stop = string.first + string.length;
  for (std::uint64_t i = string.first; i < stop && !evidence.full();) {
    const int first = bytes.at(i);
    if (first == BytesAhead::kMissing) return false;
    std::uint32_t code = static_cast<std::uint32_t>(first);
    if (chars.kind == CharCoding::Kind::Utf16 || chars.kind == CharCoding::Kind::LowBytes) {
      if (chars.kind == CharCoding::Kind::Utf16 && i + 1 < stop) {
        const int second = bytes.at(i + 1);
        if (second == BytesAhead::kMissing) return false;
        code = chars.bigEndian ? code << 8 | static_cast<std::uint32_t>(second)
                               : code | static_cast<std::uint32_t>(second) << 8;
      }
      i += 2;
    } else if (chars.kind == CharCoding::Kind::Utf8 && code >= 0x80) {
      // The walk has checked the UTF-8: the lead says how many continuation bytes follow.
      const int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : 1;
      code &= 0x3Fu >> more;
      for (int m = 1; m <= more && i + static_cast<std::uint64_t>(m) < stop; ++m) {
        const int next = bytes.at(i + static_cast<std::uint64_t>(m));
        if (next == BytesAhead::kMissing) return false;
        code = code << 6 | (static_cast<std::uint32_t>(next) & 0x3Fu);
      }
      i += static_cast<std::uint64_t>(more) + 1;
    } else {
      ++i;
    }
    evidence.add(code);
    ++characters;
  }
  // A string of the same shape right after it, or a tag or two after it, though too short to be
  // listed.
  constexpr std::uint64_t kGap = 3;
  for (std::uint64_t k = 0; k <= kGap && !beside.before && !beside.amongText; ++k) {
    beside.before = startsAString(window, *string.shape,
                                  string.offset + string.shape->bytesOf(string.count) + k);
  }
  // Whether the three characters right after the string are printable: the text goes on (a tag
  // letter after a string is common; a tag, a count and a letter after it, seldom).
  TextEvidence::Around around{beside.after, beside.before, true};
  constexpr std::uint64_t kRunOn = 3;
  around.countInText = beside.amongText;
  const std::uint64_t after = string.offset + string.shape->bytesOf(string.count);
  const std::uint64_t width = chars.kind == CharCoding::Kind::Utf16 ? 2 : 1;
  StringBytes following(window);
  for (std::uint64_t k = 0; k < kRunOn && around.runsOn; ++k) {
    int next = following.at(after + k * width);
    if (next != BytesAhead::kMissing && width == 2) {
      const int second = following.at(after + k * width + 1);
      next = second == BytesAhead::kMissing ? second
             : chars.bigEndian              ? next << 8 | second
                                            : next | second << 8;
    }
    around.runsOn = next >= 0x20 && next <= 0x7E;
  }
  // Past the characters looked at, a string is long whatever else it holds.
  score = evidence.score(evidence.full() ? TextEvidence::kLooked + 1 : characters, around);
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
