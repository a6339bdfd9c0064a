// The search of the shapes other than narrow and wide: what each takes and refuses at the edges of
// the data and of its counts and characters, and the order of the report when several search at
// once.
#include "core/finder/shape_finder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "core/finder/walk_loop.h"
#include "core/listing/string_report.h"
#include "engine/hexnote.h"
#include "support/memory_dump.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

// The report of the strings of `shapes` (comma-separated) in the bytes `hex`, one character or
// more, as the walk gives it with `tuning`; what is read of the text is counted in `read`, and
// reading fails past 8 times the text.
std::string countedReport(const std::string& hex, const std::string& shapes, const Tuning& tuning,
                          std::atomic<std::uint64_t>& read) {
  Dump dump =
      Dump::ofText(test::readerOf(std::make_shared<test::StringText>(hex, read, 8 * hex.size())),
                   hex.size(), ReadAs::Dump, tuning);
  StringQuery query;
  query.minCount = 1;
  query.shapes = *shapesNamed(shapes, nullptr);
  std::string report;
  const Result result = dump.strings(query, [&report](std::string_view block) {
    report.append(block);
    return true;
  });
  EXPECT_TRUE(result.ok());
  return report;
}

// The same, cut into blocks of `textBlock` characters of text.
std::string reportOf(const std::string& hex, const std::string& shapes,
                     std::size_t textBlock = 1 << 16) {
  std::atomic<std::uint64_t> read{0};
  return countedReport(hex, shapes, test::fine(textBlock, false), read);
}

