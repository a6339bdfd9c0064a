// How the fuzz targets fail: a property that does not hold is said, and the input kept.
#ifndef HEXNOTE_TESTS_FUZZ_REQUIRE_H_
#define HEXNOTE_TESTS_FUZZ_REQUIRE_H_

#include <cstdio>
#include <cstdlib>

namespace hexnote::fuzz {

inline void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

}  // namespace hexnote::fuzz

#endif  // HEXNOTE_TESTS_FUZZ_REQUIRE_H_
