// The report of the strings (see string_report.h) read back into one record a string, for callers
// that take strings rather than lines of text: the report is the one way strings leave the walk,
// so that the records are the report's lines, by construction.
#ifndef HEXNOTE_CORE_LISTING_REPORT_READER_H_
#define HEXNOTE_CORE_LISTING_REPORT_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/finder/string_shape.h"

namespace hexnote {

// One string of a report: the offset of its count among the dump's bytes (counted as the dump
// counts them), its shape, its count as stored, and its characters as UTF-8.
struct ReportedString {
  std::uint64_t offset = 0;
  const StringShape* shape = nullptr;
  std::uint64_t count = 0;
  std::string text;
};

class ReportReader {
 public:
  // Takes each string; false stops the reading.
  using Take = std::function<bool(ReportedString& string)>;
  explicit ReportReader(Take take) : take_(std::move(take)) {}

  // Reads the next block of the report: false when a line is not one of a report, or `take`
  // refused a string. A line may go on in the next block.
  bool read(std::string_view block);
  // The report has ended: false when it ended inside a line.
  bool finish() const { return partial_.empty(); }

 private:
  bool readLine(std::string_view line);

  Take take_;
  std::string partial_;  // the start of a line that goes on in the next block
  ReportedString string_;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_REPORT_READER_H_
