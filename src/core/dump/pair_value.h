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

// How pairs write their letters: with none (digits 0 to 9 only), a to f only, A to F only, or
// otherwise (both cases, or characters that are no hexadecimal digit). Pairs of one case are had
// back from their values: only Typed ones need keeping as they were typed.
enum class PairCase : std::uint8_t { Digits, Lower, Upper, Typed };

// The case of pairs of case `a` followed by pairs of case `b`.
constexpr PairCase joined(PairCase a, PairCase b) {
  if (a == PairCase::Digits || a == b) return b;
  return b == PairCase::Digits ? a : PairCase::Typed;
}

// The values of the `count` pairs at `digits` into `values`, as pairValue gives them; returns the
// pairs' case.
PairCase pairValues(const char* digits, std::size_t count, char* values);

// The pairs of `count` values, two hexadecimal digits each, in `letters` (any but Typed), into
// `pairs`: what pairValues read them from.
void writePairs(const char* values, std::size_t count, PairCase letters, char* pairs);

}  // namespace hexnote

#endif  // HEXNOTE_CORE_DUMP_PAIR_VALUE_H_
