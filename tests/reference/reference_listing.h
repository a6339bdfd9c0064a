// The listing of a whole dump held in memory, written rule by rule: the measure that the streaming
// listing is held to.
#ifndef HEXNOTE_TESTS_REFERENCE_REFERENCE_LISTING_H_
#define HEXNOTE_TESTS_REFERENCE_REFERENCE_LISTING_H_

#include <string>

#include "reference/reference_dump.h"

namespace hexnote::reference {

// The whole listing of a marked dump.
std::string listingText(const HexDump& dump);

}  // namespace hexnote::reference

#endif  // HEXNOTE_TESTS_REFERENCE_REFERENCE_LISTING_H_
