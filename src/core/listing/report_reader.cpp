/*
 * Cuts a report that arrives in blocks into lines, parses each into one reused record and hands
 * that to the callback. A line cut off by a block's end waits in partial_ until a later block
 * brings its line feed, so finish() tells whether one was left incomplete.
 */
#include "core/listing/report_reader.h"

namespace hexnote {
namespace {

// `text`, all digits in `base`, as a number; false when it is not one, or does not fit.
bool readNumber(std::string_view text, unsigned base, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (const char c : text) {
    unsigned digit = 99;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    // Tested before multiplying, so value cannot wrap: in base 10, 1844674407370955161 may still
    // take a 5 but not a 6.
    if (digit >= base || value > (UINT64_MAX - digit) / base) return false;
    value = value * base + digit;
  }
  return true;
}

}  // namespace

bool ReportReader::read(std::string_view block) {
  while (!block.empty()) {
    const std::size_t feed = block.find('\n');
    if (feed == std::string_view::npos) {
      partial_.append(block);
      return true;
    }
    bool taken = false;
    if (partial_.empty()) {
      taken = readLine(block.substr(0, feed));
    } else {
      partial_.append(block.substr(0, feed));
      taken = readLine(partial_);
      partial_.clear();
    }
    if (!taken) return false;
    block.remove_prefix(feed + 1);
  }
  return true;
}

bool ReportReader::readLine(std::string_view line) {
  // 0xOFFSET<TAB>SHAPE<TAB>COUNT<TAB>CHARACTERS: the characters hold no tab.
  const std::size_t tab1 = line.find('\t');
  const std::size_t tab2 = line.find('\t', tab1 + 1);
  // With a single tab, tab2 + 1 wraps to 0 and this finds tab1 again; the count then begins with
  // "0x", which readNumber refuses in base 10.
  const std::size_t tab3 = line.find('\t', tab2 + 1);
  if (tab3 == std::string_view::npos || line.substr(0, 2) != "0x") return false;
  string_.shape = shapeNamed(line.substr(tab1 + 1, tab2 - tab1 - 1));
  if (string_.shape == nullptr || !readNumber(line.substr(2, tab1 - 2), 16, string_.offset) ||
      !readNumber(line.substr(tab2 + 1, tab3 - tab2 - 1), 10, string_.count)) {
    return false;
  }
  string_.text.assign(line.substr(tab3 + 1));
  return take_(string_);
}

}  // namespace hexnote
