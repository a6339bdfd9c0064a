#include "core/finder/string_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/finder/shape_presets.h"

namespace hexnote {
namespace {

TEST(ShapeNames, ParseAndRefuse) {
  std::string bad;
  EXPECT_EQ(parseShapes("narrow,wide", &bad)->size(), 2u);
  EXPECT_EQ(parseShapes("all", &bad)->size(), everyShape().size());
  EXPECT_EQ(parseShapes("u16be:utf8,u16be:utf8", &bad)->size(), 1u);
  EXPECT_FALSE(parseShapes("u16be:latin1", &bad));
  EXPECT_EQ(bad, "u16be:latin1");
  EXPECT_FALSE(parseShapes("u8:ascii:bytes", &bad));
  EXPECT_FALSE(parseShapes("", &bad));
}

std::vector<std::string> namesOf(const std::vector<const StringShape*>& shapes) {
  std::vector<std::string> names;
  for (const StringShape* shape : shapes) names.push_back(shape->name);
  return names;
}

TEST(ShapeNames, PresetsStandForTheirShapes) {
  std::string bad;
  for (const ShapePreset& preset : shapePresets()) {
    // Each preset names shapes only, and every one of them a shape's name.
    const auto shapes = parseShapes(preset.shapes, &bad);
    ASSERT_TRUE(shapes) << preset.name << ": " << bad;
    EXPECT_EQ(namesOf(*parseShapes(preset.name, &bad)), namesOf(*shapes)) << preset.name;
    EXPECT_EQ(shapeNamed(preset.name), nullptr) << preset.name;
  }
  // In a list, in place, and each shape once.
  EXPECT_EQ(namesOf(*parseShapes("u32le:utf8,pickle,u8:ascii", &bad)),
            (std::vector<std::string>{"u32le:utf8", "u8:utf8", "u8:ascii"}));
  EXPECT_EQ(namesOf(*parseShapes("pyc", &bad)),
            (std::vector<std::string>{"u8:ascii", "u32le:ascii", "u32le:utf8"}));
  EXPECT_FALSE(parseShapes("java,jvm", &bad));
  EXPECT_EQ(bad, "jvm");
}

TEST(ShapeNames, PresetsThatHaveLeadsHaveThemForEachShape) {
  // A preset that --shape=auto may choose names, for every count of its shapes, the bytes that
  // come before one (a misspelt coding would leave its strings no evidence at all).
  int surveyed = 0;
  for (const ShapePreset& preset : shapePresets()) {
    if (preset.leads.empty()) continue;
    ++surveyed;
    const std::vector<const StringShape*> shapes = *parseShapes(preset.shapes, nullptr);
    for (const StringShape* shape : shapes) {
      EXPECT_TRUE(leadsOf(preset, shape->count->name).any()) << preset.name << ": " << shape->name;
    }
  }
  EXPECT_EQ(surveyed, 10);
  const ShapePreset& pyc = *presetNamed("pyc");
  EXPECT_TRUE(leadsOf(pyc, "u8").test(0x7a) && leadsOf(pyc, "u8").test(0xfa));
  EXPECT_EQ(leadsOf(pyc, "u8").count(), 4u);
  EXPECT_EQ(leadsOf(pyc, "u32le").count(), 10u);
  EXPECT_TRUE(leadsOf(pyc, "u16be").none());
  EXPECT_TRUE(leadsOf(*presetNamed("cbor"), "cbor").all());
}

}  // namespace
}  // namespace hexnote
