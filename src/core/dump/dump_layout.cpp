#include "core/dump/dump_layout.h"

#include <algorithm>

namespace hexnote {
namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

int hexValue(char c) { return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10; }

// `value` in lower-case hexadecimal, at least `width` digits, as printf's %0*llx.
void putOffset(std::string& out, std::uint64_t value, int width) {
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 15];
    value >>= 4;
  } while (value != 0);
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += digits[--n];
}

// How these tools show a byte in their text column.
char shown(std::string_view pair) {
  const int value = hexValue(pair[0]) * 16 + hexValue(pair[1]);
  return value >= 0x20 && value <= 0x7e ? static_cast<char>(value) : '.';
}

// The lower-case hexadecimal number at the start of `line`, and how many digits it took.
bool readOffset(std::string_view line, std::uint64_t& value, std::size_t& digits) {
  value = 0;
  digits = 0;
  while (digits < line.size() && isLowerHex(line[digits])) {
    if (digits == 16) return false;
    value = value << 4 | static_cast<std::uint64_t>(hexValue(line[digits]));
    ++digits;
  }
  return digits > 0;
}

// The pair at `at` in `line`, if two hexadecimal digits stand there.
bool pairAt(std::string_view line, std::size_t at, std::vector<std::string_view>& pairs) {
  if (at + 2 > line.size() || !isHexDigit(line[at]) || !isHexDigit(line[at + 1])) return false;
  pairs.emplace_back(line.substr(at, 2));
  return true;
}

// A line of bytes as the tool writes it, `pairs` as typed; with no pairs, the end line of hexdump
// and od: the offset alone.
void renderRow(const Layout& layout, std::uint64_t offset,
               const std::vector<std::string_view>& pairs, std::string& line) {
  line.clear();
  const std::size_t n = pairs.size();
  if (n == 0) {
    putOffset(line, offset, layout.kind == LayoutKind::Hexdump ? 8 : 6);
    return;
  }
  switch (layout.kind) {
    case LayoutKind::Xxd: {
      putOffset(line, offset, 8);
      line += ": ";
      const std::size_t start = line.size();
      for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && i % layout.group == 0) line += ' ';
        line += pairs[i];
      }
      const std::size_t width =
          2 * layout.columns + (layout.columns + layout.group - 1) / layout.group - 1;
      line.resize(start + width, ' ');
      line += "  ";
      for (const std::string_view pair : pairs) line += shown(pair);
      break;
    }
    case LayoutKind::Hexdump:
      putOffset(line, offset, 8);
      line += "  ";
      for (std::size_t i = 0; i < 16; ++i) {
        line += i < n ? pairs[i] : "  ";
        line += i == 7 ? "  " : " ";
      }
      line += " |";
      for (const std::string_view pair : pairs) line += shown(pair);
      line += '|';
      break;
    case LayoutKind::OdText:
    case LayoutKind::Od:
      putOffset(line, offset, 6);
      for (const std::string_view pair : pairs) {
        line += ' ';
        line += pair;
      }
      if (layout.kind == LayoutKind::OdText) {
        line.append(3 * (16 - n), ' ');
        line += "  >";
        for (const std::string_view pair : pairs) line += shown(pair);
        line += '<';
      }
      break;
    case LayoutKind::CArray:
      break;
  }
}

// Reads a line of bytes (or, for hexdump and od, the end line: no pairs) loosely; renderRow then
// tells whether it fits exactly.
bool parseRow(const Layout& layout, std::string_view line, std::uint64_t& offset,
              std::vector<std::string_view>& pairs) {
  pairs.clear();
  std::size_t digits = 0;
  if (!readOffset(line, offset, digits)) return false;
  switch (layout.kind) {
    case LayoutKind::Xxd: {
      if (line.substr(digits, 2) != ": ") return false;
      std::size_t at = digits + 2;
      while (at < line.size() && isHexDigit(line[at])) {
        if (!pairAt(line, at, pairs)) return false;
        at += 2;
        if (at + 1 < line.size() && line[at] == ' ' && isHexDigit(line[at + 1])) ++at;
      }
      return !pairs.empty();
    }
    case LayoutKind::Hexdump: {
      if (digits == line.size()) return true;  // the end line
      const std::size_t bar = digits + 52;     // where the text column's '|' stands
      if (line.size() < bar + 3 || line[bar] != '|' || line.back() != '|') return false;
      const std::size_t n = line.size() - bar - 2;
      for (std::size_t i = 0; i < n && i < 16; ++i) {
        if (!pairAt(line, digits + 2 + 3 * i + (i >= 8 ? 1 : 0), pairs)) return false;
      }
      return n <= 16;
    }
    case LayoutKind::OdText: {
      if (digits == line.size()) return true;
      const std::size_t bracket = digits + 50;
      if (line.size() < bracket + 3 || line[bracket] != '>' || line.back() != '<') return false;
      const std::size_t n = line.size() - bracket - 2;
      for (std::size_t i = 0; i < n && i < 16; ++i) {
        if (!pairAt(line, digits + 1 + 3 * i, pairs)) return false;
      }
      return n <= 16;
    }
    case LayoutKind::Od: {
      const std::size_t rest = line.size() - digits;
      if (rest % 3 != 0 || rest / 3 > 16) return false;
      for (std::size_t i = 0; i < rest / 3; ++i) {
        if (line[digits + 3 * i] != ' ' || !pairAt(line, digits + 1 + 3 * i, pairs)) return false;
      }
      return true;
    }
    case LayoutKind::CArray:
      break;
  }
  return false;
}