TEST(ShapeFinder, TakesAndRefusesAtTheEdges) {
  struct Case {
    const char* what;
    const char* hex;
    const char* shape;
    const char* report;
  };
  const Case kCases[] = {
      {"a count at the end of the data", "03 41 42 43", "u8:ascii",
       "0x00000000\tu8:ascii\t3\tABC\n"},
      {"a count past the end", "04 41 42 43", "u8:ascii", ""},
      {"a count of 0", "00 00 41 42", "u16le:ascii", ""},
      // The 2-byte count at 7 is the end of the 4-byte one at 5: one string.
      {"big-endian counts", "00 02 41 42 00 00 00 00 02 43 44", "u16be:ascii,u32be:ascii",
       "0x00000000\tu16be:ascii\t2\tAB\n0x00000005\tu32be:ascii\t2\tCD\n"},
      {"a varint not in its shortest form", "81 00 41 00", "uleb128:ascii", ""},
      {"a varint of five bytes not in its shortest form", "82 80 80 80 00 41 42 00",
       "uleb128:ascii", ""},
      {"a varint past 32 bits", "81 80 80 80 10 41 00", "uleb128:ascii", ""},
      {"a varint of more than five bytes", "81 80 80 80 80 00 41 00", "uleb128:ascii", ""},
      {"a varint that runs off the end", "85 80", "uleb128:ascii", ""},
      {"UTF-8 whole", "03 41 c3 a9 00", "u8:utf8", "0x00000000\tu8:utf8\t3\tA\xc3\xa9\n"},
      {"UTF-8 cut by the count", "02 41 c3 a9 00", "u8:utf8", ""},
      {"a surrogate", "03 ed a0 80 00", "u8:utf8", ""},
      {"an overlong form", "02 c0 af 00 03 e0 80 af 00", "u8:utf8", ""},
      {"a C1 control", "02 c2 85 00", "u8:utf8", ""},
      {"UTF-16 little-endian", "02 00 41 00 42 00 00 00", "u16le:utf16le",
       "0x00000000\tu16le:utf16le\t2\tAB\n"},
      {"UTF-16 counted in bytes", "04 00 41 00 42 00 00 00", "u16le:utf16le:bytes",
       "0x00000000\tu16le:utf16le:bytes\t4\tAB\n"},
      {"UTF-16 counted in bytes, an odd count", "03 00 41 00 42 00", "u16le:utf16le:bytes", ""},
      {"UTF-16 big-endian", "00 00 00 02 00 41 00 42 00 00", "u32be:utf16be",
       "0x00000000\tu32be:utf16be\t2\tAB\n"},
      {"UTF-16 of a unit past ASCII", "02 00 41 00 e9 00 00 00", "u16le:utf16le", ""},
      {"a control character", "03 41 07 42", "u8:ascii", ""},
      {"NUL, DEL", "03 41 00 42 03 41 7f 42", "u8:ascii,u8:utf8", ""},
      // Text as formats store it: TAB, LF and CR, written as escapes, as is a backslash.
      {"a line feed", "03 41 0a 42", "u8:ascii", "0x00000000\tu8:ascii\t3\tA\\nB\n"},
      {"TAB, CR, LF and a backslash in UTF-8", "06 09 41 0d 0a 5c 42 00", "u8:utf8",
       "0x00000000\tu8:utf8\t6\t\\tA\\r\\n\\\\B\n"},
      {"a line feed in UTF-16", "02 00 41 00 0a 00 00 00", "u16le:utf16le",
       "0x00000000\tu16le:utf16le\t2\tA\\n\n"},
      {"a vertical tab in UTF-16", "02 00 41 00 0b 00 00 00", "u16le:utf16le", ""},
      // What would make the line show other than it is: a character that turns the text around,
      // one that shows as nothing.
      {"bidi and zero-width characters", "09 e2 80 ae 41 42 e2 80 8b 43 00", "u8:utf8",
       "0x00000000\tu8:utf8\t9\t\\u202eAB\\u200bC\n"},
      // A count that counts the NUL after the characters (BSON).
      {"a NUL counted", "06 00 00 00 68 65 6c 6c 6f 00", "u32le:utf8:nul",
       "0x00000000\tu32le:utf8:nul\t6\thello\n"},
      {"no NUL where the count says", "06 00 00 00 68 65 6c 6c 6f 21 00", "u32le:utf8:nul", ""},
      {"a NUL past the end", "06 00 00 00 68 65 6c 6c 6f", "u32le:utf8:nul", ""},
      {"the NUL alone", "01 00 00 00 00 00", "u32le:utf8:nul", ""},
      // Counts in a type byte: MessagePack's fixstr, CBOR's text strings.
      {"a fixstr", "a5 68 65 6c 6c 6f c0", "fixstr:utf8", "0x00000000\tfixstr:utf8\t5\thello\n"},
      {"an empty fixstr, a byte of another type", "a0 c0 68 65 6c 6c 6f c0", "fixstr:utf8", ""},
      {"a CBOR text, its count in its type", "65 68 65 6c 6c 6f ff", "cbor:utf8",
       "0x00000000\tcbor:utf8\t5\thello\n"},
      {"a CBOR text, its count in a byte after",
       "ff 78 1a 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70 71 72 73 74 75 76 77 78 79 7a ff",
       "cbor:utf8", "0x00000001\tcbor:utf8\t26\tabcdefghijklmnopqrstuvwxyz\n"},
      {"a CBOR count not in its shortest form", "ff 78 05 68 65 6c 6c 6f ff", "cbor:utf8", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(reportOf(c.hex, c.shape), c.report) << c.what;
    EXPECT_EQ(reportOf(c.hex, c.shape, 1), c.report) << c.what << ", a character of text at a time";
  }
  std::string twoBytes = "80 01";  // 128 characters
  for (int k = 0; k < 128; ++k) twoBytes += " 61";
  EXPECT_EQ(reportOf(twoBytes + " 00", "uleb128:ascii"),
            "0x00000000\tuleb128:ascii\t128\t" + std::string(128, 'a') + "\n");
  // CBOR's counts of 2 and 4 bytes after the type, and the one that could have been shorter.
  for (const auto& [head, count, stands] :
       {std::tuple{"79 01 00", 256, true}, std::tuple{"7a 00 01 00 00", 65536, true},
        std::tuple{"7a 00 00 01 00", 256, false}}) {
    std::string hex = std::string("ff ") + head;
    for (int k = 0; k < count; ++k) hex += " 41";  // 'A', of no CBOR text's type
    EXPECT_EQ(reportOf(hex + " ff", "cbor:utf8"),
              stands ? "0x00000001\tcbor:utf8\t" + std::to_string(count) + "\t" +
                           std::string(static_cast<std::size_t>(count), 'A') + "\n"
                     : "")
        << head;
  }
}

// A string's bytes are passed over: a count among its characters starts no other string.
TEST(ShapeFinder, NoStringInsideALongerOne) {
  std::string hex = "28 23";  // 40 characters, the first of which, '#', could count 35 more
  for (int k = 0; k < 39; ++k) hex += " 61";
  hex += " 00";
  EXPECT_EQ(reportOf(hex, "u8:ascii"), "0x00000000\tu8:ascii\t40\t#" + std::string(39, 'a') + "\n");
}

// Pieces of one string read as another, with a count among its characters or the bytes before
// it; the string is kept and the piece left out (bytes from Python's marshal and MessagePack).
TEST(ShapeFinder, KeepsTheStringRatherThanAPieceOfIt) {
  const auto hexOf = [](const std::string& bytes) {
    std::string hex;
    for (const char c : bytes) {
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02x ", static_cast<unsigned char>(c));
      hex += pair;
    }
    return hex;
  };
  // The tag and the last byte of the item before are text, and so is what follows: 3 bytes of text
  // before the count, 2 after the string, as inside running text.
  const std::string tagged = "Nesting argument groups is deprecated.";
  EXPECT_EQ(reportOf(hexOf(std::string("S\0)\4Nz&", 7) + tagged + std::string("rN\0\0\0", 5)),
                     "u8:ascii"),
            "0x00000006\tu8:ascii\t38\t" + tagged + "\n");
  // The string ends two bytes before its run does; a piece of it, counted by its first
  // character, ends the run.
  const std::string marshal = "An error from trying to convert a command line string to a type.";
  EXPECT_EQ(reportOf(hexOf(std::string("r\4\0\0\0z@", 7) + marshal + std::string("N)\4r1\0", 6)),
                     "u8:ascii"),
            "0x00000006\tu8:ascii\t64\t" + marshal + "\n");
  // Three bytes of the next items (None, False, a reference's tag) before the run ends, and a
  // character that counts a piece of the string up to there.
  std::string noted = "Return the number of ways to choose k items from n, with no order.";
  noted[10] = static_cast<char>(noted.size() - 10 - 1 + 3);
  EXPECT_EQ(reportOf(hexOf(std::string("S\0)\6z", 5) + static_cast<char>(noted.size()) + noted +
                           std::string("NFr\x92\0\0\0", 7)),
                     "u8:ascii"),
            "0x00000005\tu8:ascii\t" + std::to_string(noted.size()) + "\t" + noted + "\n");
  // A small tuple's size, 2, counts the tag and the count after it: "z^", before 94 characters.
  std::string docstring = "Return the next item from the generator.";
  while (docstring.size() < 94) docstring += " More of it.";
  docstring.resize(94);
  EXPECT_EQ(
      reportOf(hexOf(std::string("S\0)\2z^", 6) + docstring + std::string("N)\0", 3)), "u8:ascii"),
      "0x00000005\tu8:ascii\t94\t" + docstring + "\n");
  // A key's header and the 0xD9 of a str8 read, with its count, as "notes" and a mark of the
  // Arabic alphabet: a string that ends where the str8 does.
  std::string value;
  while (value.size() < 158) value += "theta velocity ";
  value.resize(158);
  EXPECT_EQ(reportOf(hexOf("\x92\xa5notes\xd9\x9e" + value + "\xa7" + "comment"), "u8:utf8"),
            "0x00000008\tu8:utf8\t158\t" + value + "\n");
  // CBOR: the number 103 (0x18 0x67) before a text of 7, whose head is a letter too; a text that
  // holds a form feed, so is not listed, among others (a licence's pages), read into no pieces.
  EXPECT_EQ(reportOf(hexOf("\xa1\x18\x67\x67"
                           "EBADSLT"
                           "\x18\x66"),
                     "cbor:utf8"),
            "0x00000003\tcbor:utf8\t7\tEBADSLT\n");
  // Times' 4 bytes after the keys before them, the last a letter ('8', 'h') that a text's head
  // would be, and the text after that read right from the next byte.
  const std::string when =
      "\x74"
      "2019-11-30T01:09:12Z";
  EXPECT_EQ(reportOf(hexOf("\xa4\x65"
                           "epoch\x1a\x5d\xe1\xc1\x38\x69"
                           "timestamp" +
                           when +
                           "\x65"
                           "epoch\x1a\x63\x9d\x2c\x68\x69"
                           "timestamp" +
                           when + "\xf6"),
                     "cbor:utf8"),
            "0x00000001\tcbor:utf8\t5\tepoch\n0x0000000c\tcbor:utf8\t9\ttimestamp\n"
            "0x00000016\tcbor:utf8\t20\t2019-11-30T01:09:12Z\n"
            "0x0000002b\tcbor:utf8\t5\tepoch\n0x00000036\tcbor:utf8\t9\ttimestamp\n"
            "0x00000040\tcbor:utf8\t20\t2019-11-30T01:09:12Z\n");
  const std::string page = "the end of a page\n\f\nand the next begins here";
  EXPECT_EQ(reportOf(hexOf("\x83\x64"
                           "text\x78" +
                           std::string(1, static_cast<char>(page.size())) + page +
                           "\x64"
                           "more"),
                     "cbor:utf8"),
            "0x00000001\tcbor:utf8\t4\ttext\n0x00000034\tcbor:utf8\t4\tmore\n");
}

// Several shapes search at once; the report goes by offset, and by the order of the shapes where
// two strings start at one byte. Where shapes read the same bytes as a string, it is one line,
// under the first of them asked for.
TEST(ShapeFinder, ReportsInTheOrderOfOffsetsThenShapes) {
  const std::string hex = "41 03 00 00 00 61 00 62 00 63 00 00 00 02 78 79 00";
  EXPECT_EQ(reportOf(hex, "u8:ascii,wide,u32le:utf16le"),
            "0x00000001\twide\t3\tabc\n0x0000000d\tu8:ascii\t2\txy\n");
  EXPECT_EQ(reportOf(hex, "u32le:utf16le,wide"), "0x00000001\tu32le:utf16le\t3\tabc\n");
  const struct {
    const char* shapes;
    const char* report;
  } kSameBytes[] = {
      {"u8:ascii,u8:utf8", "0x00000000\tu8:ascii\t5\thello\n"},
      {"u8:utf8,u8:ascii", "0x00000000\tu8:utf8\t5\thello\n"},
      // Other bytes, other strings: a count of two bytes reads one character fewer.
      {"u8:ascii,u16be:ascii", "0x00000000\tu8:ascii\t5\thello\n"},
  };
  for (const auto& c : kSameBytes) {
    EXPECT_EQ(reportOf("05 68 65 6c 6c 6f", c.shapes), c.report) << c.shapes;
  }
  EXPECT_EQ(reportOf("05 00 68 65 6c 6c 6f", "narrow,u16le:ascii,u16le:utf8"),
            "0x00000000\tnarrow\t5\thello\n");
}

// A string of one shape inside the text of a longer one of another: a line feed of the longer
// string's text read as a count. The longer reading explains the bytes; the piece gives way,
// whichever of the two shapes is asked for first.
TEST(ShapeFinder, APieceOfAnotherShapesStringGivesWay) {
  // "x\n0123456789abcdef", behind a 4-byte count of 18.
  const std::string hex = "00 12 00 00 00 78 0a 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 00";
  const std::string longer = "0x00000001\tu32le:ascii\t18\tx\\n0123456789abcdef\n";
  ASSERT_EQ(reportOf(hex, "u8:ascii"), "0x00000006\tu8:ascii\t10\t0123456789\n");
  EXPECT_EQ(reportOf(hex, "u8:ascii,u32le:ascii"), longer);
  EXPECT_EQ(reportOf(hex, "u32le:ascii,u8:ascii"), longer);
  // A narrow string stands, as the listing marks it, and takes its bytes from any other: the space
  // among its characters counts 32 of them.
  std::string narrow = "28 00 78 20";
  for (int k = 0; k < 38; ++k) narrow += " 61";
  EXPECT_EQ(reportOf(narrow + " 00", "u8:ascii,narrow"),
            "0x00000000\tnarrow\t40\tx " + std::string(38, 'a') + "\n");
}

// A string whose count is a character of another's text and that runs on past its end: a piece
// that straddles it gives way when no longer than it; one longer than it is a reading of its own,
// and the other gives way to it (a reference's index read as a 4-byte count, then a tag and a
// count's byte read into the start of the next string, as in a .pyc).
TEST(ShapeFinder, AStraddlingPieceGivesWayWhenNoLonger) {
  const std::string piece = "00 08 00 00 00 78 0a 30 31 32 33 34 35 36 37 38 39 00";
  ASSERT_EQ(reportOf(piece, "u8:ascii"), "0x00000006\tu8:ascii\t10\t0123456789\n");
  EXPECT_EQ(reportOf(piece, "u8:ascii,u32le:ascii"), "0x00000001\tu32le:ascii\t8\tx\\n012345\n");
  const std::string longer = "00 04 00 00 00 7a 0a 41 42 63 64 65 66 67 68 69 6a 00";
  for (const char* shapes : {"u8:ascii,u32le:ascii", "u32le:ascii,u8:ascii"}) {
    EXPECT_EQ(reportOf(longer, shapes), "0x00000006\tu8:ascii\t10\tABcdefghij\n") << shapes;
  }
}

// Strings longer than the window are checked, and reported, by reading ahead of it.
TEST(ShapeFinder, StringsLongerThanTheWindow) {
  const std::uint32_t length = (1 << 16) + 1000;
  std::string hex = "ff";
  for (int k = 0; k < 4; ++k) {
    char pair[4];
    std::snprintf(pair, sizeof pair, " %02x", (length >> (8 * k)) & 0xFF);
    hex += pair;
  }
  for (std::uint32_t k = 0; k < length; ++k) hex += " 7a";
  hex += " 01";
  for (const std::string shape : {"u32le:ascii", "u32le:utf8"}) {
    EXPECT_TRUE(reportOf(hex, shape) == "0x00000001\t" + shape + "\t" + std::to_string(length) +
                                            "\t" + std::string(length, 'z') + "\n")
        << shape;
  }
}

// Along a run of characters longer than the window, every position may start a string that ends
// far past it; the checks around those ends read the text on once, rather than once for each
// position (which takes the square of the run's length, and never ends on a large dump).
TEST(ShapeFinder, ALongRunIsReadOnce) {
  // UTF-16LE tildes, then 2.2 million bytes of UTF-16LE blanks and a byte that ends the run. At
  // each even byte among the blanks, a 4-byte count of 0x00200020 bytes: a string of blanks that
  // ends 2 MiB further on, inside the run and so inside running text, but for the one that ends a
  // unit short of the run's end.
  std::string hex;
  for (int k = 0; k < 8; ++k) hex += "7e00";
  for (int k = 0; k < 1100000; ++k) hex += "2000";
  hex += "01";
  std::atomic<std::uint64_t> read{0};
  const std::string report =
      countedReport(hex, "u32le:utf16le:bytes", test::fine(1 << 16, false), read);
  const std::uint64_t last = 16 + 2200000;  // where the 01 is
  const std::uint64_t at = last - 2 - 0x00200020 - 4;
  char head[64];
  std::snprintf(head, sizeof head, "0x%08llx\tu32le:utf16le:bytes\t%u\t",
                static_cast<unsigned long long>(at), 0x00200020u);
  EXPECT_EQ(report, head + std::string(0x00200020 / 2, ' ') + "\n");
  EXPECT_LE(read.load(), 8 * hex.size());
}

// Many strings inside one another, each ending a character short of the run's end, so that none
// is inside running text: each is looked through for marks of another alphabet, and the text is
// still read on once, rather than once for each string.
TEST(ShapeFinder, StringsThatEndTogetherAreReadOnce) {
  // At each even byte, a 2-byte count that ends its string at `last` - 1, where both its bytes are
  // printable; two letters where not.
  const std::uint64_t last = 0x7003;  // where the 01 is
  std::string hex;
  for (std::uint64_t p = 0; p + 2 < last; p += 2) {
    const std::uint64_t count = last - 3 - p;
    const auto low = static_cast<std::uint8_t>(count), high = static_cast<std::uint8_t>(count >> 8);
    char pair[8];
    if (count >= 0x2020 && isPrintable(low) && isPrintable(high)) {
      std::snprintf(pair, sizeof pair, "%02x%02x", low, high);
    } else {
      std::snprintf(pair, sizeof pair, "6161");
    }
    hex += pair;
  }
  hex += "6101";
  const auto reportWith = [&hex](std::uint64_t reach, std::atomic<std::uint64_t>& read) {
    Tuning tuning = test::fine(1 << 12, false);
    tuning.reach = reach;
    return countedReport(hex, "u16le:utf8", tuning, read);
  };
  std::atomic<std::uint64_t> read{0}, readWhole{0};
  const std::string whole = reportWith(1 << 20, readWhole);  // the window holds every string
  EXPECT_NE(whole, "");
  EXPECT_EQ(reportWith(1 << 10, read), whole);  // every string is checked past the window
  EXPECT_LE(read.load(), 8 * hex.size());
}

// A second core for the walk, as a test holds it: each task on a thread of its own; or none to be
// had; or one whose task fails.
class TaskThread : public SideWork {
 public:
  bool start(std::function<void()> task) override {
    ++started;
    thread_ = std::thread(std::move(task));
    return true;
  }
  std::exception_ptr wait() override {
    thread_.join();
    return nullptr;
  }
  int started = 0;

 private:
  std::thread thread_;
};
class NoSecondCore : public SideWork {
 public:
  bool start(std::function<void()>) override { return false; }
  std::exception_ptr wait() override { return nullptr; }
};
class FailsBeside : public SideWork {
 public:
  bool start(std::function<void()>) override { return true; }
  std::exception_ptr wait() override { return std::make_exception_ptr(std::bad_alloc()); }
};

// The report of the strings of `shapes` in `hex`, the core fed `blockBytes` bytes at a time, with
// `side` as its second core.
std::string coreReport(const std::string& hex, const std::string& shapes, std::size_t blockBytes,
                       SideWork* side) {
  test::MemoryDump source(hex, blockBytes);
  std::string report;
  test::ReportLines lines(report, 1, 0, *parseShapes(shapes, nullptr));
  EXPECT_TRUE(walkDump(source, lines.report, {1 << 16, 1024}, side));
  return report;
}

// Bytes where strings of every shape start: small counts, zeros, printable bytes and UTF-8.
std::string manyShapesHex(std::uint32_t seed, std::size_t size) {
  static const char* const kPieces[] = {"00",    "01", "02", "03", "05", "ff",    "80",
                                        "c3 a9", "41", "62", "7e", "20", "00 41", "41 00"};
  std::mt19937 random(seed);
  std::string hex;
  for (std::size_t k = 0; k < size; ++k) {
    hex += kPieces[random() % std::size(kPieces)];
    hex += ' ';
  }
  return hex;
}

// Takes the strings a walk gives as they come.
class FoundStrings : public WalkReceiver {
 public:
  explicit FoundStrings(std::vector<const StringShape*> shapes) : shapes_(std::move(shapes)) {}
  bool takesFound() const override { return true; }
  bool needsPairs() const override { return false; }
  std::vector<const StringShape*> shapes() const override { return shapes_; }
  bool take(const DumpWindow&, std::uint64_t, std::uint64_t,
            const std::vector<FoundString>& found) override {
    strings.insert(strings.end(), found.begin(), found.end());
    return true;
  }
  bool finish() override { return true; }

  std::vector<FoundString> strings;

 private:
  std::vector<const StringShape*> shapes_;
};

// However many shapes are asked for, each byte is one string's at most, its count's or its
// characters' (or the NUL its count counts); readings of the same bytes by several shapes, which
// the report lists as one line, are one string.
TEST(ShapeFinder, EachByteIsOneStringsAtMost) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    test::MemoryDump source(manyShapesHex(seed, 4000), 97);
    FoundStrings found(everyShape());
    ASSERT_TRUE(walkDump(source, found, {1 << 16, 1024}));
    EXPECT_GT(found.strings.size(), 100u);
    const auto endOf = [](const FoundString& string) {
      return string.first + string.length + (string.shape->nul ? 1 : 0);
    };
    for (std::size_t k = 1; k < found.strings.size(); ++k) {
      const FoundString& before = found.strings[k - 1];
      const FoundString& string = found.strings[k];
      if (string.offset == before.offset && endOf(string) == endOf(before)) continue;
      ASSERT_GE(string.offset, endOf(before)) << "seed " << seed << ", string " << k;
    }
  }
}

