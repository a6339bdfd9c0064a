#include "engine/string_record.h"

#include "core/finder/string_score.h"
#include "core/listing/written_text.h"

namespace hexnote {

const std::vector<std::string>& reasonNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int k = 0; k < kScoreReasons; ++k) {
      char name[64];  // one reason's name and its sign: 23 characters at the most
      const char* end = putReasons(name, static_cast<std::uint16_t>(1u << k), 0);
      all.emplace_back(name, static_cast<std::size_t>(end - name));
    }
    return all;
  }();
  return names;
}

}  // namespace hexnote
