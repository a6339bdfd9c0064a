// Which format's shapes the strings of a dump are kept in, found from the dump itself: the first
// bytes of the dump are searched in the shapes of every preset that knows what its format puts
// before a count (see ShapePreset::leads), each string is scored as the report scores it, and each
// preset is credited with the strings that score well and sit behind one of its leads. Formats
// that share a coding of counts read the same strings alike (a pickle's, a .pyc's and a protobuf
// message's short strings are all a byte's count of text): what tells them apart is what comes
// right before each count. A count that is its own tag (fixstr, CBOR) credits only between two
// other strings, and chance gives eight times as many of them; a lead that is the last character of
// the string right before is no tag; a text credits once, however often it repeats (code and tables
// repeat theirs). The preset with the most credit over what chance gives in as many bytes of
// programs, compressed or random data (1, and 32 a MiB behind a tag; 1, and 256 a MiB for counts
// that are their own tags) is chosen, where that is more than chance.
#ifndef HEXNOTE_CORE_LISTING_SHAPE_SURVEY_H_
#define HEXNOTE_CORE_LISTING_SHAPE_SURVEY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/finder/shape_presets.h"
#include "core/finder/walk_loop.h"

namespace hexnote {

class ShapeSurvey : public WalkReceiver {
 public:
  // The first `surveyed` bytes of a dump are looked at; strings of fewer than `minCount`
  // characters are no evidence.
  static constexpr std::uint64_t kSurveyed = std::uint64_t{8} << 20;
  // The score a string needs to be evidence.
  static constexpr std::uint8_t kEvidenceScore = 60;

  explicit ShapeSurvey(std::uint32_t minCount, std::uint64_t surveyed = kSurveyed);
  ShapeSurvey(const ShapeSurvey&) = delete;
  ShapeSurvey& operator=(const ShapeSurvey&) = delete;
  ~ShapeSurvey() override;

  // Each preset's strings are decided between as a report of its shapes alone decides them, so
  // that a format's strings are read as a search for that format reads them.
  bool takesFound() const override { return true; }
  bool choosesReadings() const override { return true; }
  bool mayTake(const FoundString& string) const override;
  bool needsPairs() const override { return false; }
  std::vector<const StringShape*> shapes() const override { return shapes_; }
  // Refuses to go on once the bytes to survey are walked: stopped() then says so.
  bool take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>& found) override;
  bool finish() override { return true; }

  // Whether it refused to walk on, having seen what it looks at, rather than failed.
  bool stopped() const { return stopped_; }
  // Bytes looked at.
  std::uint64_t looked() const { return looked_; }

  struct Credit {
    const ShapePreset* preset = nullptr;
    std::uint64_t strings = 0;  // that score well behind one of its leads
    // How many times what chance gives: its strings behind a tag over chanceCredit(), and those
    // whose counts are their own tags over ownTagChanceCredit().
    double strength = 0;
  };
  // Every preset surveyed, with its credit, in the order of the presets.
  std::vector<Credit> credits() const;
  // The preset the strings are kept in: the strongest, or null where none is stronger than
  // chance.
  const ShapePreset* chosen() const;
  // The credit chance gives in the bytes looked at, to strings behind a tag, and to strings whose
  // counts are their own tags: a program's names read as CBOR texts one after another, and an
  // eighth of all bytes are fixstrs.
  std::uint64_t chanceCredit() const;
  std::uint64_t ownTagChanceCredit() const;

 private:
  struct Survey;  // of one preset
  std::vector<std::unique_ptr<Survey>> surveys_;
  std::vector<const StringShape*> shapes_;  // of every preset surveyed
  std::uint64_t surveyed_;
  std::uint64_t looked_ = 0;
  bool stopped_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_SHAPE_SURVEY_H_
