// One string a request found, as the front ends take it.
#ifndef HEXNOTE_ENGINE_STRING_RECORD_H_
#define HEXNOTE_ENGINE_STRING_RECORD_H_

#include <cstdint>
#include <string>

#include "engine/shapes.h"

namespace hexnote {

struct StringRecord {
  std::uint64_t offset = 0;  // of its count among the dump's bytes, counted as the dump counts them
  Shape shape;
  std::uint64_t count = 0;  // as stored
  std::string text;         // its characters, as UTF-8
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_STRING_RECORD_H_
