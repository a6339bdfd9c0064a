// Fuzz target over the whole engine: text in, listing out. Besides what the sanitizers catch, it
// checks the properties a user relies on:
//  - the streaming engine gives exactly the in-memory reference's listing, however finely its work
//    is cut;
//  - the listing reads back into exactly the digits it was written from, and a second pass over it
//    gives the same listing;
//  - every annotation follows the count bytes of a string that it describes truly, and whose marks
//    cover its count and characters, but for the few last bytes a next string may take over;
//  - a text taken for one of the tools' layouts is exactly what that tool writes for the bytes it
//    is read as, notes set aside, and no loose dump (the listing, the bytes' `xxd -p`) is taken for
//    a layout;
//  - the report of the strings (hexnote --strings=1) gives the reference walk's accepted strings;
//    each line's count and characters are the bytes at its offset, and every annotation of the
//    listing is one of its lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dump/dump_layout.h"
#include "core/dump/layout_text.h"
#include "core/dump/pair_value.h"
#include "core/dump/text_kind.h"
#include "core/listing/listing_format.h"
#include "engine/pipeline.h"
#include "fuzz/require.h"
#include "reference/reference_dump.h"
#include "reference/reference_finder.h"
#include "reference/reference_listing.h"
#include "support/layout_render.h"
#include "support/shape_check.h"
#include "support/test_support.h"

