// The layouts of the dumps people already have, read as the bytes they show: the output of `xxd`
// (any -c, -g, -u, -s, -a, -d and -e), `hexdump -C`, `hexdump` and `hexdump -x`, `od` with any
// address radix, width and -t x1, x1z, x2, x4, x8 or its octal words, `xxd -i FILE`, `hexyl`,
// PowerShell's Format-Hex, the packet dumps of `tshark -x` and `tcpdump -x`, -xx, -X and -XX, and
// any dump whose lines start with an offset and hold byte pairs (layout_table lists them all).
// Read by the loose rules, their offsets and text columns would become bytes.
//
// A text is taken for one of them when every line fits it: the offsets, the spacing, the text
// column, the case, as the tool writes them. Blank lines, lines of `#` comments, comments at the
// end of a line, trailing blanks, CR LF line ends and byte-order marks are set aside first, and so
// are lines around the dump that hold no bytes (a title, a shell prompt, a Markdown fence). A text
// that plainly carries offsets but fits no layout, or reads two ways, is refused with the line and
// what was expected there, never read loosely: its offsets would become bytes. A line of digits
// alone is never an offset, and one line of bytes is never a table: such texts are loose dumps.
#ifndef HEXNOTE_CORE_DUMP_DUMP_LAYOUT_H_
#define HEXNOTE_CORE_DUMP_DUMP_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexnote {

namespace layout {
struct Line;
}

enum class LayoutKind {
  Xxd,               // 00000000: 6865 6c6c 6f0a  hello.
  HexdumpCanonical,  // 00000000  68 65 6c 6c 6f 0a  |hello.|  (hexdump -C)
  HexdumpWords,      // 0000000 6568 6c6c 0a6f  (hexdump, hexdump -x: little-endian words)
  Od,                // 0000000 062550 066154 005157  (od, with any -A and -t x1, x1z, x2)
  CArray,            // unsigned char NAME[] = { 0x68, 0x65, ... };  (xxd -i FILE)
  Tshark,            // 0000  68 65 6c 6c 6f 0a   hello.  (tshark -x, a packet at a time)
  Tcpdump,           // <TAB>0x0000:  6865 6c6c 6f0a  hello.  (tcpdump -x, -xx, -X, -XX)
  Offsets,           // 1000: 68 65 6c 6c 6f 0a  (any offset, then byte pairs, then maybe text)
  Hexyl,      // │00000000│ 68 65 6c 6c 6f 0a ┊ │hello__┊│  (hexyl, any border, colours)
  FormatHex,  // 00000000   68 65 6C 6C 6F 0A  hello.  (PowerShell's Format-Hex)
};

// What hexyl draws its columns with.
enum class Border { Unicode, Ascii, None };

// How od numbers its lines, and what its units are.
enum class OdRadix { Octal, Decimal, Hex, None };
enum class OdUnit { Byte, ByteText, Word, OctalWord, Word4, Word8 };

struct Layout {
  LayoutKind kind = LayoutKind::Xxd;
  unsigned columns = 16;            // bytes on a full line (xxd, xxd -i, od -w)
  unsigned group = 2;               // bytes in a group (xxd)
  bool swapped = false;             // xxd -e: each group written as a little-endian number
  bool decimal = false;             // xxd -d: offsets in decimal
  Border border = Border::Unicode;  // hexyl
  unsigned version = 7;             // Format-Hex: Windows PowerShell 5.1's, or PowerShell 7's
  bool paddedWords = false;         // hexdump -x: a word in eight places, not five
  OdRadix radix = OdRadix::Octal;
  OdUnit unit = OdUnit::Word;
  bool textColumn = false;         // tcpdump -X and -XX; a dump of offsets with a text column
  bool upper = false;              // the digits of the pairs are upper-case
  std::uint64_t firstOffset = 0;   // the offset the dump gives its first byte
  std::uint64_t leadingLines = 0;  // lines before the dump that are no part of it (a title, ...)
  std::string name;                // of the C array

  // What a message calls it: "xxd -g 4", "od -A d -t x2", "tcpdump -X", ...
  std::string describe() const;
};

// The longest line any of these layouts has, with room to spare; a longer one fits none.
constexpr std::size_t kLongestLayoutLine = 4096;

// Reads a text in a layout line by line into the pairs it shows, as they are typed: one line of
// text for each line of bytes, which the loose rules read back into exactly those bytes.
class LayoutDecoder {
 public:
  // `linesBefore`: how many lines of the text stand before the first it is given.
  explicit LayoutDecoder(Layout layout, std::uint64_t linesBefore = 0)
      : layout_(std::move(layout)), line_(linesBefore) {}

