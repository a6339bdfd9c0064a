#include "core/finder/string_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace hexnote {
namespace {

using test::dumpOf;
using test::markString;
using test::streamMarks;

std::string marksAfterFinding(std::string_view bytes) {
  HexDump dump = dumpOf(bytes);
  reference::findStrings(dump);
  const std::string marks = markString(dump);
  // The streaming walk, with the text arriving in blocks of every small size.
  for (std::size_t block = 1; block <= 7; ++block) {
    EXPECT_EQ(streamMarks(bytes, block), marks) << bytes << " in blocks of " << block;
  }
  return marks;
}

TEST(FindStrings, MarksWhatTheWalkAccepts) {
  struct Case {
    const char* bytes;
    const char* marks;
  };
  const Case cases[] = {
      {"05 00 68 65 6C 6C 6F", "nnnnnnn"},
      {"03 00 00 00 61 00 62 00 63 00", "wwwwwwwwww"},
      {"03 00 00 00 61 FF 62 FF 63 FF", "wwwwwwwwww"},  // high bytes are not examined
      {"DE AD 05 00 68 65 6C 6C 6F", "..nnnnnnn"},
      {"03 00 41 00 42", "....."},          // a NUL character
      {"03 00 41 0A 42", "....."},          // a line feed
      {"03 00 41 80 42", "....."},          // beyond ASCII
      {"01 00 00 00 00 00", "......"},      // wide character NUL, narrow count 0
      {"00 00 41 42", "...."},              // a count of 0 is never a string
      {"02 00 00 00 41 00", "......"},      // the second character would be past the end
      {"02 00 00 00 41 00 42", "wwwwwww"},  // only the last high byte missing
      {"02 00 00 00 41 00 42 00", "wwwwwwww"},
      {"", ""},
      {"05", "."},
      {"05 00 68 65 6C 6C 6F 02 00 68 69", "nnnnnnnnnnn"},  // back to back: one stretch
      {"02 00 41 42", "nnnn"},                              // ends at the last byte
      {"03 00 41 42", "...."},                              // the count exceeds the bytes after it
      {"41 02 00 41 42", ".nnnn"},                          // no wide gate below index 3
      {"01 00 00 00 41 00 01 00 42", "wwwwwwnnn"},
      // The narrow count at bytes 5 and 6 starts inside the wide string; index 6 is skipped.
      {"01 00 00 00 41 05 00 68 65 6C 6C 6F", "wwwwww......"},
      // Pairs that are not two hexadecimal digits count with the value their conversion gives.
      {"4g 00 41 41 41 41", "nnnnnn"},  // 4g is 4
      {"03 0 x 7a 7a 7a", "nnnnn"},     // a 0 and an x that stood apart: 0
      {"03 zz 7a 7a 7a", "nnnnn"},
      {"01 00 0g", "..."},
      // Counts at their largest, and dumps that end inside a count.
      {"FF FF 41 41", "...."},
      {"FF FF FF FF 41 00", "......"},
      {"FF FF FF 7F 41 00 41 00", "........"},
      {"02 00 41 41 03", "nnnn."},
      {"02 00 41 41 03 00 00", "nnnn..."},
  };
  for (const Case& c : cases) EXPECT_EQ(marksAfterFinding(c.bytes), c.marks) << c.bytes;
}

// The wide gate only takes narrow strings away in dumps of more than 2^16 bytes.
// Pairs that do not convert count as 0, so a small count can start on the last character of the
// string before: the later string's marks take that byte over.
TEST(FindStrings, WideStringTakesOverTheLastCharacterOfANarrowOne) {
  std::string bytes = "02 00 41 20 zz zz zz";
  for (int k = 0; k < 32; ++k) bytes += " 61 00";
  EXPECT_EQ(marksAfterFinding(bytes), "nnn" + std::string(68, 'w'));
}

TEST(FindStrings, WideGateHidesANarrowStringOnlyInLongDumps) {
  for (const std::size_t size : {std::size_t{65536 + 4}, std::size_t{65536 + 5}}) {
    std::string text(2 * size, '0');
    text.replace(6, 6, "010041");
    for (const std::size_t block : {std::size_t{100}, std::size_t{1} << 20}) {
      const std::string marks = streamMarks(text, block);
      const bool found = marks.substr(3, 3) == "nnn";
      EXPECT_EQ(found, size == 65536 + 4) << size;
      EXPECT_EQ(std::count(marks.begin(), marks.end(), '.'),
                static_cast<std::ptrdiff_t>(found ? size - 3 : size));
    }
  }
}

// The walk exactly as it is defined, gathering every candidate's characters before testing them.
// Slow, and the measure of the real one.
void referenceWalk(HexDump& dump) {
  const auto count = static_cast<std::int64_t>(dump.byteCount());
  const auto printable = [](const std::string& chars, std::size_t expected) {
    return chars.size() == expected &&
           std::all_of(chars.begin(), chars.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  };
  for (std::int64_t i = 0; i < count; ++i) {
    if (i >= 3) {
      const std::uint32_t units = reference::readU32(dump, i - 3);
      if (units < static_cast<std::uint64_t>(count - i)) {
        if (units != 0 && i + 2 * static_cast<std::int64_t>(units) <= count &&
            printable(reference::extractWide(dump, i + 1, units), units)) {
          const std::int64_t last = std::min(i + 2 * static_cast<std::int64_t>(units), count - 1);
          for (std::int64_t k = i - 3; k <= last; ++k) {
            dump.marks[static_cast<std::size_t>(k)] = reference::Mark::Wide;
          }
          i += 2 * static_cast<std::int64_t>(units) + 1;
        }
        continue;
      }
    }
    if (i >= 1) {
      const std::uint16_t chars = reference::readU16(dump, i - 1);
      if (chars < count - i && chars != 0 &&
          printable(reference::extractNarrow(dump, i + 1, chars), chars)) {
        for (std::int64_t k = i - 1; k <= i + chars; ++k) {
          dump.marks[static_cast<std::size_t>(k)] = reference::Mark::Narrow;
        }
        i += chars;
      }
    }
  }
}

// Random dumps rich in small counts, printable runs and whole strings, some longer than any
// shortcut the walk may take, so that both kinds, overlaps, rejections at every distance and
// strings ending the dump all occur.
class RandomDumps {
 public:
  HexDump next(int round) {
    const std::size_t size = random_() % (round % 10 == 0 ? 600 : 64);
    const bool mostlyPrintable = round % 3 == 0;
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < size) {
      const auto pick = static_cast<unsigned>(random_() % 24);
      if (pick == 0) {  // a narrow string
        const std::size_t chars = 1 + random_() % 140;
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(chars), 0});
        for (std::size_t k = 0; k < chars; ++k) bytes.push_back(character());
      } else if (pick == 1) {  // a wide string
        const std::size_t units = 1 + random_() % 70;
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(units), 0, 0, 0});
        for (std::size_t k = 0; k < units; ++k) bytes.insert(bytes.end(), {character(), any()});
      } else {
        bytes.push_back(mostlyPrintable && random_() % 4 != 0 ? printable() : any());
      }
    }
    bytes.resize(size);
    HexDump dump;
    for (const std::uint8_t byte : bytes) {
      static const char kHex[] = "0123456789abcdef";
      dump.digits += kHex[byte >> 4];
      dump.digits += kHex[byte & 15];
    }
    dump.marks.assign(size, reference::Mark::Plain);
    return dump;
  }

 private:
  std::uint8_t any() {
    static const std::uint8_t kPalette[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x0A, 0x20, 0x41,
                                            0x7E, 0x7F, 0x80, 0xFF, 0x00, 0x00, 0x61, 0x62};
    return kPalette[random_() % 16];
  }
  std::uint8_t printable() { return static_cast<std::uint8_t>(0x20 + random_() % 95); }
  // A character of a planted string: printable but now and then not.
  std::uint8_t character() { return random_() % 150 == 0 ? any() : printable(); }

  std::mt19937 random_{20261215};
};

// The in-memory walk against the literal one, and the streaming walk against both, on text that
// arrives in blocks of every size.
TEST(FindStrings, AgreesWithTheReferenceWalkOnRandomDumps) {
  RandomDumps dumps;
  for (int round = 0; round < 4000; ++round) {
    HexDump dump = dumps.next(round);
    HexDump expected = dump;
    referenceWalk(expected);
    reference::findStrings(dump);
    ASSERT_EQ(markString(dump), markString(expected)) << dump.digits;
    const std::size_t block = 1 + static_cast<std::size_t>(round) % 97;
    ASSERT_EQ(streamMarks(dump.digits, block), markString(expected)) << dump.digits;
  }
}

}  // namespace
}  // namespace hexnote
