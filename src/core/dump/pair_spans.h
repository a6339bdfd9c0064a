// Where each byte a line of text shows stands in the line, as the input rules read it (see
// digit_filter.h): a page that shows a listing numbers its lines by how many bytes each shows, and
// marks a string's bytes where they are.
#ifndef HEXNOTE_CORE_DUMP_PAIR_SPANS_H_
#define HEXNOTE_CORE_DUMP_PAIR_SPANS_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace hexnote {

// A byte's pair in a line: the index of its first character and one past its last (characters the
// rules drop, such as a blank, may stand between the two).
struct PairSpan {
  std::size_t first;
  std::size_t end;
};

// The pairs of one line, without its line feed, in order.
std::vector<PairSpan> pairSpans(std::string_view line);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_PAIR_SPANS_H_
