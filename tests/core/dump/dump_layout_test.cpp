// The tools' layouts: what each reads as, what is set aside around them, what is refused and why,
// what stays a loose dump, and that a `*` line standing for gigabytes drains in bounded pieces.
#include "core/dump/dump_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/dump/text_kind.h"
#include "support/layout_render.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

TextVerdict judgeWhole(std::string_view text) {
  return judgeText(text.substr(0, kSniffSize), text.size() <= kSniffSize);
}

// The pairs a text in `layout` shows, one line of text for each line of bytes; nullopt when a line
// or the end does not fit.
std::optional<std::string> decodeAs(const Layout& layout, std::string_view text) {
  LayoutDecoder decoder(layout);
  std::string pairs;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!decoder.take(text.substr(start, end - start))) return std::nullopt;
    while (decoder.pending()) decoder.drain(pairs, ~std::size_t{0});
    start = end + 1;
  }
  if (!decoder.finish()) return std::nullopt;
  while (decoder.pending()) decoder.drain(pairs, ~std::size_t{0});
  return pairs;
}

std::string withoutLineFeeds(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

// The pairs a text shows when it is taken for a layout, "loose" or "refused" otherwise.
std::string readAs(std::string_view text, std::string* name = nullptr) {
  const TextVerdict verdict = judgeWhole(text);
  if (verdict.kind == TextVerdict::Kind::Loose) return "loose";
  if (verdict.kind == TextVerdict::Kind::Refused) return "refused";
  if (name != nullptr) *name = verdict.layout.describe();
  return withoutLineFeeds(decodeAs(verdict.layout, text).value_or("unreadable"));
}

constexpr const char* kHexdump =
    "00000000  05 00 68 65 6c 6c 6f 00  00 00 00 00 00 00 00 00  |..hello.........|\n"
    "00000010  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
    "*\n"
    "00000040  00 00 00 00 00 00 00 03  00 00 00 61 00 62 00 63  |...........a.b.c|\n"
    "00000050  00 ff                                             |..|\n"
    "00000052\n";
constexpr const char* kHexdumpPairs =
    "050068656c6c6f0000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000003000000610062006300ff";

constexpr const char* kHexylPairs =
    "68656c6c6f00017f80ff090a201b7e4100000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000616263";
constexpr const char* kSaved =
    "68656c6c6f2c20776f726c640000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000006162";

// One dump of each layout, as its tool writes it.
TEST(DumpLayout, EachLayoutReadsAsTheBytesItShows) {
  struct Case {
    std::string text;
    const char* name;  // what messages call it
    const char* pairs;
  };
  const Case kCases[] = {
      {"00000000: 0500 6865 6c6c 6f00  ..hello.\n00000008: 41                   A\n", "xxd -c 8",
       "050068656c6c6f0041"},
      {"00000000: 05006865 6C6C  ..hell\r\n00000006: 6F             o\r\n", "xxd -g 4 -c 6",
       "050068656C6C6F"},
      {"00000003: 65 6c 6c 6f  ello\n", "xxd -g 1 -c 4", "656c6c6f"},
      {"00000000: 65680005 006f6c6c  ..hello.\n00000008:       41           A\n", "xxd -e -c 8",
       "050068656c6c6f0041"},
      {kHexdump, "hexdump -C", kHexdumpPairs},
      {"0000000 0005 6568 6c6c 006f\n0000007\n", "hexdump", "050068656c6c6f"},
      {"0000000    0005    6568\n0000004\n", "hexdump -x", "05006865"},
      {"0000000 000005 062550 066154 000157\n0000010\n", "od", "050068656c6c6f00"},
      {"0000000 0005 6568\n0000004\n", "hexdump", "05006865"},
      {"0000000 0005 6568 6c6c 0a6f 0000 0000 0000 0000\n0000016 0041\n0000017\n", "od -A d -t x2",
       "050068656c6c6f0a000000000000000041"},
      {"000000 05 00 68 65 6c 6c 6f 00 00 00 00 00 00 00 00 00  >..hello.........<\n"
       "000010 41 42                                            >AB<\n000012\n",
       "od -A x -t x1z", "050068656c6c6f0000000000000000004142"},
      {" 05 00 68 65 6c 6c 6f 00 00 00 00 00 00 00 00 00\n 41\n", "od -A n -t x1",
       "050068656c6c6f00000000000000000041"},
      {"unsigned char a_bin[] = {\n  0x05, 0x00, 0x68,\n  0x69\n};\nunsigned int a_bin_len = 4;\n",
       "xxd -i", "05006869"},
      {"unsigned char x[] = {\n  0X6C, 0X6F\n};\nunsigned int x_len = 2;", "xxd -i", "6C6F"},
      {"0000  05 00 68 65 6c 6c 6f 00 00 00 00 00 00 00 00 00   ..hello.........\n"
       "0010  41                                                A\n\n"
       "0000  42 43                                             BC\n",
       "tshark -x",
       "050068656c6c6f00000000000000000041"
       "4243"},
      {"12:00:00.000000 IP 10.0.0.1.1 > 10.0.0.2.2: UDP, length 2\n"
       "\t0x0000:  4500 0068 656c 6c6f 2000 0000 0000 0000  E..hello........\n"
       "\t0x0010:  41                                       A\n"
       "12:00:01.000000 IP 10.0.0.1.1 > 10.0.0.2.2: UDP, length 0\n"
       "\t0x0000:  4243                                     BC\n",
       "tcpdump -X",
       "45000068656c6c6f2000000000000000"
       "41"
       "4243"},
      {"20000000 05 00 68 65  ..he\n20000004 6c 6c 6f 20  llo\n20000008 41           A\n",
       "a dump of offsets and bytes", "050068656c6c6f2041"},
      {"0x1000: 05 00 68 65 6c\n", "a dump of offsets and bytes", "050068656c"},
      // Made by xxd -d -c 8, xxd -a -c 8, xxd -i -C -c 4, od -A x -t x1 -w8, od -t x4 and
      // od -A x -t x8 of the same 79 bytes: "hello, world", 65 zeros, "ab".
      {"00000000: 6865 6c6c 6f2c 2077  hello, w\n00000008: 6f72 6c64 0000 0000  orld....\n"
       "00000016: 0000 0000 0000 0000  ........\n",
       "xxd -d -c 8", "68656c6c6f2c20776f726c64000000000000000000000000"},
      {"00000000: 6865 6c6c 6f2c 2077  hello, w\n00000008: 6f72 6c64 0000 0000  orld....\n"
       "00000010: 0000 0000 0000 0000  ........\n*\n00000048: 0000 0000 0061 62    .....ab\n",
       "xxd -c 8", kSaved},
      {"unsigned char S_BIN[] = {\n  0x68, 0x65, 0x6c, 0x6c,\n  0x6f\n};\n"
       "unsigned int S_BIN_LEN = 5;\n",
       "xxd -i", "68656c6c6f"},
      {"000000 68 65 6c 6c 6f 2c 20 77\n000008 6f 72 6c 64 00 00 00 00\n"
       "000010 00 00 00 00 00 00 00 00\n*\n000048 00 00 00 00 00 61 62\n00004f\n",
       "od -A x -t x1 -w8", kSaved},
      {"0000000 6c6c6568 77202c6f 646c726f 00000000\n0000020 00000000 00000000 00000000 00000000\n"
       "*\n0000100 00000000 00000000 00000000 00626100\n0000117\n",
       "od -t x4", kSaved},
      {"000000 77202c6f6c6c6568 00000000646c726f\n000010 0000000000000000 0000000000000000\n*\n"
       "000040 0000000000000000 0062610000000000\n00004f\n",
       "od -A x -t x8", kSaved},
      // A table whose last text column looks like pairs; a packet analyser's copy, whose text
      // column starts with a blank byte.
      {"00000000  41 42 43 44 45 46 47 48  ABCDEFGH\n00000008  31 32 20 33 34  12 34\n",
       "a dump of offsets and bytes", "41424344454647483132203334"},
      {"0000   00 11 22 33 44 55 66 77 88 99 aa bb 08 00 45 00   ..\"3DUfw......E.\n"
       "0010   20 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f    abcdefghijklmno\n",
       "a dump of offsets and bytes",
       "00112233445566778899aabb0800450020616263646566676869"
       "6a6b6c6d6e6f"},
      // Made by hexyl 0.8.0 (hexyl --color never, and --border none -o 0x100) of 59 bytes:
      // "hello", controls, bytes above 0x7f, white space, 40 zeros, "abc".
      {"\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u252c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2510\n"
       "\u250200000000\u2502 68 65 6c 6c 6f 00 01 7f \u250a 80 ff 09 0a 20 1b 7e 41 "
       "\u2502hello0\u2022\u2022\u250a\u00d7\u00d7__ \u2022~A\u2502\n"
       "\u250200000010\u2502 00 00 00 00 00 00 00 00 \u250a 00 00 00 00 00 00 00 00 "
       "\u250200000000\u250a00000000\u2502\n"
       "\u2502*       \u2502                         \u250a                         \u2502        "
       "\u250a        \u2502\n"
       "\u250200000030\u2502 00 00 00 00 00 00 00 00 \u250a 61 62 63                "
       "\u250200000000\u250aabc     \u2502\n"
       "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u2534\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2518\n",
       "hexyl", kHexylPairs},
      {" 00000100  68 65 6c 6c 6f 00 01 7f   80 ff 09 0a 20 1b 7e 41  hello0\xE2"
       "\x80"
       "\xA2"
       "\xE2"
       "\x80"
       "\xA2"
       " \xC3"
       "\x97"
       "\xC3"
       "\x97"
       "__ \xE2"
       "\x80"
       "\xA2"
       "~A \n"
       " 00000110  00 00 00 00 00 00 00 00   00 00 00 00 00 00 00 00  00000000 00000000 \n"
       " *                                                                              \n"
       " 00000130  00 00 00 00 00 00 00 00   61 62 63                 00000000 abc      \n"
       "",
       "hexyl --border none", kHexylPairs},
      // Format-Hex is not on this machine: its documented output for 'Hello World' (PowerShell 7)
      // and a file (Windows PowerShell 5.1), as its manual shows them.
      {"   Label: String (System.String) <2944BEC3>\n\n"
       "          Offset Bytes                                           Ascii\n"
       "                 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
       "          ------ ----------------------------------------------- -----\n"
       "0000000000000000 48 65 6C 6C 6F 20 57 6F 72 6C 64                Hello World\n",
       "Format-Hex", "48656C6C6F20576F726C64"},
      {"           Path: C:\\Test\\File.t7f\n\n"
       "           00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n\n"
       "00000000   25 50 44 46 2D 31 2E 35 0D 0A 25 B5 B5 B5 B5 0D  %PDF-1.5..%????.\n"
       "00000010   0A 31 20 30 20 6F 62 6A 0D 0A 3C 3C 2F 54 79 70  .1 0 obj..<</Typ\n",
       "Format-Hex of Windows PowerShell 5.1",
       "255044462D312E350D0A25B5B5B5B50D0A312030206F626A0D0A3C3C2F547970"},
  };
  for (const Case& c : kCases) {
    std::string name;
    EXPECT_EQ(readAs(c.text, &name), c.pairs) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
  // hexyl in colour, as a terminal shows it: a colour before each column, the plain after it.
  std::string coloured;
  const Case& hexyl = *std::find_if(std::begin(kCases), std::end(kCases), [](const Case& c) {
    return std::string_view(c.name) == "hexyl";
  });
  for (const char c : hexyl.text) {
    coloured += c;
    if (c == '\x82' || c == '\x8A') coloured += "\x1B[38;5;242m";
    if (c == ' ') coloured += "\x1B[0m";
  }
  EXPECT_EQ(readAs(coloured), kHexylPairs) << coloured;
}

// Random bytes written by each tool with random settings read back as the same bytes; whatever
// layout a text is taken for writes exactly that text for them. Where the groups of xxd -e and
// xxd -g read two ways, the text is refused, and does read the other way too.
TEST(DumpLayout, RandomBytesInEveryLayoutReadBack) {
  std::mt19937 random(19);
  for (int round = 0; round < 600; ++round) {
    std::vector<std::string> pairs;
    const bool upper = random() % 4 == 0;
    const std::size_t size = 1 + random() % 300;
    while (pairs.size() < size) {
      const std::size_t run = random() % 4 == 0 ? random() % 80 : 1;
      const unsigned value = random() % 3 == 0 ? 0 : random() % 256;
      char pair[3];
      std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", value);
      pairs.insert(pairs.end(), run, pair);
    }
    pairs.resize(size);
    Layout layout;
    const LayoutKind kinds[] = {LayoutKind::Xxd,          LayoutKind::HexdumpCanonical,
                                LayoutKind::HexdumpWords, LayoutKind::Od,
                                LayoutKind::CArray,       LayoutKind::Tshark,
                                LayoutKind::Tcpdump,      LayoutKind::Hexyl,
                                LayoutKind::FormatHex};
    layout.kind = kinds[random() % 9];
    // The tools that write upper-case digits: xxd -u and xxd -i -u; Format-Hex, only those.
    if (upper && layout.kind != LayoutKind::Xxd && layout.kind != LayoutKind::CArray &&
        layout.kind != LayoutKind::FormatHex) {
      layout.kind = LayoutKind::Xxd;
    }
    if (layout.kind == LayoutKind::FormatHex) {
      for (std::string& pair : pairs) {
        for (char& c : pair) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    layout.upper = upper || layout.kind == LayoutKind::FormatHex;
    layout.border = static_cast<Border>(random() % 3);
    layout.version = random() % 2 == 0 ? 5 : 7;
    layout.columns = static_cast<unsigned>(layout.kind == LayoutKind::Xxd      ? 1 + random() % 40
                                           : layout.kind == LayoutKind::CArray ? 1 + random() % 16
                                                                               : 16);
    const unsigned groups[] = {1, 2, 4, 8, layout.columns};
    layout.group = groups[random() % 5];
    layout.swapped = layout.kind == LayoutKind::Xxd && layout.group > 1 &&
                     (layout.group & (layout.group - 1)) == 0 &&
                     layout.columns % layout.group == 0 && random() % 2 == 0;
    layout.paddedWords = random() % 2 == 0;
    layout.radix = static_cast<OdRadix>(random() % 4);
    layout.unit = static_cast<OdUnit>(random() % 6);
    // od -w: a width that is a whole number of its words.
    if (layout.kind == LayoutKind::Od && random() % 3 == 0) {
      const unsigned word = layout.unit == OdUnit::Word4                                      ? 4
                            : layout.unit == OdUnit::Word8                                    ? 8
                            : layout.unit == OdUnit::Word || layout.unit == OdUnit::OctalWord ? 2
                                                                                              : 1;
      layout.columns = word * (1 + static_cast<unsigned>(random() % (32 / word)));
    }
    layout.decimal = layout.kind == LayoutKind::Xxd && random() % 4 == 0;
    layout.textColumn = random() % 2 == 0;
    const bool offsets = layout.kind != LayoutKind::CArray && layout.kind != LayoutKind::Tshark &&
                         layout.kind != LayoutKind::Tcpdump && layout.kind != LayoutKind::FormatHex;
    layout.firstOffset = offsets && random() % 3 == 0 ? random() % 100000 : 0;
    if (layout.kind == LayoutKind::Od && layout.radix == OdRadix::None) layout.firstOffset = 0;
    layout.name = "data_bin";
    const bool squeeze =
        (layout.kind == LayoutKind::HexdumpCanonical || layout.kind == LayoutKind::HexdumpWords ||
         layout.kind == LayoutKind::Xxd || layout.kind == LayoutKind::Hexyl ||
         (layout.kind == LayoutKind::Od && layout.radix != OdRadix::None)) &&
        random() % 3 != 0;
    const std::string text = test::renderLayout(layout, pairs, squeeze);
    std::string joined;
    for (const std::string& pair : pairs) joined += pair;
    const TextVerdict verdict = judgeWhole(text);
    if (verdict.kind == TextVerdict::Kind::Refused && layout.kind == LayoutKind::Od &&
        layout.radix == OdRadix::None && layout.unit != OdUnit::Byte &&
        layout.unit != OdUnit::ByteText &&
        (pairs.size() % (layout.unit == OdUnit::Word4   ? 4
                         : layout.unit == OdUnit::Word8 ? 8
                                                        : 2) !=
             0 ||
         pairs.back() == "00")) {
      EXPECT_NE(verdict.reason.find("a byte od added"), std::string::npos) << text;
      continue;
    }
    // A text that reads as other bytes in two ways (xxd -e and xxd -g where the text column
    // shows no letter, octal and decimal offsets around a * line, a line of digits that is a loose
    // dump too) is refused rather than guessed at; the writer's reading is one of them.
    if (verdict.kind == TextVerdict::Kind::Refused) {
      EXPECT_TRUE(verdict.reason.find("as other bytes") != std::string::npos ||
                  verdict.reason.find("read two ways") != std::string::npos)
          << verdict.reason << "\n"
          << text;
      EXPECT_EQ(withoutLineFeeds(decodeAs(layout, text).value_or("")), joined) << text;
      continue;
    }
    ASSERT_EQ(verdict.kind, TextVerdict::Kind::Layout) << layout.describe() << "\n" << text;
    EXPECT_EQ(withoutLineFeeds(decodeAs(verdict.layout, text).value_or("")), joined) << text;
    if (verdict.layout.kind != LayoutKind::Offsets) {
      // One line of xxd -d reads as xxd's too, and one of od -A d as od's, at another first
      // offset: the same bytes.
      const Layout& taken = verdict.layout;
      if (taken.decimal == layout.decimal && taken.radix == layout.radix) {
        EXPECT_EQ(taken.firstOffset, layout.firstOffset) << text;
      }
      EXPECT_EQ(test::renderLayout(taken, pairs, squeeze), text)
          << "taken for " << taken.describe() << ", written by " << layout.describe();
    }
  }
}

// A line as `unexpand -a` writes it: each run of two blanks or more that reaches a column of
// eight as a tab.
std::string unexpand(const std::string& line) {
  std::string out;
  std::size_t blanks = 0;
  std::size_t column = 0;
  for (const char c : line) {
    if (c == ' ') {
      ++blanks;
      if (++column % 8 == 0) {
        out += blanks >= 2 ? std::string("\t") : std::string(blanks, ' ');
        blanks = 0;
      }
      continue;
    }
    out.append(blanks, ' ');
    blanks = 0;
    out += c;
    column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
  }
  return out + std::string(blanks, ' ');
}

// Blank lines, `#` lines, comments after a line, trailing blanks, CR LF, a byte-order mark and a
// missing last line feed, anywhere in a tool's dump, change nothing of what it shows.
TEST(DumpLayout, NotesAndLineEndsAroundALayoutAreSetAside) {
  const std::string texts[] = {
      kHexdump,
      "00000000: 0500 6865 6c6c 6f00 0000 0000 0000 0000  ..hello.........\n"
      "00000010: 0000 0300 0000 6100 6200 6300           ......a.b.c.\n",
      "0000000 000005 062550 066154 000157\n0000010 000003 000141\n0000014\n",
      "unsigned char a_bin[] = {\n  0x05, 0x00, 0x68,\n  0x69\n};\nunsigned int a_bin_len = 4;\n",
      "12:00:00.000000 IP 10.0.0.1.1 > 10.0.0.2.2: UDP, length 2\n"
      "\t0x0000:  4500 0068 656c 6c6f 2000 0000 0000 0000  E..hello........\n"
      "\t0x0010:  41                                       A\n",
  };
  for (const std::string& text : texts) {
    const std::string expected = readAs(text);
    ASSERT_NE(expected, "loose");
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    std::string noted = "\n# a note\n   \n";
    std::string crlf = "\xEF\xBB\xBF";
    for (std::size_t k = 0; k < lines.size(); ++k) {
      noted += lines[k] + (k == 1 ? "   # about this line  \n" : "\n");
      if (k == 1) noted += "\n  # in the middle\n\t\n";
      crlf += lines[k] + (k + 1 < lines.size() ? "\r\n" : "");
    }
    noted += "# the end\n\n";
    EXPECT_EQ(readAs(noted), expected) << noted;
    EXPECT_EQ(readAs(crlf), expected) << crlf;
    // Pasted from elsewhere: indented by blanks or a tab, its blanks as NBSP, runs of blanks
    // as tabs (unexpand -a), a byte-order mark where two files were joined.
    std::string indented, tabbed, nbsp, unexpanded, joined;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      indented += "   " + lines[k] + "\n";
      tabbed += "\t" + lines[k] + "\n";
      for (const char c : lines[k]) nbsp += c == ' ' ? std::string("\xC2\xA0") : std::string(1, c);
      nbsp += "\n";
      unexpanded += unexpand(lines[k]) + "\n";
      joined += (k == 1 ? "\xEF\xBB\xBF" : "") + lines[k] + "\n";
    }
    for (const std::string& variant : {indented, tabbed, nbsp, unexpanded, joined}) {
      EXPECT_EQ(readAs(variant), expected) << variant;
    }
  }
}

// A text that carries offsets but cannot be read as the bytes it shows is refused, with the line
// and what was expected there.
TEST(DumpLayout, TextsThatCannotBeReadAreRefusedWithTheLine) {
  const std::string hexdump = kHexdump;
  const auto replaced = [&hexdump](const std::string& from, const std::string& to) {
    std::string text = hexdump;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t line;
    const char* reason;
  };
  const Case kCases[] = {
      {"groups that read two ways", "00000000: 00000001 00000002                    ........\n", 1,
       "its groups read two ways, as xxd -g 4 and as xxd -e (its text column shows no letter to "
       "tell): dump it again with xxd -g 1"},
      {"an offset inside a line after a * line", replaced("00000040 ", "00000048 "), 4,
       "an offset that is not a whole number of lines after the * line"},
      {"a wrong offset", replaced("00000040 ", "00000050 "), 5,
       "the line should start at 00000060"},
      {"an offset after the line before's end", replaced("00000010 ", "00000020 "), 2,
       "the line should start at 00000010"},
      {"a short line in the middle",
       "00000000: 0500 6865  ..he\n00000004: 6c         l\n00000005: 6c6f       lo\n", 3,
       "a line after a short one"},
      {"a * at the start", "*\n" + hexdump, 1, "a * line where hexdump -C writes none"},
      {"two * lines in a row", replaced("*\n", "*\n*\n"), 4,
       "a * line where hexdump -C writes none"},
      {"no end line", hexdump.substr(0, hexdump.rfind("00000052")), 5,
       "the dump ends before the line of its end offset"},
      {"a wrong text column", replaced("|..hello", "|..hellO"), 1,
       "not a line of hexdump -C as it writes it"},
      {"a pair of another case", replaced("6c 6c 6f", "6C 6c 6f"), 1,
       "digits of another case than the lines before"},
      {"a title in the middle", replaced("*\n", "*\nMemory at 0x40:\n"), 4,
       "not a line of hexdump -C"},
      {"a title in the middle of xxd",
       "00000000: 0500 6865  ..he\nMemory at 0x4:\n\n00000004: 6c6c       ll\n", 2,
       "not a line of xxd -c 4, and the dump goes on after it"},
      {"a damaged last line", replaced("00000050  00 ff", "0000005O  00 ff"), 5,
       "not a line of hexdump -C as it writes it"},
      {"hexdump and od -x read apart by a * line",
       "0000000 0000 0000 0000 0000 0000 0000 0000 0000\n*\n0010000\n", 1,
       "it reads as other bytes as hexdump and as od -t x2 (its offsets do not tell the two "
       "apart): dump it again with -v, or read it with --loose"},
      {"a line and an end offset that are bare pairs too", "000000 05 00 68\n000003\n", 1,
       "it reads as other bytes as od -A x -t x1 and as loose pairs: read it with --loose, or dump "
       "it again with xxd"},
      {"xxd with a * line after other bytes than zeros", "00000000: 4142  AB\n*\n", 2,
       "a * line where xxd -c 2 writes none"},
      {"xxd -a with a * line for one line", "00000000: 0000  ..\n*\n00000004: 4142  AB\n", 3,
       "a * line where xxd -c 2 writes none"},
      {"od's end line that does not add up",
       "000000 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50\n000010 51\n000012\n", 3,
       "the end line should say 11"},
      {"od -A n with a * line", " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n*\n 41\n", 2,
       "a * line in a dump without offsets to tell what it stands for: dump it again with od -v"},
      {"xxd -i with the wrong length",
       "unsigned char a[] = {\n  0x05, 0x00\n};\nunsigned int a_len = 3;\n", 4,
       "the array's length should be 2"},
      {"offsets that skip bytes", "1000: 05 00 68 65\n1008: 00 00 00 61\n", 2,
       "the line should start at 00001004"},
      {"a packet's damaged last line",
       "12:00:00.000000 IP 10.0.0.1.1 > 10.0.0.2.2: UDP, length 2\n\t0x0000:  4500 0068\n"
       "\tOx0004:  41\n",
       3, "not a line of tcpdump -x as it writes it"},
      {"an upper-case pair among tshark's",
       "0000  05 00 68 65 6c 6c 6f 00 00 00 00 00 00 00 00 00   ..hello.........\n"
       "0010  41 4A                                              AJ\n",
       2, "not a line of tshark -x as it writes it"},
      {"a line of no layout", "0x1000: 05 00 6g\n", 1,
       "a line that starts with an offset but fits no dump hexnote reads"},
      {"a * line in borders in od's dump",
       "0000000 0005 6568 6c6c 006f 0000 0000 0000 0000\n"
       "0000020 0005 6568 6c6c 006f 0000 0000 0000 0000\n|*\n0000464\n",
       3, "not a line of od -t x2"},
      {"a mistyped line after the dump", "00000000: 0500 6865  ..he\n00x42\n", 2,
       "not a line of xxd -c 4"},
  };
  for (const Case& c : kCases) {
    const TextVerdict verdict = judgeWhole(c.text);
    EXPECT_EQ(verdict.kind, TextVerdict::Kind::Refused) << c.what;
    EXPECT_EQ(verdict.line, c.line) << c.what;
    EXPECT_EQ(verdict.reason, c.reason) << c.what;
  }
}

// What carries no offsets is a loose dump, read as it always was: the tool's own listing, pairs,
// words of digits, a text of notes; a line of digits alone, whatever its length, is never an
// offset (the `xxd -p` of a few bytes that start with zeros); one line of bytes behind a group is
// never a table (a file's magic number, then bytes).
TEST(DumpLayout, LooseDumpsStayLoose) {
  const char* kTexts[] = {
      "05 00 68 65 6c 6c 6f\n",
      " 08 41 42 01\n00x42\n",  // od -A n's look, then a line of digits that is no title
      // Format-Hex's column heading before od -A n's bytes: a line of bytes, never skipped.
      "  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
      " 00 00 00 00 15 00 00 00 00 00 00 00 00 00 00 00\n 00 ff\n",
      "0x05, 0x00,  # String[5]: \"hello\"\n0x68, 0x65, 0x6c, 0x6c, 0x6f, ",
      "050068656c6c6f0300000061006200630000000000000000000000000000000000\n",
      "0500 6865 6c6c 6f00\n",
      "0000 05 00 68 65\n",
      "# only notes\n\n",
      "",
      "A0 B1\r\nC2\r\n",
      "0000000\n",
      "000000\n",
      "00000010\n",
      "0000ab\n",
      "0000000a\n",
      "00000005\n",
      "0000000000000010\n",
      "00000010\n00000020\n",
      "cafebabe 00 00 00 34\n",
      "7f454c46 02 01 01 00\n",
      "89504e47 0d 0a 1a 0a\n",
      "00000010 05 00 68 65\n",
      "000000 41 42\n000003\n",
      "7f454c46 02010100 00000000 00000000\n03003e00 01000000 00000000 00000000\n",
      "Saved header\n00000010 05 00 68 65\n",
  };
  for (const char* text : kTexts) EXPECT_EQ(readAs(text), "loose") << text;
}

// Lines around a dump that hold no bytes are set aside: a title, a shell prompt, Markdown fences,
// the tools' own header lines.
TEST(DumpLayout, FramingAroundADumpIsSetAside) {
  const std::string xxd =
      "00000000: 0500 6865 6c6c 6f00 0000 0000 0000 0000  ..hello.........\n"
      "00000010: 0000 0300 0000 6100 6200 6300           ......a.b.c.\n";
  const std::string pairs = readAs(xxd);
  const std::string framed[] = {
      "$ xxd save.bin\n" + xxd + "$ \n",
      "Save header, as dumped:\n\n```\n" + xxd + "```\n",
      "Memory at 0x1000:\n" + xxd,
      "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n" + xxd + "--\nend of dump\n",
  };
  for (const std::string& text : framed) EXPECT_EQ(readAs(text), pairs) << text;
  EXPECT_EQ(readAs("Memory at 0x1000:\n" + std::string(kHexdump) + "(end)\n"), kHexdumpPairs);
  // tcpdump -v writes a second header line, indented, before each packet's bytes.
  EXPECT_EQ(readAs("12:00:00.000000 IP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto UDP "
                   "(17), length 30)\n"
                   "    10.0.0.1.1 > 10.0.0.2.2: UDP, length 2\n"
                   "\t0x0000:  4500 001e\n"),
            "4500001e");
}

// The tools' whole output for no bytes shows no bytes, where it is more than a line of digits.
TEST(DumpLayout, AToolsOutputForNoBytesIsEmpty) {
  EXPECT_EQ(readAs("unsigned char empty_bin[] = {\n};\nunsigned int empty_bin_len = 0;\n"), "");
}

// Whether a text is read never depends on its size: a dump of offsets is one above 64 KiB as below.
TEST(DumpLayout, TheVerdictDoesNotDependOnTheSize) {
  for (const unsigned rows : {4u, 8000u}) {
    std::string text;
    char line[80];
    for (unsigned row = 0; row < rows; ++row) {
      std::snprintf(line, sizeof line, "%08x 05 00 68 65 6c 6c 6f 00\n", 0x20000000 + row * 8);
      text += line;
    }
    EXPECT_EQ(judgeWhole(text).kind, TextVerdict::Kind::Layout) << rows;
    EXPECT_EQ(judgeWhole(text).layout.firstOffset, 0x20000000u) << rows;
  }
}

// A * line may stand for gigabytes: what it shows comes out in bounded pieces.
TEST(DumpLayout, AStarLineDrainsInBoundedPieces) {
  const std::string text =
      "000000 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n*\n4000000\n";  // 64 MiB
  const TextVerdict verdict = judgeWhole(text);
  ASSERT_EQ(verdict.kind, TextVerdict::Kind::Layout);
  LayoutDecoder decoder(verdict.layout);
  std::uint64_t rows = 0;
  std::size_t largest = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    ASSERT_TRUE(decoder.take(std::string_view(text).substr(start, end - start)));
    while (decoder.pending()) {
      std::string out;
      decoder.drain(out, 1 << 16);
      largest = std::max(largest, out.size());
      rows += static_cast<std::uint64_t>(std::count(out.begin(), out.end(), '\n'));
    }
    start = end + 1;
  }
  EXPECT_TRUE(decoder.finish());
  EXPECT_EQ(rows, (std::uint64_t{64} << 20) / 16);
  EXPECT_LE(largest, (1u << 16) + 33);
}

}  // namespace
}  // namespace hexnote
