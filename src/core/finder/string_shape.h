// The shapes in which formats store a string behind its length: how the count is stored (its width
// and byte order, or a varint), what the characters are (8-bit, UTF-8, or 16-bit units and their
// order), and whether the count counts characters or bytes. The finders, the listing and the
// report take what they need from a shape; none of them names one.
//
// A shape is named "COUNT:CHARS", with ":bytes" when its count counts bytes (a COM BSTR is
// "u32le:utf16le:bytes") and ":nul" when it counts a NUL after 8-bit characters too (BSON's
// "u32le:utf8:nul"). MessagePack's fixstr and CBOR's text strings keep their counts in the type
// byte: "fixstr:utf8", "cbor:utf8". Two shapes have names of their own and are searched together by
// one walk with rules of its own (see StringFinder): "narrow", a 2-byte little-endian count of
// 8-bit characters, and "wide", a 4-byte little-endian count of UTF-16LE units whose characters are
// their low bytes.
#ifndef HEXNOTE_CORE_FINDER_STRING_SHAPE_H_
#define HEXNOTE_CORE_FINDER_STRING_SHAPE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexnote {

// How a string's count is stored.
struct CountCoding {
  // A count that shares its first byte with the type of the item it belongs to.
  enum class Tag : std::uint8_t {
    None,
    FixStr,  // MessagePack's fixstr: 0xA0 to 0xBF, the count in the low 5 bits
    Cbor,    // CBOR's text string: 0x60 to 0x77 the count itself, 0x78, 0x79 and 0x7A a count of
             // 1, 2 and 4 big-endian bytes after it, in its shortest form
  };
  std::string_view name;  // "u8", "u16le", "u16be", "u32le", "u32be", "uleb128", "fixstr", "cbor"
  std::uint8_t width;     // bytes; for a varint or a tag, the most it may take
  bool bigEndian;
  bool varint;  // 7 bits a byte, the low ones first, the high bit saying that more follow
  Tag tag = Tag::None;
};

// Reads a count coded as `coding` at p, from bytes that byteAt(x) gives (negative where there is
// none): its value and how many bytes it takes. False where it is no count a string may have: a
// byte missing, a type byte of another item, a varint or a CBOR count not in its shortest form, or
// a varint past 32 bits or five bytes. The finders and the scores read counts so.
template <typename ByteAt>
bool readCount(const CountCoding& coding, std::uint64_t p, ByteAt byteAt, std::uint64_t& count,
               std::uint64_t& taken) {
  count = 0;
  if (coding.tag != CountCoding::Tag::None) {
    const int head = byteAt(p);
    if (head < 0) return false;
    if (coding.tag == CountCoding::Tag::FixStr) {
      count = static_cast<std::uint64_t>(head & 0x1F);
      taken = 1;
      return head >= 0xA0 && head <= 0xBF;
    }
    if (head < 0x60 || head > 0x7A) return false;
    if (head <= 0x77) {
      count = static_cast<std::uint64_t>(head - 0x60);
      taken = 1;
      return true;
    }
    const std::uint64_t bytes = std::uint64_t{1} << (head - 0x78);  // 1, 2 or 4
    for (std::uint64_t k = 1; k <= bytes; ++k) {
      const int byte = byteAt(p + k);
      if (byte < 0) return false;
      count = count << 8 | static_cast<std::uint64_t>(byte);
    }
    taken = 1 + bytes;
    return count >= (bytes == 1 ? 24 : bytes == 2 ? 0x100 : 0x10000);
  }
  if (!coding.varint) {
    const std::uint64_t width = coding.width;
    for (std::uint64_t k = 0; k < width; ++k) {
      const int byte = byteAt(p + k);
      if (byte < 0) return false;
      const auto value = static_cast<std::uint64_t>(byte);
      count |= coding.bigEndian ? value << (8 * (width - 1 - k)) : value << (8 * k);
    }
    taken = width;
    return true;
  }
  for (std::uint64_t k = 0; k < 5; ++k) {
    const int byte = byteAt(p + k);
    if (byte < 0) return false;
    count |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * k);
    if (byte < 0x80) {
      taken = k + 1;
      // The shortest form has no high byte of 0, and a count fits in 32 bits.
      return (k == 0 || byte != 0) && count <= 0xFFFFFFFFu;
    }
  }
  return false;  // more than five bytes
}

// What a string's characters are.
struct CharCoding {
  enum class Kind : std::uint8_t {
    Ascii,     // one byte each, 0x20 to 0x7E
    LowBytes,  // 16-bit little-endian units, each character its unit's low byte, 0x20 to 0x7E;
               // the high bytes are not examined
    Utf8,      // well-formed UTF-8 in its shortest form, no control characters
    Utf16,     // 16-bit units in `bigEndian` order, each one printable character
  };
  std::string_view name;  // "ascii", "utf8", "utf16le", "utf16be"; empty for LowBytes
  Kind kind;
  std::uint8_t unit;  // bytes per unit of the count
  bool bigEndian;
};

struct StringShape {
  std::size_t id;    // its place among every shape (see everyShape)
  std::string name;  // as --shape takes it and the report shows it
  const CountCoding* count;
  const CharCoding* chars;
  bool countsBytes;  // the count counts bytes, not characters
  bool paired;       // narrow or wide: searched by the paired walk, and marked in the listing
  bool nul = false;  // the count counts a NUL after the characters too (BSON's strings)

  // Bytes the count takes (for a varint, the most it may).
  std::size_t countWidth() const { return count->width; }
  // Bytes between one character's unit and the next.
  std::size_t unitWidth() const { return chars->unit; }
  // Bytes a string of this shape takes whose count is `stored`, from the count's first byte to its
  // last character's last byte (a varint in its shortest form). A wide string's last unit may
  // lack its high byte at the end of the data: that byte is counted all the same.
  std::uint64_t bytesOf(std::uint64_t stored) const;
};

// The two shapes the listing marks and annotates, searched together by the paired walk.
const StringShape& narrowShape();
const StringShape& wideShape();

// The paired shapes, narrow and wide: the ones the listing marks, and the ones searched when none
// are asked for.
std::vector<const StringShape*> pairedShapes();

// Every shape: narrow, wide, and each COUNT:CHARS (with ":bytes" for 16-bit characters, ":nul" for
// 8-bit ones), then fixstr and cbor of 8-bit characters.
std::vector<const StringShape*> everyShape();

// The shape at `id` among every shape. REQUIRES: id < everyShape().size()
const StringShape& shapeAt(std::size_t id);

// The shape a name stands for, or none.
const StringShape* shapeNamed(std::string_view name);

// The shapes of a comma-separated list of names, "all" standing for every shape and a preset's
// name (see shape_presets.h) for its shapes, in the order given, each once; or none, with `bad`
// set to the first name that is neither.
std::optional<std::vector<const StringShape*>> parseShapes(std::string_view list, std::string* bad);

// What a byte of the listing belongs to: no string, or a string of the listing's shapes.
enum class ByteMark : std::uint8_t { Plain = 0 };

// The shape a mark stands for; null for Plain.
const StringShape* shapeOfMark(ByteMark mark);

// The mark of a paired shape. REQUIRES: shape.paired
ByteMark markOfShape(const StringShape& shape);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_FINDER_STRING_SHAPE_H_
