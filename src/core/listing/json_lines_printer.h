// The report of the strings as JSON Lines, for programs: a first line that says what was read and
// searched, then one object per string, in the order of the report's lines.
//
//   {"input":"dump","layout":"xxd","first_offset":0,"shapes":["narrow","wide"],"min":4}
//   {"input":"binary","layout":null,"first_offset":0,"shapes":["u16be:utf8"],"min":4,"format":"java"}
//   {"offset":2,"shape":"narrow","count":5,"text":"hello"}
//
// "input" is "dump" or "binary"; "layout" the tool whose layout the dump is in, "loose", or null
// for binary data; "first_offset" the offset the dump gives its first byte. A string's "offset"
// is its count's first byte's, "count" its count as stored, "text" its characters (always whole
// UTF-8: every shape's characters are). Control characters, the quote and the backslash are
// escaped as JSON has them, and so are U+2028, U+2029 and the characters that turn text around or
// show as nothing (\u202e), so that a line shows what it holds.
#ifndef HEXNOTE_CORE_LISTING_JSON_LINES_PRINTER_H_
#define HEXNOTE_CORE_LISTING_JSON_LINES_PRINTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/listing/block_buffer.h"
#include "core/listing/string_records.h"

namespace hexnote {

// What the first line says.
struct JsonLinesInput {
  bool binary = false;
  std::string layout;  // empty for a loose dump
  std::uint64_t firstOffset = 0;
  std::vector<std::string> shapes;
  std::uint32_t minCount = 4;
  // Whether the shapes were chosen for the dump: "format" then names the preset chosen ("java"),
  // or is null where none was, and "shapes" are its shapes.
  bool chosen = false;
  std::string format;
};

class JsonLinesPrinter : public RecordSink {
 public:
  // The lines go to `sink`, in blocks of up to `blockSize`.
  JsonLinesPrinter(BlockSink sink, std::size_t blockSize, JsonLinesInput input)
      : out_(std::move(sink), blockSize), input_(std::move(input)) {}

  bool head(const StringHead& string) override;
  bool text(std::string_view piece) override;
  bool end() override;
  bool finish() override;

 private:
  // The first line, once, before anything else.
  bool begin();
  // `plain` as it is, however long. REQUIRES: nothing in it that JSON escapes
  bool putPlain(std::string_view plain);
  // `text` as a JSON string's characters.
  bool putEscaped(std::string_view text);

  BlockBuffer out_;
  JsonLinesInput input_;
  bool begun_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_JSON_LINES_PRINTER_H_
