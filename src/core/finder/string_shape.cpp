#include "core/finder/string_shape.h"

#include <algorithm>
#include <deque>

#include "core/finder/shape_presets.h"

namespace hexnote {
namespace {

constexpr CountCoding kCounts[] = {
    {"u8", 1, false, false},    {"u16le", 2, false, false}, {"u16be", 2, true, false},
    {"u32le", 4, false, false}, {"u32be", 4, true, false},  {"uleb128", 5, false, true},
};

constexpr CountCoding kTagged[] = {
    {"fixstr", 1, false, false, CountCoding::Tag::FixStr},
    {"cbor", 5, true, false, CountCoding::Tag::Cbor},
};

constexpr CharCoding kChars[] = {
    {"ascii", CharCoding::Kind::Ascii, 1, false},
    {"utf8", CharCoding::Kind::Utf8, 1, false},
    {"utf16le", CharCoding::Kind::Utf16, 2, false},
    {"utf16be", CharCoding::Kind::Utf16, 2, true},
};

constexpr CharCoding kLowBytes = {"", CharCoding::Kind::LowBytes, 2, false};

const CountCoding& countNamed(std::string_view name) {
  return *std::find_if(std::begin(kCounts), std::end(kCounts),
                       [name](const CountCoding& count) { return count.name == name; });
}

// Every shape, made once; the paired ones first, in the order of their marks.
struct Shapes {
  std::deque<StringShape> all;  // a deque: what is handed out stays where it is
  Shapes() {
    all.push_back({0, "narrow", &countNamed("u16le"), &kChars[0], false, true});
    all.push_back({1, "wide", &countNamed("u32le"), &kLowBytes, false, true});
    for (const CountCoding& count : kCounts) {
      for (const CharCoding& chars : kChars) {
        const std::string name = std::string(count.name) + ":" + std::string(chars.name);
        all.push_back(
            {all.size(), name, &count, &chars, chars.kind == CharCoding::Kind::Utf8, false});
        // For 8-bit characters a count of bytes is a count of characters; UTF-8 counts bytes.
        if (chars.unit > 1)
          all.push_back({all.size(), name + ":bytes", &count, &chars, true, false});
      }
    }
    // The shapes added since: after those, so that every shape's id stays what it was.
    for (const CountCoding& count : kCounts) {
      for (const CharCoding& chars : kChars) {
        if (chars.unit > 1) continue;
        const std::string name = std::string(count.name) + ":" + std::string(chars.name);
        all.push_back({all.size(), name + ":nul", &count, &chars, true, false, true});
      }
    }
    for (const CountCoding& count : kTagged) {
      for (const CharCoding& chars : kChars) {
        if (chars.unit > 1) continue;
        const std::string name = std::string(count.name) + ":" + std::string(chars.name);
        all.push_back({all.size(), name, &count, &chars, true, false});
      }
    }
  }
};

const Shapes& shapes() {
  static const Shapes made;
  return made;
}

}  // namespace

std::uint64_t StringShape::bytesOf(std::uint64_t stored) const {
  std::uint64_t width = count->width;
  if (count->tag == CountCoding::Tag::FixStr) return 1 + stored;
  if (count->tag == CountCoding::Tag::Cbor) {
    width = stored < 24 ? 1 : stored < 0x100 ? 2 : stored < 0x10000 ? 3 : 5;
  } else if (count->varint) {
    width = 1;
    for (std::uint64_t rest = stored >> 7; rest != 0; rest >>= 7) ++width;
  }
  return width + (countsBytes ? stored : stored * chars->unit);
}

const StringShape& narrowShape() { return shapes().all[0]; }
const StringShape& wideShape() { return shapes().all[1]; }

std::vector<const StringShape*> pairedShapes() { return {&narrowShape(), &wideShape()}; }

std::vector<const StringShape*> everyShape() {
  std::vector<const StringShape*> every;
  for (const StringShape& shape : shapes().all) every.push_back(&shape);
  return every;
}

const StringShape& shapeAt(std::size_t id) { return shapes().all[id]; }

const StringShape* shapeNamed(std::string_view name) {
  for (const StringShape& shape : shapes().all) {
    if (shape.name == name) return &shape;
  }
  return nullptr;
}

std::optional<std::vector<const StringShape*>> parseShapes(std::string_view list,
                                                           std::string* bad) {
  std::vector<const StringShape*> chosen;
  const auto add = [&chosen](const StringShape* shape) {
    if (std::find(chosen.begin(), chosen.end(), shape) == chosen.end()) chosen.push_back(shape);
  };
  for (std::size_t start = 0;;) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, comma - start);
    if (name == "all") {
      for (const StringShape* shape : everyShape()) add(shape);
    } else if (const StringShape* shape = shapeNamed(name)) {
      add(shape);
    } else if (const ShapePreset* preset = presetNamed(name)) {
      // A preset's own list names shapes only, so this reads it to its end.
      const std::optional<std::vector<const StringShape*>> its =
          parseShapes(preset->shapes, nullptr);
      for (const StringShape* each : *its) add(each);
    } else {
      if (bad != nullptr) *bad = std::string(name);
      return std::nullopt;
    }
    if (comma == list.size()) break;
    start = comma + 1;
  }
  return chosen;
}

const StringShape* shapeOfMark(ByteMark mark) {
  const auto index = static_cast<std::size_t>(mark);
  // Marks 1 and 2 are entries 0 and 1; Plain and values past 2 give null.
  return index == 0 || index > 2 ? nullptr : &shapes().all[index - 1];
}

ByteMark markOfShape(const StringShape& shape) {
  return static_cast<ByteMark>(&shape == &wideShape() ? 2 : 1);
}

}  // namespace hexnote
