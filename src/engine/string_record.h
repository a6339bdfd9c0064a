// One string a request found, as the front ends take it.
#ifndef HEXNOTE_ENGINE_STRING_RECORD_H_
#define HEXNOTE_ENGINE_STRING_RECORD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/shapes.h"

namespace hexnote {

struct StringRecord {
  std::uint64_t offset = 0;  // of its count among the dump's bytes, counted as the dump counts them
  Shape shape;
  std::uint64_t count = 0;  // as stored
  std::string text;         // its characters, as UTF-8
  // How likely it is a string the data keeps, from 0 to 100, and why (reasonNames() names the
  // bits), when the query asked for scores; 0 and none otherwise.
  std::uint8_t score = 0;
  std::uint16_t reasons = 0;
};

// Each reason a score can have, one bit of StringRecord::reasons each, in the order of the bits:
// "+after a string" for what supports a string, "-short" for what weakens it, as JSON Lines name
// them.
const std::vector<std::string>& reasonNames();

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_STRING_RECORD_H_
