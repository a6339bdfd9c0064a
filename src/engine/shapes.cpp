/*
 * Converts between the finder's StringShape objects and the Shape values callers hold, which carry
 * just an index. A shape's id becomes that index, and name and bytesOf pass it to shapeAt to get
 * the full object back.
 */
#include "engine/shapes.h"

#include "core/finder/shape_presets.h"
#include "core/finder/string_shape.h"

namespace hexnote {
namespace {

// Keeps the order and any repeats of its input; the pointers are followed unchecked, so none may
// be null.
std::vector<Shape> asShapes(const std::vector<const StringShape*>& shapes) {
  std::vector<Shape> all;
  all.reserve(shapes.size());
  for (const StringShape* shape : shapes) all.push_back(Shape::at(shape->id));
  return all;
}

}  // namespace

std::optional<Shape> Shape::named(std::string_view name) {
  const StringShape* shape = shapeNamed(name);
  if (shape == nullptr) return std::nullopt;
  return Shape(shape->id);
}

const std::string& Shape::name() const { return shapeAt(index_).name; }

std::uint64_t Shape::bytesOf(std::uint64_t count) const { return shapeAt(index_).bytesOf(count); }

std::vector<Shape> allShapes() { return asShapes(everyShape()); }

std::vector<Shape> defaultShapes() { return asShapes(pairedShapes()); }

std::vector<std::string> presetNames() {
  std::vector<std::string> names;
  for (const ShapePreset& preset : shapePresets()) names.emplace_back(preset.name);
  return names;
}

// An unknown name leaves parseShapes without a value, which is passed on as none rather than as an
// empty list.
std::optional<std::vector<Shape>> shapesNamed(std::string_view list, std::string* bad) {
  const std::optional<std::vector<const StringShape*>> shapes = parseShapes(list, bad);
  if (!shapes) return std::nullopt;
  return asShapes(*shapes);
}

}  // namespace hexnote
