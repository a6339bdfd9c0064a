// The shapes that each well-known format keeps its strings in, by the format's name ("java",
// "pyc", "msgpack", ...), so that a user who knows the format need not know its counts.
#ifndef HEXNOTE_CORE_FINDER_SHAPE_PRESETS_H_
#define HEXNOTE_CORE_FINDER_SHAPE_PRESETS_H_

#include <string_view>
#include <vector>

namespace hexnote {

struct ShapePreset {
  std::string_view name;     // what a list of shapes names it by
  std::string_view shapes;   // its shapes' names, apart by commas, in the order they are asked
  std::string_view formats;  // what keeps its strings so, for --help and the manual
};

// Every preset, in the order --help lists them.
const std::vector<ShapePreset>& shapePresets();

// The preset a name stands for, or null.
const ShapePreset* presetNamed(std::string_view name);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_FINDER_SHAPE_PRESETS_H_