  // Takes the next line of the text, without its line feed. False when it does not fit the
  // layout where it stands (then failure() says why). What it shows is then had from drain().
  bool take(std::string_view line);

  // Whether the lines taken show something to drain now.
  bool pending() const { return repeats_ > 0 || !ready_.empty(); }
  // How many characters drain() has still to give for the lines taken so far.
  std::uint64_t pendingSize() const { return repeats_ * repeated_.size() + ready_.size(); }
  // Appends what the lines taken show to `out`, until `out` holds about `budget` characters: a `*`
  // line can stand for gigabytes.
  void drain(std::string& out, std::size_t budget);

  // The text has ended: false unless it ended as the layout ends (then failure() says why). What
  // the last lines show is then had from drain().
  bool finish();

  // The line taken last, from 1, counting the lines set aside too; once a line failed, that line.
  std::uint64_t line() const { return failedLine_ != 0 ? failedLine_ : line_; }
  // Why the last line or the end did not fit.
  const std::string& failure() const { return failure_; }
  // The text plainly is in the layout, but what a line stands for cannot be told (od -A n's `*`):
  // such a text is refused rather than read loosely.
  bool unreadable() const { return unreadable_; }

  const Layout& layout() const { return layout_; }

 private:
  bool fail(std::string why, std::uint64_t line = 0);
  bool takeLine(std::string_view line);
  bool takeRow(std::string_view line);
  bool takeStar();
  bool afterStar(const layout::Line& line, std::uint64_t& repeats);
  bool takeEndLine(const layout::Line& line, std::uint64_t repeats);
  bool takeCArray(std::string_view line);
  bool takeArrayBytes(std::string_view line);
  bool takePacket(std::string_view line, bool tabbed);
  // A line of tcpdump -x that shows its bytes with their text, as -X would; `line` then holds them.
  bool truncatedPacketLine(std::string_view text, layout::Line& line);
  // Whether `frame`, the first bytes of a packet shown again from 0x0000, is an Ethernet frame
  // that holds `shown`, the pairs shown before it, right after its header.
  static bool framesAgain(std::string_view shown, std::string_view frame);
  bool keepCase(std::string_view pairs);
  void hold(const std::string& pairs);

  Layout layout_;
  std::uint64_t line_ = 0;
  std::uint64_t failedLine_ = 0;
  std::string failure_;
  std::uint64_t trailing_ = 0;  // the first line after the bytes that held none, while no more came
  bool started_ = false;
  bool headerSince_ = false;  // a packet's line (or a blank one) since the last line of bytes
  bool ended_ = false;        // the end line (hexdump, od) or the length (C array) was taken
  bool repeating_ = false;    // a `*` line was taken: the previous line repeats up to the next one
  bool closed_ = false;       // the C array's "};" was taken
  bool lastTaken_ = false;    // the C array's last line of bytes was taken
  bool unreadable_ = false;
  bool caseSeen_ = false;   // a letter among the digits has been seen (and fixed `upper`)
  std::uint64_t next_ = 0;  // the offset the next line of bytes must have
  std::string previous_;    // the last line's pairs, for a `*` line
  std::string held_;        // the last line's pairs, until the next line tells how many are bytes
  std::uint64_t repeats_ = 0;  // lines of repeated_ not drained yet
  std::string repeated_;
  std::string ready_;  // pairs to drain, after the repeats, a line of text each
  std::string scratch_;
  std::string blanks_;  // a line with its tabs and Unicode spaces as blanks
};

// What a text is, from its start (`head`, its first characters; `whole` when that is all of it).
struct TextVerdict {
  enum class Kind {
    Loose,    // read by the loose rules
    Layout,   // in `layout`
    Refused,  // plainly a dump of offsets that fits no layout, or reads two ways
  };
  Kind kind = Kind::Loose;
  Layout layout;
  std::uint64_t line = 0;  // where a refused text fails, from 1; 0 when not one line's fault
  std::string reason;      // and what was expected there
};
// How much of `text` (the start of a text, or all of it when `whole`) is whole lines that are
// blank or `#` comments, before anything else; `lines` is set to how many.
std::size_t notesAtStart(std::string_view text, bool whole, std::uint64_t& lines);

// `head` starts at line `firstLine` of the text (from 1): the lines before it are blank or `#`
// lines, however many there are.
TextVerdict judgeText(std::string_view head, bool whole, std::uint64_t firstLine = 1);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_DUMP_LAYOUT_H_
