// An independent reading of a report's lines of strings of the shapes other than narrow and wide:
// the count at each line's offset is stored as its shape says and is the count shown, and the
// characters after it are all acceptable and are the text shown (written as the report's
// escapes). For the fuzz targets, which hold every line of a report to the bytes.
#ifndef HEXNOTE_TESTS_SHAPE_CHECK_H_
#define HEXNOTE_TESTS_SHAPE_CHECK_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/dump/char_classes.h"
#include "core/finder/string_shape.h"

namespace hexnote::test {

// Characters as the report writes them: TAB, LF, CR and the backslash as \t, \n, \r and \\, and
// the characters that turn text around or show as nothing as \u and four hexadecimal digits.
inline std::string asReported(const std::string& in) {
  std::string text;
  for (std::size_t at = 0; at < in.size();) {
    const char c = in[at];
    const char* escape = c == '\t'   ? "\\t"
                         : c == '\n' ? "\\n"
                         : c == '\r' ? "\\r"
                         : c == '\\' ? "\\\\"
                                     : nullptr;
    const auto lead = static_cast<unsigned char>(c);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length && at + k < in.size(); ++k) {
      code = code << 6 | (static_cast<unsigned char>(in[at + k]) & 0x3Fu);
    }
    if (escape != nullptr) {
      text += escape;
    } else if (isHiddenOrTurning(code)) {
      char written[8];
      std::snprintf(written, sizeof written, "\\u%04x", static_cast<unsigned>(code));
      text += written;
    } else {
      text.append(in, at, length);
    }
    at += length;
  }
  return text;
}

// Checks one line, given the dump's byte values; an empty string when it holds, else what is wrong.
// `end` is set to the end of the string's characters.
inline std::string checkShapeLine(const std::vector<std::uint8_t>& bytes, std::uint64_t offset,
                                  const StringShape& shape, std::uint64_t count,
                                  const std::string& text, std::uint64_t& end) {
  const CountCoding& coding = *shape.count;
  std::uint64_t value = 0;
  std::uint64_t at = offset;
  if (coding.tag == CountCoding::Tag::FixStr) {
    if (at >= bytes.size() || bytes[at] < 0xA0 || bytes[at] > 0xBF) return "not a fixstr's type";
    value = bytes[at++] & 0x1Fu;
  } else if (coding.tag == CountCoding::Tag::Cbor) {
    if (at >= bytes.size() || bytes[at] < 0x60 || bytes[at] > 0x7A) return "not a CBOR text's type";
    const std::uint8_t head = bytes[at++];
    if (head <= 0x77) {
      value = head - 0x60u;
    } else {
      const std::uint64_t width = std::uint64_t{1} << (head - 0x78);
      for (std::uint64_t k = 0; k < width; ++k, ++at) {
        if (at >= bytes.size()) return "a count past the end";
        value = value << 8 | bytes[at];
      }
      if (value < (width == 1 ? 24u : width == 2 ? 0x100u : 0x10000u)) {
        return "a CBOR count not in its shortest form";
      }
    }
  } else if (coding.varint) {
    for (int k = 0;; ++k) {
      if (k == 5 || at >= bytes.size()) return "a varint past five bytes or the end";
      value |= std::uint64_t{bytes[at] & 0x7Fu} << (7 * k);
      if (bytes[at++] < 0x80) {
        if (k > 0 && bytes[at - 1] == 0) return "a varint not in its shortest form";
        break;
      }
    }
  } else {
    for (std::uint64_t k = 0; k < coding.width; ++k, ++at) {
      if (at >= bytes.size()) return "a count past the end";
      const std::uint64_t byte = bytes[at];
      value |= coding.bigEndian ? byte << (8 * (coding.width - 1 - k)) : byte << (8 * k);
    }
  }
  if (value != count || value == 0) return "the count shown is not the count stored";
  const bool inBytes = shape.countsBytes || shape.chars->unit == 1;
  if (shape.nul && value < 2) return "a count of the NUL alone";
  const std::uint64_t length = shape.nul ? value - 1 : inBytes ? value : 2 * value;
  if (at + length + (shape.nul ? 1 : 0) > bytes.size()) return "characters past the end";
  if (shape.nul && bytes[at + length] != 0) return "no NUL after the characters";
  end = at + length;
  std::string shown;
  for (std::uint64_t k = 0; k < length;) {
    const std::uint8_t* here = bytes.data() + at + k;
    switch (shape.chars->kind) {
      case CharCoding::Kind::Ascii:
      case CharCoding::Kind::LowBytes:
        if (!isTextByte(here[0])) return "a character not text";
        shown += static_cast<char>(here[0]);
        k += 1;
        break;
      case CharCoding::Kind::Utf8: {
        const std::size_t n = utf8CharLength(here, static_cast<std::size_t>(length - k));
        if (n == 0) return "not well-formed UTF-8 without controls";
        shown.append(reinterpret_cast<const char*>(here), n);
        k += n;
        break;
      }
      case CharCoding::Kind::Utf16: {
        if (length - k < 2) return "half a unit";
        const auto unit = static_cast<std::uint16_t>(
            shape.chars->bigEndian ? here[0] << 8 | here[1] : here[0] | here[1] << 8);
        if (!isTextUnit(unit)) return "a unit not text";
        char utf8[4];
        shown.append(utf8, putUnitAsUtf8(unit, utf8));
        k += 2;
        break;
      }
    }
  }
  const std::string written = asReported(shown);
  return written == text ? std::string() : "the text shown is not the characters stored";
}

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_SHAPE_CHECK_H_
