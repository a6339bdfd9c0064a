/*
 * Filters the text in one pass; the closing endLine evens out a last line without a line feed.
 */
#include "dump/text_loader.h"

#include "dump/line_filter.h"

namespace hexnote {

HexDump loadText(std::string_view text) {
  HexDump dump;
  DigitFilter filter;
  filter.beginLine(dump.digits);
  filter.feedText(text, dump.digits);
  filter.endLine(dump.digits);
  dump.marks.resize(dump.byteCount(), ByteMark::Plain);
  return dump;
}

}  // namespace hexnote