// Part of the search of many shapes goes to a second core, each round of the walk, while the paired
// walk and the rest go on here: whatever part it takes, and whether it runs beside or cannot, the
// report is the same; what fails beside fails the walk.
TEST(ShapeFinder, ASecondCoreChangesNothing) {
  const char* const kLists[] = {
      "all",                           // 16-bit characters beside, the rest here
      "narrow,wide,u8:ascii,u8:utf8",  // 8-bit characters beside the paired walk
      "u16le:utf16le,u8:utf8",         // one beside, one here
      "u32be:utf16be,u16be:utf16be",   // nothing to do here: nothing beside
      "narrow,u16le:utf16le:bytes"};
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    const std::string hex = manyShapesHex(seed, 4000);
    const std::size_t blockBytes = seed % 2 ? 1 : 97 * seed;
    for (const char* list : kLists) {
      const std::string alone = coreReport(hex, list, blockBytes, nullptr);
      TaskThread beside;
      EXPECT_EQ(coreReport(hex, list, blockBytes, &beside), alone) << list << ", seed " << seed;
      NoSecondCore none;
      EXPECT_EQ(coreReport(hex, list, blockBytes, &none), alone) << list << ", seed " << seed;
      if (seed == 1) {
        EXPECT_GT(std::count(alone.begin(), alone.end(), '\n'), 5) << list;
        EXPECT_EQ(beside.started > 0, std::string(list).rfind("u32be", 0) != 0) << list;
      }
    }
  }
  test::MemoryDump source(manyShapesHex(7, 1000), 64);
  std::string report;
  test::ReportLines lines(report, 1, 0, everyShape());
  FailsBeside failing;
  EXPECT_THROW(walkDump(source, lines.report, {1 << 16, 1024}, &failing), std::bad_alloc);
}

