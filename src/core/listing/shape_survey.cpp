#include "core/listing/shape_survey.h"

#include <algorithm>
#include <bitset>
#include <unordered_set>

#include "core/finder/reading_chooser.h"
#include "core/listing/string_report.h"

namespace hexnote {

// One preset's strings: chosen between and scored as a report of its shapes does, and counted
// where they score well behind one of its leads.
struct ShapeSurvey::Survey : RecordSink {
  Survey(const ShapePreset& of, std::uint32_t minCount)
      : preset(of),
        shapes(*parseShapes(of.shapes, nullptr)),
        rank(everyShape().size(), shapes.size()),
        leads(everyShape().size()),
        report(*this, minCount, 0, shapes) {
    for (std::size_t k = shapes.size(); k-- > 0;) {
      rank[shapes[k]->id] = k;
      leads[shapes[k]->id] = leadsOf(of, shapes[k]->count->name);
    }
    report.scoreStrings(kEvidenceScore);
  }

  bool take(const DumpWindow& at, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>& found) {
    mine.clear();
    for (const FoundString& string : found) {
      if (rank[string.shape->id] < shapes.size()) mine.push_back(string);
    }
    chooser.choose(mine, rank);
    // Where the strings end, those of the last call that may end here too.
    ends.erase(
        std::remove_if(ends.begin(), ends.end(), [from](std::uint64_t end) { return end < from; }),
        ends.end());
    for (const FoundString& string : mine) ends.push_back(string.first + string.length);
    std::sort(ends.begin(), ends.end());
    window = &at;
    const bool taken = report.take(at, from, to, mine);
    window = nullptr;
    return taken;
  }

  // A string that scores well: evidence where the byte before its count is a lead.
  bool head(const StringHead& string) override {
    // A count that is its own tag (MessagePack's fixstr, CBOR's head) says nothing by what comes
    // before it, and a letter of text or any eighth of random bytes reads as one: such a string
    // is evidence only between two others, as the format keeps them.
    const std::bitset<256>& before = leads[string.shape->id];
    constexpr std::uint16_t kBetween = kAfterString | kBeforeString;
    const bool ownTag = string.shape->count->tag != CountCoding::Tag::None;
    if (ownTag && (string.score.reasons & kBetween) != kBetween) {
      counted = false;
      return true;
    }
    counting = ownTag ? &ownTagged : &tagged;
    // A lead that is the last character of the string right before it is no tag: the next one
    // of a run of short strings (a Pascal program's names), counted behind the last one's letter.
    counted = window != nullptr && string.offset > window->first() &&
              before.test(static_cast<std::size_t>(window->value(string.offset - 1))) &&
              (before.all() || !std::binary_search(ends.begin(), ends.end(), string.offset));
    hash = kHashStart;
    looked = 0;
    return true;
  }
  // Code and tables repeat their few pieces of text over and over; a format's strings are many
  // different ones: each text is credited once. Its first characters tell it.
  bool text(std::string_view piece) override {
    for (std::size_t k = 0; counted && k < piece.size() && looked < kTold; ++k, ++looked) {
      hash = (hash ^ static_cast<unsigned char>(piece[k])) * 0x100000001b3u;
    }
    return true;
  }
  bool end() override {
    if (counted && (texts.size() >= kTexts || texts.insert(hash).second)) ++*counting;
    return true;
  }
  bool finish() override { return true; }

  static constexpr std::uint64_t kHashStart = 0xcbf29ce484222325u;
  static constexpr std::uint64_t kWhole = 4;  // what a string behind a tag counts
  static constexpr std::size_t kTold = 64;    // characters that tell a text
  // Past so many different texts (far more than chance ever gives), every text is credited: the
  // memory of a survey stays small whatever the dump.
  static constexpr std::size_t kTexts = 1 << 12;

  const ShapePreset& preset;
  std::vector<const StringShape*> shapes;
  std::vector<std::size_t> rank;        // by shape id; past its shapes for the others
  std::vector<std::bitset<256>> leads;  // by shape id
  StringReport report;
  ReadingChooser chooser;
  std::vector<FoundString> mine;    // of what take() was given
  std::vector<std::uint64_t> ends;  // of its strings' characters, in order
  const DumpWindow* window = nullptr;
  // The strings credited: behind one of its leads, and with a count that is its own tag.
  std::uint64_t tagged = 0;
  std::uint64_t ownTagged = 0;
  bool counted = false;  // the string being given, and where it counts
  std::uint64_t* counting = &tagged;
  std::uint64_t hash = kHashStart;
  std::size_t looked = 0;
  std::unordered_set<std::uint64_t> texts;  // credited
};

ShapeSurvey::ShapeSurvey(std::uint32_t minCount, std::uint64_t surveyed) : surveyed_(surveyed) {
  for (const ShapePreset& preset : shapePresets()) {
    if (preset.leads.empty()) continue;
    surveys_.push_back(std::make_unique<Survey>(preset, minCount));
    for (const StringShape* shape : surveys_.back()->shapes) {
      if (std::find(shapes_.begin(), shapes_.end(), shape) == shapes_.end()) {
        shapes_.push_back(shape);
      }
    }
  }
}

ShapeSurvey::~ShapeSurvey() = default;

bool ShapeSurvey::mayTake(const FoundString& string) const {
  return surveys_.front()->report.mayTake(string);  // told by the count and the length alone
}

bool ShapeSurvey::take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
                       const std::vector<FoundString>& found) {
  for (const std::unique_ptr<Survey>& survey : surveys_) {
    if (!survey->take(window, from, to, found)) return false;
  }
  looked_ = to;
  stopped_ = to >= surveyed_;
  return !stopped_;
}

std::vector<ShapeSurvey::Credit> ShapeSurvey::credits() const {
  std::vector<Credit> credits;
  for (const std::unique_ptr<Survey>& survey : surveys_) {
    const double strength =
        static_cast<double>(survey->tagged) / static_cast<double>(chanceCredit()) +
        static_cast<double>(survey->ownTagged) / static_cast<double>(ownTagChanceCredit());
    credits.push_back({&survey->preset, survey->tagged + survey->ownTagged, strength});
  }
  return credits;
}

std::uint64_t ShapeSurvey::chanceCredit() const { return 1 + looked_ / (32 << 10); }

std::uint64_t ShapeSurvey::ownTagChanceCredit() const { return 1 + looked_ / (4 << 10); }

const ShapePreset* ShapeSurvey::chosen() const {
  const std::vector<Credit> all = credits();
  const Credit* best = nullptr;
  for (const Credit& credit : all) {
    if (best == nullptr || credit.strength > best->strength) best = &credit;
  }
  return best != nullptr && best->strength > 1 ? best->preset : nullptr;
}

}  // namespace hexnote
