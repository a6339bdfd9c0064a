// The value of a byte as its two characters were typed. The characters are kept as they were, so
// that the listing writes them back exactly, case included; a byte's value is derived from them.
#ifndef HEXNOTE_CORE_DUMP_PAIR_VALUE_H_
#define HEXNOTE_CORE_DUMP_PAIR_VALUE_H_

#include <cstddef>
#include <cstdint>

namespace hexnote {

// The value of the pair of characters (hi, lo), as reading them as one hexadecimal number gives it:
// two hexadecimal digits give 0x00 to 0xFF; a digit followed by a non-digit gives that digit alone;
// a pair that does not convert (a non-digit first, or a 0 followed by x or X) gives 0.
std::uint8_t pairValue(char hi, char lo);

// The values of the `count` pairs at `digits` into `values`, as pairValue gives them.
void pairValues(const char* digits, std::size_t count, char* values);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_PAIR_VALUE_H_
