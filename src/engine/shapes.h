// The shapes of strings a request may search, as the front ends name them ("narrow", "wide",
// "u16be:utf8", ...; see --help): a Shape is one of them, told by its place among all of them.
#ifndef HEXNOTE_ENGINE_SHAPES_H_
#define HEXNOTE_ENGINE_SHAPES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexnote {

class Shape {
 public:
  Shape() = default;  // the first of all, narrow

  // The shape at `index` among allShapes(). REQUIRES: index < allShapes().size()
  static Shape at(std::size_t index) { return Shape(index); }
  // The shape a name stands for, or none.
  static std::optional<Shape> named(std::string_view name);

  std::size_t index() const { return index_; }
  const std::string& name() const;
  // Bytes a string of this shape takes whose count is `count`, from its count's first byte to its
  // last character's last byte, or to the NUL after them that a ":nul" count counts.
  std::uint64_t bytesOf(std::uint64_t count) const;

  bool operator==(Shape other) const { return index_ == other.index_; }
  bool operator!=(Shape other) const { return index_ != other.index_; }

 private:
  explicit Shape(std::size_t index) : index_(index) {}
  std::size_t index_ = 0;
};

// Every shape, in the order --help lists them.
std::vector<Shape> allShapes();
// The two searched when none are asked for, narrow and wide: the ones the listing annotates.
std::vector<Shape> defaultShapes();
// The names of the formats' presets ("java", "pyc", "msgpack", ...), in the order --help lists
// them: each stands, in a list of shapes, for the shapes its format keeps strings in.
std::vector<std::string> presetNames();
// The shapes of a comma-separated list of names, "all" standing for every shape and a preset for
// its shapes, in the order given, each once; or none, with `bad` set to the first name that is
// neither a shape's nor a preset's.
std::optional<std::vector<Shape>> shapesNamed(std::string_view list, std::string* bad);

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_SHAPES_H_
