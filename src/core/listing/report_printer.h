// The report of the strings as lines, for reading by people and by the usual line tools:
//
//   0x00000002<TAB>narrow<TAB>5<TAB>hello
//   0x00000009<TAB>wide<TAB>3<TAB>abc
//
// The offset of the string's first count byte among the dump's bytes (lower-case hexadecimal, at
// least eight digits), its shape's name, its count as stored, in decimal, and its characters as
// UTF-8; then a line feed. So that each string is one line that shows what it holds, and reads
// back as it is, TAB, LF, CR and the backslash are written as \t, \n, \r and \\, and a character
// that turns the text around or shows as nothing (see isHiddenOrTurning) as \u and its code point
// in four lower-case hexadecimal digits (\u202e).
//
// Lines that show the scores have two columns more before the text: the score, and its reasons
// apart by commas (see string_score.h), "+" before those that support it, "-" before the others:
//
//   0x00000002<TAB>narrow<TAB>5<TAB>67<TAB>+before a string,+reads as text,-short<TAB>hello
#ifndef HEXNOTE_CORE_LISTING_REPORT_PRINTER_H_
#define HEXNOTE_CORE_LISTING_REPORT_PRINTER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/listing/block_buffer.h"
#include "core/listing/string_records.h"

namespace hexnote {

class ReportPrinter : public RecordSink {
 public:
  // The lines go to `sink`, in blocks of up to `blockSize`; with the scores of the strings scored
  // when `scores` says so.
  ReportPrinter(BlockSink sink, std::size_t blockSize, bool scores = false)
      : out_(std::move(sink), blockSize), scores_(scores) {}

  bool head(const StringHead& string) override;
  bool text(std::string_view piece) override;
  bool end() override {
    out_.put('\n');
    ++printed_;
    return out_.settle();
  }
  bool finish() override { return out_.finish(); }

  // How many lines it has printed.
  std::uint64_t printed() const { return printed_; }

 private:
  BlockBuffer out_;
  bool scores_;
  std::uint64_t printed_ = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_REPORT_PRINTER_H_
