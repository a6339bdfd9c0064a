#include "core/finder/string_shape.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace hexnote