namespace {

using hexnote::reference::HexDump;
using hexnote::reference::Mark;

using hexnote::fuzz::require;

using Reported = std::set<std::pair<std::size_t, std::uint32_t>>;  // offset, count

// Reads the report line by line: each line's count and characters must be the bytes at its offset.
Reported checkReport(const HexDump& dump, const std::string& report) {
  Reported reported;
  std::size_t lineStart = 0;
  while (lineStart < report.size()) {
    const std::size_t lineEnd = report.find('\n', lineStart);
    require(lineEnd != std::string::npos, "report line ends");
    const std::string line = report.substr(lineStart, lineEnd - lineStart);
    // Four fields apart by tabs; the characters may start or end with blanks.
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    const std::size_t tab3 = line.find('\t', tab2 + 1);
    require(tab1 != std::string::npos && tab2 != std::string::npos && tab3 != std::string::npos &&
                line.compare(0, 2, "0x") == 0,
            "report line's fields");
    const unsigned long long offset = std::stoull(line.substr(2, tab1 - 2), nullptr, 16);
    const std::string kindText = line.substr(tab1 + 1, tab2 - tab1 - 1);
    const char* kind = kindText.c_str();
    const unsigned long count = std::stoul(line.substr(tab2 + 1, tab3 - tab2 - 1));
    const std::size_t head = tab3 + 1;
    const bool wide = std::strcmp(kind, "wide") == 0;
    require(wide || std::strcmp(kind, "narrow") == 0, "report line's kind");
    const auto at = static_cast<std::int64_t>(offset);
    require(count == (wide ? hexnote::reference::readU32(dump, at)
                           : hexnote::reference::readU16(dump, at)),
            "reported count is the count at its offset");
    const std::string chars =
        wide ? hexnote::reference::extractWide(dump, at + 4, static_cast<std::uint32_t>(count))
             : hexnote::reference::extractNarrow(dump, at + 2, static_cast<std::uint16_t>(count));
    // The report doubles a backslash; narrow and wide strings hold no other escaped character.
    std::string written;
    for (const char c : chars) {
      if (c == '\\') written += '\\';
      written += c;
    }
    require(chars.size() == count && line.substr(head) == written,
            "reported characters are the bytes after its count");
    reported.insert({static_cast<std::size_t>(offset), static_cast<std::uint32_t>(count)});
    lineStart = lineEnd + 1;
  }
  return reported;
}

// Walks the listing line by line, keeping count of the bytes before each annotation.
void checkAnnotations(const HexDump& dump, const std::string& listing, const Reported& reported) {
  std::size_t bytes = 0;
  std::size_t lineStart = 0;
  while (lineStart < listing.size()) {
    std::size_t lineEnd = listing.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = listing.size();
    const std::string_view line(listing.data() + lineStart, lineEnd - lineStart);
    const std::size_t hash = line.find('#');
    bytes += hexnote::reference::filterDigits(line.substr(0, hash)).size() / 2;
    if (hash != std::string_view::npos) {
      require(hash >= 3 && line.substr(hash - 3, 12) == ",  # String[", "annotation head");
      const std::size_t last = bytes - 1;  // the last count byte
      const Mark mark = dump.marks[last];
      require(mark != Mark::Plain, "annotation on plain bytes");
      const bool wide = mark == Mark::Wide;
      const std::size_t first = last - (wide ? 3 : 1);
      const std::uint32_t count =
          wide ? hexnote::reference::readU32(dump, static_cast<std::int64_t>(first))
               : hexnote::reference::readU16(dump, static_cast<std::int64_t>(first));
      const std::string chars =
          wide ? hexnote::reference::extractWide(dump, static_cast<std::int64_t>(last + 1), count)
               : hexnote::reference::extractNarrow(dump, static_cast<std::int64_t>(last + 1),
                                                   static_cast<std::uint16_t>(count));
      const std::string expected = " # String[" + std::to_string(count) + "]: \"" + chars + "\"" +
                                   std::string(hexnote::kLineEnd);
      require(listing.compare(lineStart + hash - 1, expected.size(), expected) == 0,
              "annotation text");
      require(reported.count({first, count}) == 1, "every annotation is a reported string");
      // The string's count and characters, up to the end of the dump, are marked as one string,
      // except that the next string's count may have taken over its last bytes: at most three.
      const std::size_t end =
          std::min(last + (wide ? 2 * std::size_t{count} : count), dump.byteCount() - 1);
      std::size_t covered = first;
      while (covered <= end && dump.marks[covered] == mark) ++covered;
      require(end + 1 - covered <= 3, "marks cover the annotated string");
      for (std::size_t k = covered; k <= end; ++k) {
        require(dump.marks[k] != Mark::Plain && dump.marks[k] != mark,
                "only another string takes over the end of a string");
      }
      lineStart += hash - 1 + expected.size();
      continue;
    }
    lineStart = lineEnd + 1;
  }
  require(bytes == dump.byteCount(), "every byte listed");
}

// The lines of a text as a layout reads them: without a byte-order mark (at the start of any
// line, where files were joined), CR line ends, trailing blanks, and the blank and `#` lines set
// aside.
std::vector<std::string> linesThatCount(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string buffer;
    // As the reader sees the line: colour dropped, tabs and Unicode spaces as blanks (which the
    // layout's unit tests hold on their own), so a line indented by U+3000 compares as indented.
    std::string_view raw = text.substr(start, end - start);
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    std::string line(hexnote::layout::plainLine(raw, buffer));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = hexnote::test::withoutTrailingBlanks(line);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

// Whether a line of the text is `written`, as it stands or with a comment at its end cut off; the
// blanks a line is indented by are no part of it, as a copy may indent each line its own way.
bool sameLine(std::string line, std::string written) {
  line.erase(0, line.find_first_not_of(" \t"));
  written.erase(0, written.find_first_not_of(" \t"));
  if (line == written) return true;
  for (std::size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1)) {
    if (at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t') &&
        hexnote::test::withoutTrailingBlanks(line.substr(0, at)) == written) {
      return true;
    }
  }
  return false;
}

// A text taken for a layout is, line by line, what that tool writes for the bytes it is read as;
// and neither the listing nor the bytes' `xxd -p` is ever taken for a layout.
void checkLayout(std::string_view text, const std::string& listing, const HexDump& dump) {
  const auto judge = [](std::string_view whole) {
    return hexnote::judgeText(whole.substr(0, hexnote::kSniffSize),
                              whole.size() <= hexnote::kSniffSize);
  };
  require(judge(listing).kind == hexnote::TextVerdict::Kind::Loose, "a listing is a loose dump");
  // The bytes' digits as lines of digits alone, of every length from one byte to eight and of
  // thirty (`xxd -p`); and as one line of a first group of four bytes, then pairs: each is a loose
  // dump, whatever the digits, never an offset or a table.
  std::string hexDigits;
  for (std::size_t k = 0; k < dump.byteCount(); ++k) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x",
                  hexnote::reference::byteValue(dump, static_cast<std::int64_t>(k)));
    hexDigits += pair;
  }
  for (const std::size_t width : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 30u}) {
    std::string lines;
    for (std::size_t at = 0; at < hexDigits.size(); at += 2 * width) {
      lines += hexDigits.substr(at, 2 * width) + '\n';
    }
    require(judge(lines).kind == hexnote::TextVerdict::Kind::Loose,
            "lines of hexDigits alone are a loose dump");
  }
  if (hexDigits.size() > 8) {
    std::string grouped = hexDigits.substr(0, 8);
    for (std::size_t at = 8; at + 1 < hexDigits.size() && at < 200; at += 2) {
      grouped += ' ' + hexDigits.substr(at, 2);
    }
    require(judge(grouped + '\n').kind == hexnote::TextVerdict::Kind::Loose,
            "one line of a group and pairs is a loose dump");
  }

  const hexnote::TextVerdict verdict = judge(text);
  if (verdict.kind != hexnote::TextVerdict::Kind::Layout) return;
  hexnote::LayoutDecoder decoder(verdict.layout);
  std::vector<std::vector<std::string>> rows;  // the pairs of each line of bytes
  std::string decoded;
  const auto drain = [&decoder, &decoded, &rows] {
    while (decoder.pending()) decoder.drain(decoded, ~std::size_t{0});
    for (std::size_t end = decoded.find('\n'); end != std::string::npos; end = decoded.find('\n')) {
      rows.emplace_back();
      for (std::size_t at = 0; at + 1 < end; at += 2) rows.back().push_back(decoded.substr(at, 2));
      decoded.erase(0, end + 1);
    }
  };
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!decoder.take(text.substr(start, end - start))) return;  // refused once read
    drain();
    start = end + 1;
  }
  if (!decoder.finish()) return;
  drain();
  const hexnote::Layout& layout = decoder.layout();
  const std::vector<std::string> lines = linesThatCount(text);
  switch (layout.kind) {
    case hexnote::LayoutKind::Offsets:
      return;  // written in no one way
    case hexnote::LayoutKind::Tshark:
    case hexnote::LayoutKind::Tcpdump: {
      // Each line of bytes, among the packets' header lines, as the tool writes it at its offset.
      std::size_t row = 0;
      for (const std::string& line : lines) {
        if (row == rows.size()) break;
        const std::size_t from = line.find_first_not_of(" \t");
        const std::size_t digits = line.find_first_not_of("0123456789abcdefx", from);
        if (digits == std::string::npos) continue;
        const std::string offset = line.substr(from, digits - from);
        // No offset of the tools has more than sixteen digits.
        const std::size_t digitsOnly = offset.size() - (offset.compare(0, 2, "0x") == 0 ? 2 : 0);
        if (offset.size() < 4 || digitsOnly > 16 || offset.find('x', 2) != std::string::npos ||
            (layout.kind == hexnote::LayoutKind::Tcpdump && offset.compare(0, 2, "0x") != 0)) {
          continue;
        }
        const unsigned long long at = std::stoull(offset, nullptr, 16);
        if (sameLine(line, hexnote::test::renderRow(layout, at, rows[row]))) ++row;
      }
      require(row == rows.size(), "a packet dump taken for a layout is what the tool writes");
      return;
    }
    default:
      break;
  }
  std::vector<std::string> pairs;
  for (const std::vector<std::string>& row : rows)
    pairs.insert(pairs.end(), row.begin(), row.end());
  // The tool's lines, in a run among the lines that count; what stands before or after the run is
  // framing: never a line that reads as bare pairs, whose bytes would be lost.
  const auto framing = [](const std::string& line) {
    return line.find_first_not_of("0123456789abcdefABCDEFx, \t") != std::string::npos;
  };
  bool same = false;
  for (const bool squeeze : {true, false}) {
    const std::string written = hexnote::test::renderLayout(layout, pairs, squeeze);
    const std::vector<std::string> expected = linesThatCount(written);
    for (std::size_t from = 0; from + expected.size() <= lines.size() && !same; ++from) {
      same = true;
      for (std::size_t k = 0; k < lines.size() && same; ++k) {
        const bool inRun = k >= from && k < from + expected.size();
        same = inRun ? sameLine(lines[k], expected[k - from]) : framing(lines[k]);
      }
    }
    if (same) break;
  }
  require(same, "a text taken for a layout is what the tool writes");
}

