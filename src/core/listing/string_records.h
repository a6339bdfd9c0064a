// The strings of a report as records, for the printers that make something of them (the report's
// lines, the strings one at a time for a caller): the walk decides which strings there are, the
// report reads each one's characters, and a printer only says how they look.
#ifndef HEXNOTE_CORE_LISTING_STRING_RECORDS_H_
#define HEXNOTE_CORE_LISTING_STRING_RECORDS_H_

#include <cstdint>
#include <string_view>

#include "core/finder/string_score.h"
#include "core/finder/string_shape.h"

namespace hexnote {

// What a record says of a string before its text.
struct StringHead {
  std::uint64_t offset = 0;  // of its count's first byte, counted as the dump counts its bytes
  const StringShape* shape = nullptr;
  std::uint64_t count = 0;  // as stored
  // How likely it is a string the data keeps, and why (see string_score.h), when the report
  // scores its strings.
  bool scored = false;
  StringScore score;
};

// Takes the strings of a report in order: each one's head, then its text as UTF-8 in as many
// pieces of whole characters as it takes (a string may run to gigabytes, and no piece is ever held
// whole), then its
// end; once all are given, finish(). Any call may refuse (false), which ends the report.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual bool head(const StringHead& string) = 0;
  virtual bool text(std::string_view piece) = 0;
  virtual bool end() = 0;
  virtual bool finish() = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_STRING_RECORDS_H_
