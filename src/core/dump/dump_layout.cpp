#include "core/dump/dump_layout.h"

#include "core/dump/layout_table.h"
#include "core/dump/layout_text.h"

namespace hexnote {

using layout::Form;
using layout::Line;
using layout::Star;

bool LayoutDecoder::fail(std::string why, std::uint64_t line) {
  failure_ = std::move(why);
  if (line != 0) failedLine_ = line;
  return false;
}

bool LayoutDecoder::keepCase(std::string_view pairs) {
  // The tools write the digits of all pairs in one case.
  for (const char c : pairs) {
    if (c >= '0' && c <= '9') continue;
    const bool upper = c <= 'F';
    if (caseSeen_ && upper != layout_.upper) return false;
    layout_.upper = upper;
    caseSeen_ = true;
  }
  return true;
}

void LayoutDecoder::hold(const std::string& pairs) {
  ready_ += held_;
  held_ = pairs;
  if (!held_.empty()) held_ += '\n';
}

bool LayoutDecoder::take(std::string_view text) {
  ++line_;
  if (takeLine(text)) return true;
  if (failedLine_ == 0) failedLine_ = line_;
  return false;
}

bool LayoutDecoder::takeLine(std::string_view text) {
  text = layout::withoutMarks(text);
  if (text.size() > kLongestLayoutLine) {
    return fail("a line longer than any line of " + layout_.describe());
  }
  if (line_ <= layout_.leadingLines || layout::setAside(text)) return true;
  // tcpdump starts each line of bytes with a tab, and never a line of its own.
  const bool tabbed = text.front() == '\t';
  text = layout::trimRight(layout::plainLine(text, blanks_));
  const layout::LayoutEntry& entry = layout::entryOf(layout_.kind);
  if (entry.heading != nullptr && entry.heading(layout::trimLeft(text))) return true;
  const Form form = entry.form;
  const auto takeOne = [this, tabbed, form](std::string_view line) {
    if (form == Form::Array) return takeCArray(line);
    if (form == Form::Packets) return takePacket(line, tabbed);
    return takeRow(line);
  };
  bool taken = takeOne(text);
  const std::string why = failure_;
  for (const std::string_view cut : layout::withoutComments(text)) {
    if (taken) break;
    taken = takeOne(cut);
  }
  // What looked like a line after the dump stands in its middle, where a line like the dump's
  // follows it: never skipped.
  if (trailing_ != 0 && (taken || !layout::isFraming(text))) {
    failedLine_ = trailing_;
    return fail("not a line of " + layout_.describe() + ", and the dump goes on after it");
  }
  if (taken) return true;
  // After the dump, lines that hold no bytes (a prompt, a fence) are set aside, as long as no
  // line of the dump follows them.
  const bool mayEnd = form == Form::Array || layout::hasEndLine(layout_) ? ended_ : started_;
  if (mayEnd && !(tabbed && layout::damagedOffset(text)) && layout::isFraming(text)) {
    if (trailing_ == 0) trailing_ = line_;
    return true;
  }
  return fail(why);
}

bool LayoutDecoder::takeStar() {
  const Star star = layout::starOf(layout_);
  if (star == Star::Lost) {
    // Plainly od's, and what it stands for is lost: never read as if it stood for nothing.
    unreadable_ = true;
    return fail(
        "a * line in a dump without offsets to tell what it stands for: dump it again with od -v");
  }
  // The line before repeats: only a full one, and never twice in a row; xxd -a squeezes only
  // lines of zeros.
  const bool zeros = previous_.find_first_not_of('0') == std::string::npos;
  if (star == Star::None || (star == Star::Zeros && !zeros) || !started_ || repeating_ ||
      previous_.size() != 2 * layout::bytesPerLine(layout_)) {
    return fail("a * line where " + layout_.describe() + " writes none");
  }
  repeating_ = true;
  return true;
}

bool LayoutDecoder::afterStar(const Line& line, std::uint64_t& repeats) {
  // Full lines like the one before the * stand between it and this one, as the offsets say.
  const std::uint64_t full = layout::bytesPerLine(layout_);
  if (line.offset <= next_ || (line.offset - next_) % full != 0) {
    return fail("an offset that is not a whole number of lines after the * line");
  }
  repeats = (line.offset - next_) / full;
  // xxd -a writes the second line of zeros rather than a * for it alone.
  if (layout::starOf(layout_) == Star::Zeros && repeats < 2) {
    return fail("a * line where " + layout_.describe() + " writes none");
  }
  repeated_ = previous_ + "\n";
  next_ = line.offset;
  repeating_ = false;
  return true;
}

bool LayoutDecoder::takeEndLine(const Line& line, std::uint64_t repeats) {
  // A dump of words fills up its last word with bytes of 0: the end offset tells how many.
  const auto pad = static_cast<std::size_t>(next_ - line.offset);
  if (repeats == 0 && line.offset < next_ && pad < layout::wordSize(layout_) &&
      held_.size() >= 2 * pad + 1 &&
      held_.find_first_not_of('0', held_.size() - 1 - 2 * pad) == held_.size() - 1) {
    held_.erase(held_.size() - 1 - 2 * pad, 2 * pad);
    next_ = line.offset;
  }
  if (line.offset != next_) {
    std::string expected;
    layout::putNumber(expected, next_, layout::offsetBase(layout_), 1);
    return fail("the end line should say " + expected);
  }
  ready_ += held_;
  held_.clear();
  repeats_ = repeats;
  ended_ = true;
  return true;
}

bool LayoutDecoder::takeRow(std::string_view text) {
  if (ended_) return fail("a line after the end line of " + layout_.describe());
  // Only hexyl draws borders around its * line: "|*" in another tool's dump is damaged, and never
  // stands for repeated lines.
  if (layout::isStarLine(text) &&
      (layout_.kind == LayoutKind::Hexyl || layout::trimLeft(text) == "*")) {
    return takeStar();
  }
  Line line;
  if (!layout::readLine(layout_, layout::trimLeft(text), line)) {
    return fail("not a line of " + layout_.describe());
  }
  if (!layout::writtenAs(layout_, text, line, scratch_)) {
    return fail("not a line of " + layout_.describe() + " as it writes it");
  }
  if (!keepCase(line.pairs)) return fail("digits of another case than the lines before");
  const bool offsets = layout::rowStyle(layout_).base != 0;  // od -A n's lines have none
  if (!started_) {
    // A line of digits alone before any bytes is no end offset: "00000010" is a loose dump's
    // four bytes far more often than hexdump's output for none.
    if (line.end) return fail("not a line of " + layout_.describe());
    if (offsets && line.offset != layout_.firstOffset) {
      return fail("the dump should start at its first offset");
    }
    next_ = line.offset;
    started_ = true;
  }
  std::uint64_t repeats = 0;
  if (repeating_ && !afterStar(line, repeats)) return false;
  if (line.end) return takeEndLine(line, repeats);
  if (offsets && line.offset != next_) {
    std::string expected;
    layout::putNumber(expected, next_, layout::offsetBase(layout_), layout::offsetWidth(layout_));
    return fail("the line should start at " + expected);
  }
  // Only the last line of a tool's dump is short.
  const std::uint64_t full = layout::bytesPerLine(layout_);
  if (layout_.kind != LayoutKind::Offsets && !previous_.empty() && previous_.size() < 2 * full) {
    return fail("a line after a short one");
  }
  // The line before, and what a * line repeats of it, are had before this one.
  ready_ += held_;
  repeats_ = repeats;
  held_ = line.pairs + '\n';
  next_ += line.pairs.size() / 2;
  previous_ = std::move(line.pairs);
  return true;
}

void LayoutDecoder::drain(std::string& out, std::size_t budget) {
  out += ready_;
  ready_.clear();
  for (; repeats_ > 0 && out.size() < budget; --repeats_) out += repeated_;
}

bool LayoutDecoder::finish() {
  if (repeating_) return fail("the dump ends after a * line");
  if (layout_.kind == LayoutKind::CArray && !ended_) {
    return fail("the array of xxd -i ends before its length");
  }
  if (layout::hasEndLine(layout_) && !ended_) {
    return fail("the dump ends before the line of its end offset");
  }
  if (!started_) return fail("no line of " + layout_.describe());
  // Without an end offset, a last word that ends in 00 may end in od's fill, or in bytes.
  if (layout::wordSize(layout_) > 1 && held_.size() >= 3 &&
      held_.compare(held_.size() - 3, 2, "00") == 0) {
    unreadable_ = true;
    return fail(
        "the last word may end in a byte od added, and no end offset tells: dump it again with "
        "od -t x1");
  }
  ready_ += held_;
  held_.clear();
  return true;
}

}  // namespace hexnote
