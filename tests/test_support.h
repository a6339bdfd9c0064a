// Shorthands for the tests: a dump from text, and its marks as one character per byte.
#ifndef HEXNOTE_TESTS_TEST_SUPPORT_H_
#define HEXNOTE_TESTS_TEST_SUPPORT_H_

#include <string>
#include <string_view>

#include "dump/hex_dump.h"
#include "dump/text_loader.h"

namespace hexnote::test {

// '.' for Plain, 'n' for NarrowString, 'w' for WideString.
inline std::string markString(const HexDump& dump) {
  std::string out;
  for (const ByteMark mark : dump.marks) {
    out += mark == ByteMark::Plain ? '.' : mark == ByteMark::NarrowString ? 'n' : 'w';
  }
  return out;
}

inline HexDump dumpOf(std::string_view text) { return loadText(text); }

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_TEST_SUPPORT_H_
