// The shapes that each well-known format keeps its strings in, by the format's name ("java",
// "pyc", "msgpack", ...), so that a user who knows the format need not know its counts.
#ifndef HEXNOTE_CORE_FINDER_SHAPE_PRESETS_H_
#define HEXNOTE_CORE_FINDER_SHAPE_PRESETS_H_

#include <bitset>
#include <string_view>
#include <vector>

namespace hexnote {

struct ShapePreset {
  std::string_view name;     // what a list of shapes names it by
  std::string_view shapes;   // its shapes' names, apart by commas, in the order they are asked
  std::string_view formats;  // what keeps its strings so, for --help and the manual
  // The bytes the format puts right before a string's count (a tag, the end of a key), by the
  // count's coding: "u8 7a 5a; u32le 61" ("*" for any byte: the count is its own tag). A string
  // behind one of them is evidence that the data is in this format; --shape=auto chooses among
  // the presets that have them.
  std::string_view leads = {};
};

// Every preset, in the order --help lists them.
const std::vector<ShapePreset>& shapePresets();

// The preset a name stands for, or null.
const ShapePreset* presetNamed(std::string_view name);

// The bytes a preset's leads give for a count coded `coding` ("u8"): every byte for "*", none
// where they name none.
std::bitset<256> leadsOf(const ShapePreset& preset, std::string_view coding);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_FINDER_SHAPE_PRESETS_H_