// A string that gives way to a longer one straddling its end is chosen against it wherever the
// walk's blocks end between them, with a second core or without: .pyc references (a 4-byte index
// read as a count, its characters the tag, the count and the start of the next string).
TEST(ShapeFinder, AStraddledStringGivesWayWhereverTheBlocksEnd) {
  std::mt19937 random(3);
  std::string hex, expected;
  std::size_t at = 0;
  for (int k = 0; k < 300; ++k) {
    const std::size_t index = 4 + random() % 24, count = index + 8 + random() % 40;
    char head[64];
    std::snprintf(head, sizeof head, "72 %02zx 00 00 00 7a %02zx ", index, count);
    hex += head;
    std::string text;
    for (std::size_t c = 0; c < count; ++c) text += static_cast<char>('a' + random() % 26);
    for (const char c : text) {
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02x ", static_cast<unsigned char>(c));
      hex += pair;
    }
    char line[32];
    std::snprintf(line, sizeof line, "0x%08zx\tu8:ascii\t%zu\t", at + 6, count);
    expected += line + text + "\n";
    at += 7 + count;
  }
  for (const std::size_t blockBytes :
       {std::size_t{1}, std::size_t{7}, std::size_t{97}, std::size_t{1} << 16}) {
    EXPECT_TRUE(coreReport(hex, "u8:ascii,u32le:ascii", blockBytes, nullptr) == expected)
        << blockBytes;
    TaskThread beside;
    EXPECT_TRUE(coreReport(hex, "narrow,u32le:ascii,u8:ascii", blockBytes, &beside) == expected)
        << blockBytes;
  }
}

// Whether a string sits inside running text is told from the units before its count: up to seven
// bytes before a position the search has yet to decide, where it may have waited for more bytes
// while the window dropped what came before. Along UTF-16 blanks every position waits for a count
// of 8192 units; blocks of every size put the window's drops at every distance from it.
TEST(ShapeFinder, LooksBackOnlyAtBytesTheWindowKeeps) {
  std::string hex;
  for (int k = 0; k < 40000; ++k) hex += "00 20 ";
  hex += "01";
  const std::string whole = reportOf(hex, "u16be:utf16le", hex.size());
  for (std::size_t textBlock = 4000; textBlock < 4200; textBlock += 7) {
    ASSERT_EQ(reportOf(hex, "u16be:utf16le", textBlock), whole) << textBlock;
  }
}

}  // namespace
}  // namespace hexnote
