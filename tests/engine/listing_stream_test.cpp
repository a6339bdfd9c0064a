// The listing a block at a time: the blocks are the listing, byte for byte, for a dump of none,
// one and many blocks; closing early or dropping the stream stops the work; a failure and a dump
// that did not open end the stream with their result.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/hexnote.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

// A loose dump of `lines` lines of 16 bytes, a string of both kinds now and then among them.
std::string dumpOf(int lines) {
  std::string hex;
  for (int line = 0; line < lines; ++line) {
    hex += line % 7 == 0 ? "05 00 68 65 6c 6c 6f 03 00 00 00 61 00 62 00 63\n"
                         : "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n";
  }
  return hex;
}

std::string listingOf(Dump& dump) {
  std::string listing;
  EXPECT_TRUE(dump.listing([&listing](std::string_view block) {
                    listing.append(block);
                    return true;
                  })
                  .ok());
  return listing;
}

TEST(ListingStream, GivesTheListingBlockByBlock) {
  for (const int lines : {0, 1, 200000}) {  // the last, a listing of several blocks
    const std::string hex = dumpOf(lines);
    Dump dump = Dump::ofMemory(hex);
    const std::string expected = listingOf(dump);
    Dump moved = std::move(dump);  // the stream's work goes on with the dump where it is now
    ListingStream stream = moved.streamListing();
    std::string listing, block;
    int blocks = 0;
    while (stream.next(block)) {
      EXPECT_FALSE(block.empty());
      listing += block;
      ++blocks;
    }
    EXPECT_TRUE(stream.result().ok());
    EXPECT_EQ(listing, expected) << lines;
    EXPECT_EQ(blocks > 1, expected.size() > (4u << 20)) << blocks;
    EXPECT_FALSE(stream.next(block));
  }
}

TEST(ListingStream, StopsWhenClosedOrDropped) {
  const std::string hex = dumpOf(400000);
  Dump dump = Dump::ofMemory(hex);
  for (const int taken : {0, 1}) {
    ListingStream stream = dump.streamListing();
    std::string block;
    for (int k = 0; k < taken; ++k) ASSERT_TRUE(stream.next(block));
    stream.close();  // the listing, a long way ahead of its end, stops there
    EXPECT_FALSE(stream.next(block));
    EXPECT_EQ(stream.result().outcome, Outcome::OutputError);
  }
  {
    ListingStream dropped = dump.streamListing();  // never read: its threads end with it
  }
  EXPECT_FALSE(listingOf(dump).empty());  // the dump serves requests as before
}

TEST(ListingStream, EndsWithTheFailureOfTheRunOrTheOpening) {
  Dump failing =
      Dump::ofText(test::readerOf(std::make_shared<test::StringText>(dumpOf(20000), 20000)), 400000,
                   ReadAs::Loose);
  ListingStream stream = failing.streamListing();
  std::string block;
  while (stream.next(block)) {
  }
  EXPECT_EQ(stream.result().outcome, Outcome::ReadError);

  const std::string binary("AB\0CD", 5);
  Dump refused = Dump::ofMemory(binary);
  ListingStream none = refused.streamListing();
  EXPECT_FALSE(none.next(block));
  EXPECT_EQ(none.result().outcome, Outcome::NotText);
}

}  // namespace
}  // namespace hexnote