// Every shape searched at once: each line of the report is a string of its shape at its offset, the
// lines go in order (by offset, then by shape), no string of a shape lies within another of the
// same shape, and the paired shapes' lines are the default report's.
void checkShapes(const HexDump& dump, std::string_view text, const hexnote::Tuning& settings) {
  const std::vector<const hexnote::StringShape*> every = hexnote::everyShape();
  hexnote::Outcome outcome = hexnote::Outcome::ReadError;
  const std::string report =
      hexnote::test::streamReport(text, 1, settings, &outcome, nullptr, every);
  require(outcome == hexnote::Outcome::Done, "the report of every shape is done");
  std::vector<std::uint8_t> bytes(dump.byteCount());
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    bytes[k] = hexnote::reference::byteValue(dump, static_cast<std::int64_t>(k));
  }
  std::string paired;
  std::vector<std::uint64_t> endOf(every.size(), 0);  // where each shape's last string ended
  std::uint64_t lastOffset = 0;
  std::size_t lastRank = 0;
  std::size_t lineStart = 0;
  while (lineStart < report.size()) {
    const std::size_t lineEnd = report.find('\n', lineStart);
    require(lineEnd != std::string::npos, "report line ends");
    const std::string line = report.substr(lineStart, lineEnd - lineStart + 1);
    lineStart = lineEnd + 1;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    const std::size_t tab3 = line.find('\t', tab2 + 1);
    require(tab3 != std::string::npos, "report line's fields");
    const std::uint64_t offset = std::stoull(line.substr(2, tab1 - 2), nullptr, 16);
    const hexnote::StringShape* shape = hexnote::shapeNamed(line.substr(tab1 + 1, tab2 - tab1 - 1));
    require(shape != nullptr, "report line's shape");
    const std::size_t rank = shape->id;
    require(offset > lastOffset || (offset == lastOffset && rank >= lastRank) || lineStart == 0,
            "report lines in order of offset, then shape");
    lastOffset = offset;
    lastRank = rank;
    if (shape->paired) {
      paired += line;
      continue;
    }
    const std::uint64_t count = std::stoull(line.substr(tab2 + 1, tab3 - tab2 - 1));
    const std::string text2 = line.substr(tab3 + 1, line.size() - tab3 - 2);
    std::uint64_t end = 0;
    const std::string wrong =
        hexnote::test::checkShapeLine(bytes, offset, *shape, count, text2, end);
    require(wrong.empty(), "a reported string is one of its shape");
    require(offset >= endOf[rank], "no string inside another of its shape");
    endOf[rank] = end;
  }
  require(paired == hexnote::test::streamReport(text, 1, settings, &outcome),
          "the paired shapes' lines are the default report's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HexDump dump = hexnote::reference::loadText(text);
  require(dump.marks.size() == dump.byteCount(), "one mark per byte");
  const std::vector<hexnote::reference::Accepted> accepted =
      hexnote::reference::acceptedStrings(dump);
  const std::string listing = hexnote::reference::listingText(dump);

  using Filter = hexnote::Tuning::Filter;
  constexpr Filter kPaths[] = {Filter::Fastest, Filter::Chunks32, Filter::Chunks16,
                               Filter::OneByOne};
  // Threads for some inputs only: starting them would otherwise be most of what is fuzzed.
  const hexnote::Tuning settings =
      hexnote::test::fine(size == 0 ? 1 : 1 + data[0] % 64, size >= 2 && data[1] % 8 == 1,
                          kPaths[size < 2 ? 0 : data[1] % 4]);
  hexnote::Outcome outcome = hexnote::Outcome::ReadError;
  require(hexnote::test::streamListing(text, settings, &outcome) == listing &&
              outcome == hexnote::Outcome::Done,
          "the engine gives the reference's listing");

  HexDump again = hexnote::reference::loadText(listing);
  require(again.digits == dump.digits, "the listing reads back into the same digits");
  hexnote::reference::findStrings(again);
  require(again.marks == dump.marks, "the same strings are found again");
  require(hexnote::reference::listingText(again) == listing,
          "a second pass gives the same listing");

  const std::string report = hexnote::test::streamReport(text, 1, settings, &outcome);
  require(outcome == hexnote::Outcome::Done &&
              report == hexnote::reference::stringReport(dump, accepted, 1),
          "the report gives the reference walk's accepted strings");
  checkAnnotations(dump, listing, checkReport(dump, report));
  checkShapes(dump, text, settings);
  checkLayout(text, listing, dump);
  return 0;
}
