#include "engine/string_record.h"

#include "core/finder/string_score.h"

namespace hexnote {

const std::vector<std::string>& reasonNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int k = 0; k < kScoreReasons; ++k) {
      const auto reason = static_cast<std::uint16_t>(1u << k);
      all.push_back(((reason & kSupports) != 0 ? "+" : "-") + std::string(reasonName(reason)));
    }
    return all;
  }();
  return names;
}

}  // namespace hexnote
