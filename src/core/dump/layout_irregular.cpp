// The layouts whose lines are not one row after another: a C array (xxd -i), with its head, its
// end and its length around the bytes, and the packet tools' dumps, a packet at a time among the
// packets' header lines.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/dump/dump_layout.h"
#include "core/dump/layout_table.h"
#include "core/dump/layout_text.h"

namespace hexnote {

using layout::Line;

bool LayoutDecoder::truncatedPacketLine(std::string_view text, Line& line) {
  Layout withText = layout_;
  withText.textColumn = true;
  return layout::lineFits(withText, text, line, scratch_);
}

bool LayoutDecoder::framesAgain(std::string_view shown, std::string_view frame) {
  // An Ethernet frame whose type field is a length (an 802.3 frame) with the bytes shown first
  // right after its 14-byte header, where an 802.2 LLC header stands: as many as the line holds.
  if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
  constexpr std::size_t kHeader = 2 * 14;
  if (shown.size() < 4 || frame.size() < kHeader + 4) return false;
  std::uint32_t length = 0;
  for (std::size_t k = 24; k < kHeader; ++k) {
    length = length << 4 | static_cast<std::uint32_t>(layout::hexValue(frame[k]));
  }
  const std::size_t compared = std::min(shown.size(), frame.size() - kHeader);
  for (std::size_t k = 0; k < compared; ++k) {
    if (layout::hexValue(shown[k]) != layout::hexValue(frame[kHeader + k])) return false;
  }
  return length <= 1500;
}

bool LayoutDecoder::takePacket(std::string_view text, bool tabbed) {
  // Lines that do not start as a line of bytes does are the packets' headers; one that does is
  // read as one, or refused, never passed over.
  const std::string_view start = layout::trimLeft(text);
  std::size_t digits = 0;
  while (digits < start.size() && layout::isHexDigit(start[digits])) ++digits;
  const bool data = layout_.kind == LayoutKind::Tcpdump
                        ? layout::offsetWithColon(start) || (tabbed && layout::damagedOffset(start))
                        : digits >= 4 && start.substr(digits, 2) == "  ";
  if (!data) {
    headerSince_ = true;
    return true;
  }
  Line line;
  // tcpdump shows the bytes of a header it could not take apart whole (an 802.3 frame's LLC
  // header, after "[|llc]") right after the packet's first line, with their text even without -X;
  // then the packet's bytes from 0x0000 again.
  const bool echo = layout_.kind == LayoutKind::Tcpdump && !layout_.textColumn && headerSince_ &&
                    truncatedPacketLine(text, line);
  if (!echo && !layout::lineFits(layout_, text, line, scratch_)) {
    return fail("not a line of " + layout_.describe() + " as it writes it");
  }
  if (!keepCase(line.pairs)) return fail("digits of another case than the lines before");
  // Each packet's offsets start at 0; its bytes follow the last packet's.
  if (line.offset != 0 && (!started_ || line.offset != next_)) {
    std::string expected;
    layout::putNumber(expected, started_ ? next_ : 0, 16, 4);
    return fail("the line should start at " + expected + ", or 0000 for a new packet");
  }
  if (line.offset != 0 && previous_.size() < 32) return fail("a line after a short one");
  // Bytes from 0x0000 again with no packet's line before them: what came since that line was
  // tcpdump's showing of a header it could not take apart. With -x the bytes after it follow;
  // with -xx the whole frame, that header in its place, so it is not taken twice.
  if (layout_.kind == LayoutKind::Tcpdump && line.offset == 0 && started_ && !headerSince_ &&
      framesAgain(held_, line.pairs)) {
    held_.clear();
  }
  headerSince_ = false;
  started_ = true;
  next_ = line.offset + line.pairs.size() / 2;
  hold(line.pairs);
  previous_ = std::move(line.pairs);
  return true;
}

bool LayoutDecoder::takeCArray(std::string_view line) {
  // Indented as a whole or not: xxd's own two blanks before the bytes are part of that.
  line = layout::trimLeft(line);
  if (!started_) {
    std::string name;
    started_ = layout::readArrayHead(line, name) && name == layout_.name;
    return started_ || fail("not the head of the array of xxd -i");
  }
  if (closed_) {
    // The length, which must be the number of bytes shown; then nothing.
    if (ended_) return fail("a line after the end of the array");
    // xxd -C writes the names in capitals, the length's too.
    const bool capitals =
        layout_.name.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    ended_ = line == "unsigned int " + layout_.name + (capitals ? "_LEN = " : "_len = ") +
                         std::to_string(next_) + ";";
    return ended_ || fail("the array's length should be " + std::to_string(next_));
  }
  if (lastTaken_ || next_ == 0) {
    closed_ = line == "};";
    if (closed_) return true;
    if (lastTaken_) return fail("the array should end with };");
  }
  return takeArrayBytes(line);
}

bool LayoutDecoder::takeArrayBytes(std::string_view line) {
  // "0x68, 0x65, ..., 0x6c," and, on the last line, no comma at the end.
  std::string pairs;
  for (std::size_t at = 0;;) {
    if (at + 4 > line.size() || line[at] != '0' || (line[at + 1] != 'x' && line[at + 1] != 'X') ||
        !layout::isHexDigit(line[at + 2]) || !layout::isHexDigit(line[at + 3])) {
      return fail("not a line of the array of xxd -i");
    }
    // 0x with lower-case digits, or 0X with upper-case ones, throughout.
    const bool upper = line[at + 1] == 'X';
    for (const char c : line.substr(at + 2, 2)) {
      if ((c >= 'a' && c <= 'f' && upper) || (c >= 'A' && c <= 'F' && !upper)) {
        return fail("digits of another case than the 0x before them");
      }
    }
    if (caseSeen_ && upper != layout_.upper) return fail("digits of another case than before");
    layout_.upper = upper;
    caseSeen_ = true;
    pairs += line.substr(at + 2, 2);
    at += 4;
    if (at == line.size() || (at + 1 == line.size() && line[at] == ',')) break;
    if (line.substr(at, 2) != ", ") return fail("not a line of the array of xxd -i");
    at += 2;
  }
  lastTaken_ = line.back() != ',';
  const auto n = static_cast<unsigned>(pairs.size() / 2);
  if (next_ == 0) layout_.columns = n;
  if (n > layout_.columns || (!lastTaken_ && n != layout_.columns)) {
    return fail("a line of another width than the first");
  }
  hold(pairs);
  next_ += n;
  return true;
}

}  // namespace hexnote
