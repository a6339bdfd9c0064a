// The window over a dump: a copy of some of its bytes says whether it reaches the end of the dump,
// and, where it ends the bytes at hand, how to read on past it.
#include "core/dump/dump_window.h"

#include <gtest/gtest.h>

#include "support/memory_dump.h"

namespace hexnote {
namespace {

TEST(DumpWindow, ACopyEndsTheDumpOnlyWhenItReachesItsEnd) {
  test::MemoryDump source("41 42 43 44 45 46 47 48", 3);
  DumpWindow window(source, 16);
  ByteStretch stretch;

  ASSERT_TRUE(window.load());  // three bytes of eight
  window.copyTo(stretch, 0, 3);
  EXPECT_FALSE(stretch.ended);
  ASSERT_NE(stretch.resume, nullptr);  // the bytes at hand end here: it reads on past them
  EXPECT_EQ(stretch.resume->readOn()->value(5), 0x46);
  window.copyTo(stretch, 0, 2);
  EXPECT_FALSE(stretch.ended);
  EXPECT_EQ(stretch.resume, nullptr);  // the window holds what follows

  while (!window.ended()) ASSERT_TRUE(window.load());
  window.copyTo(stretch, 2, 5);  // the whole dump is loaded, but the copy stops short of its end
  EXPECT_FALSE(stretch.ended);
  EXPECT_EQ(stretch.resume, nullptr);
  window.copyTo(stretch, 5, 8);
  EXPECT_TRUE(stretch.ended);
  EXPECT_EQ(stretch.value(7), 0x48);
}

}  // namespace
}  // namespace hexnote