// Reads a line loosely, and writes it again (into `rendered`) to tell whether it fits exactly.
bool fitsRow(const Layout& layout, std::string_view line, std::uint64_t& offset,
             std::vector<std::string_view>& pairs, std::string& rendered) {
  if (!parseRow(layout, line, offset, pairs)) return false;
  renderRow(layout, offset, pairs, rendered);
  return rendered == line;
}

// "unsigned char NAME[] = {": the name, when the line is that.
bool parseArrayHead(std::string_view line, std::string& name) {
  constexpr std::string_view kStart = "unsigned char ";
  constexpr std::string_view kEnd = "[] = {";
  if (line.substr(0, kStart.size()) != kStart || line.size() <= kStart.size() + kEnd.size() ||
      line.substr(line.size() - kEnd.size()) != kEnd) {
    return false;
  }
  name = std::string(line.substr(kStart.size(), line.size() - kStart.size() - kEnd.size()));
  const auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  return !(name[0] >= '0' && name[0] <= '9') && std::all_of(name.begin(), name.end(), word);
}

}  // namespace

std::optional<Layout> LayoutDecoder::recognise(std::string_view line) {
  Layout layout;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (parseArrayHead(line, layout.name)) {
    layout.kind = LayoutKind::CArray;
    return layout;
  }
  std::vector<std::string_view> pairs;
  std::string rendered;
  for (const LayoutKind kind : {LayoutKind::Hexdump, LayoutKind::OdText, LayoutKind::Od}) {
    layout.kind = kind;
    if (fitsRow(layout, line, layout.firstOffset, pairs, rendered) && !pairs.empty()) {
      return layout;
    }
  }
  // xxd: how many bytes a full line holds and how they are grouped show in the spacing. A line
  // with two groups or more tells the group; the width of the line then tells the columns.
  layout.kind = LayoutKind::Xxd;
  layout.group = 1;
  layout.columns = 256;
  if (!parseRow(layout, line, layout.firstOffset, pairs)) return std::nullopt;
  const auto n = static_cast<unsigned>(pairs.size());
  const std::size_t space = line.find(' ', line.find(": ") + 2);
  const bool grouped = space < line.size() && space + 1 < line.size() && line[space + 1] != ' ';
  const unsigned firstGroup = grouped ? static_cast<unsigned>(space - line.find(": ") - 2) / 2 : n;
  for (unsigned columns = n; columns <= 256; ++columns) {
    for (unsigned group = grouped ? firstGroup : columns; group >= firstGroup && group > 0;
         --group) {
      layout.columns = columns;
      layout.group = group;
      renderRow(layout, layout.firstOffset, pairs, rendered);
      if (rendered == line) return layout;
      if (grouped) break;
    }
  }
  return std::nullopt;
}

bool LayoutDecoder::take(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kLongestLayoutLine || ended_ || pending()) return false;
  if (layout_.kind == LayoutKind::CArray) return takeCArray(line);
  return takeRows(line);
}

void LayoutDecoder::drain(std::string& out, std::size_t budget) {
  for (; repeats_ > 0 && out.size() < budget; --repeats_) out += repeatedRow_;
  if (repeats_ == 0) {
    out += row_;
    row_.clear();
  }
}

// The tools write the digits of all pairs in one case.
bool LayoutDecoder::keepCase(bool upper) {
  if (caseSeen_ && upper != layout_.upper) return false;
  layout_.upper = upper;
  caseSeen_ = true;
  return true;
}

