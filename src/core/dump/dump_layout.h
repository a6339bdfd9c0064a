// The layouts of the dumps people already have, read as the bytes they show: the output of `xxd`
// (any -c, -g, -u, -s), `hexdump -C`, `od -A x -t x1z` and `od -A x -t x1` (with `*` lines for
// repeated lines, and without), and `xxd -i FILE`. Read by the loose rules, their offsets and text
// columns would become bytes.
//
// A text is taken for one of them only when it fits it exactly, every line: the offsets, the
// spacing, the text column, the case. The layout is recognised from the start of the text and held
// to the end; a later line that breaks it makes the text unreadable rather than half loosely read.
#ifndef HEXNOTE_CORE_DUMP_DUMP_LAYOUT_H_
#define HEXNOTE_CORE_DUMP_DUMP_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexnote {

enum class LayoutKind {
  Xxd,      // 00000000: 6865 6c6c 6f0a  hello.
  Hexdump,  // 00000000  68 65 6c 6c 6f 0a  |hello.|  (hexdump -C)
  OdText,   // 000000 68 65 6c 6c 6f 0a  >hello.<  (od -A x -t x1z)
  Od,       // 000000 68 65 6c 6c 6f 0a            (od -A x -t x1)
  CArray,   // unsigned char NAME[] = { 0x68, 0x65, ... };  (xxd -i FILE)
};

struct Layout {
  LayoutKind kind = LayoutKind::Xxd;
  unsigned columns = 16;  // bytes on a full line
  unsigned group = 2;     // bytes in a group (xxd)
  bool upper = false;     // the digits of the pairs are upper-case
  std::uint64_t firstOffset = 0;
  std::string name;  // of the C array
};

// The longest line any of these layouts has, with room to spare; a longer one fits none.
constexpr std::size_t kLongestLayoutLine = 4096;

// Reads a text in a layout line by line into the pairs it shows, as they are typed: one line of
// text for each line of bytes, which the loose rules read back into exactly those bytes.
class LayoutDecoder {
 public:
  explicit LayoutDecoder(Layout layout) : layout_(std::move(layout)) {}

  // The layout a text whose first line is `line` (without its line feed) may be in.
  static std::optional<Layout> recognise(std::string_view line);

  // Takes the next line, without its line feed. False when the line does not fit the layout where
  // it stands. What it shows is then had from drain().
  bool take(std::string_view line);

  // Whether the lines taken show something not yet drained.
  bool pending() const { return repeats_ > 0 || !row_.empty(); }
  // Appends what the lines taken show to `out`, until `out` holds about `budget` characters: a `*`
  // line can stand for gigabytes.
  void drain(std::string& out, std::size_t budget);
  // Forgets what the lines taken show.
  void discard() {
    repeats_ = 0;
    row_.clear();
  }

  // The text has ended: false unless it ended as the layout ends.
  bool finish() const;

  const Layout& layout() const { return layout_; }

 private:
  bool takeRows(std::string_view line);
  bool takeCArray(std::string_view line);
  bool keepCase(bool upper);

  Layout layout_;
  bool started_ = false;
  bool ended_ = false;       // the end line (hexdump, od) or the length (C array) was taken
  bool repeating_ = false;   // a `*` line was taken: the previous line repeats up to the next one
  bool lastTaken_ = false;   // the C array's last line of bytes was taken
  bool closed_ = false;      // the C array's "};" was taken
  bool caseSeen_ = false;    // a letter among the digits has been seen (and fixed `upper`)
  std::uint64_t next_ = 0;   // the offset the next line of bytes must have
  std::string previousRow_;  // the last line of bytes as it is drained
  std::size_t previousCount_ = 0;        // and how many bytes it holds
  std::vector<std::string_view> pairs_;  // of the line being taken; kept for its room
  std::string rendered_;                 // the line as the tool would write it
  std::uint64_t repeats_ = 0;            // lines of repeatedRow_ not drained yet
  std::string repeatedRow_;
  std::string row_;  // the last line's pairs, not drained yet, after the repeats
};

// The layout of a text from its start (`head`, the first characters of the text; `whole` when it
// is all of it): the one whose lines fit it all the way, or none, for a text read by the loose
// rules.
std::optional<Layout> detectLayout(std::string_view head, bool whole);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_DUMP_LAYOUT_H_