bool LayoutDecoder::takeRows(std::string_view line) {
  const bool squeezes = layout_.kind != LayoutKind::Xxd;
  if (line == "*") {
    // The line before repeats: only a full one, and never twice in a row.
    if (!squeezes || !started_ || repeating_ || previousCount_ != layout_.columns) return false;
    repeating_ = true;
    return true;
  }
  std::uint64_t offset = 0;
  std::vector<std::string_view>& pairs = pairs_;
  if (!fitsRow(layout_, line, offset, pairs, rendered_)) return false;
  if (!started_) {
    if (offset != layout_.firstOffset || pairs.empty()) return false;
    next_ = offset;
    started_ = true;
  }
  if (repeating_) {
    if (offset <= next_ || (offset - next_) % layout_.columns != 0) return false;
    repeatedRow_ = previousRow_;
    repeats_ = (offset - next_) / layout_.columns;
    next_ = offset;
    repeating_ = false;
  }
  if (offset != next_) return false;
  // After a short line only the end line may come; hexdump and od always end with one.
  if (previousCount_ != 0 && previousCount_ < layout_.columns && !pairs.empty()) return false;
  if (pairs.empty()) {
    ended_ = true;
    return squeezes;
  }
  const std::size_t start = row_.size();
  for (const std::string_view pair : pairs) {
    for (const char c : pair) {
      if ((c < '0' || c > '9') && !keepCase(c <= 'F')) return false;
    }
    row_ += pair;
  }
  row_ += '\n';
  previousRow_.assign(row_, start, std::string::npos);
  previousCount_ = pairs.size();
  next_ += pairs.size();
  return true;
}

bool LayoutDecoder::takeCArray(std::string_view line) {
  if (!started_) {
    std::string name;
    started_ = parseArrayHead(line, name) && name == layout_.name;
    return started_;
  }
  if (closed_) {
    // The length, which must be the number of bytes shown; then nothing.
    ended_ = line == "unsigned int " + layout_.name + "_len = " + std::to_string(next_) + ";";
    return ended_;
  }
  if (lastTaken_) {
    closed_ = line == "};";
    return closed_;
  }
  // "  0x68, 0x65, ..., 0x6c," and, on the last line, no comma at the end.
  std::vector<std::string_view>& pairs = pairs_;
  pairs.clear();
  if (line.substr(0, 2) != "  ") return false;
  for (std::size_t at = 2;;) {
    if (at + 4 > line.size() || line[at] != '0' || (line[at + 1] != 'x' && line[at + 1] != 'X') ||
        !pairAt(line, at + 2, pairs)) {
      return false;
    }
    // 0x with lower-case digits, or 0X with upper-case ones, throughout.
    const bool upper = line[at + 1] == 'X';
    if (!keepCase(upper)) return false;
    for (const char c : pairs.back()) {
      if ((c >= 'a' && c <= 'f' && upper) || (c >= 'A' && c <= 'F' && !upper)) return false;
    }
    at += 4;
    if (at == line.size() || (at + 1 == line.size() && line[at] == ',')) break;
    if (line.substr(at, 2) != ", ") return false;
    at += 2;
  }
  lastTaken_ = line.back() != ',';
  const auto n = static_cast<unsigned>(pairs.size());
  if (next_ == 0) layout_.columns = n;
  if (n > layout_.columns || (!lastTaken_ && n != layout_.columns)) return false;
  for (const std::string_view pair : pairs) row_ += pair;
  row_ += '\n';
  next_ += n;
  return true;
}

bool LayoutDecoder::finish() const {
  if (layout_.kind == LayoutKind::Xxd) return started_ && !repeating_;
  return ended_;
}

std::optional<Layout> detectLayout(std::string_view head, bool whole) {
  const std::size_t firstEnd = head.find('\n');
  if (firstEnd == std::string_view::npos && !whole) return std::nullopt;
  const std::optional<Layout> layout = LayoutDecoder::recognise(head.substr(0, firstEnd));
  if (!layout) return std::nullopt;
  LayoutDecoder decoder(*layout);
  for (std::size_t start = 0; start < head.size();) {
    std::size_t end = head.find('\n', start);
    if (end == std::string_view::npos) {
      if (!whole) break;  // cut short by the head's end
      end = head.size();
    }
    if (!decoder.take(head.substr(start, end - start))) return std::nullopt;
    decoder.discard();
    start = end + 1;
  }
  if (whole && !decoder.finish()) return std::nullopt;
  return layout;
}

}  // namespace hexnote
