// The report of the strings the walk accepts: the strings of the shapes asked for with at least so
// many characters, in the walk's order, each one's characters read and handed, as UTF-8, to a
// printer (see string_records.h) that says how the report looks. Where several shapes read the
// same bytes as a string (an ASCII string is u8:ascii and u8:utf8 alike), it is one string, under
// the first of those shapes asked for.
#ifndef HEXNOTE_CORE_LISTING_STRING_REPORT_H_
#define HEXNOTE_CORE_LISTING_STRING_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/finder/string_score.h"
#include "core/finder/walk_loop.h"
#include "core/listing/string_records.h"

namespace hexnote {

// Reports the strings as the walk accepts them, on its thread: there are far fewer of them than
// bytes. Characters past the window are read ahead of it.
class StringReport : public WalkReceiver {
 public:
  // The strings of `shapes` with at least `minCount` characters go to `sink`; offsets count from
  // `firstOffset`, the offset of the dump's first byte.
  StringReport(RecordSink& sink, std::uint32_t minCount, std::uint64_t firstOffset,
               std::vector<const StringShape*> shapes = pairedShapes())
      : sink_(sink), minCount_(minCount), firstOffset_(firstOffset), shapes_(std::move(shapes)) {}

  // Gives each string its score, and reports only those that score at least `minScore`.
  void scoreStrings(std::uint8_t minScore) {
    scoring_ = true;
    minScore_ = minScore;
  }

  bool takesFound() const override { return true; }
  bool mayTake(const FoundString& string) const override;
  bool needsPairs() const override { return false; }
  std::vector<const StringShape*> shapes() const override { return shapes_; }
  bool take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>& found) override;
  bool finish() override { return sink_.finish(); }

  // How many strings it has reported.
  std::uint64_t reported() const { return reported_; }

 private:
  // Whether the string has at least minCount_ characters.
  bool longEnough(const DumpWindow& window, const FoundString& string) const;
  // Whether the same bytes were reported as a string of another shape.
  bool readBefore(const FoundString& string);
  bool giveCharacters(const DumpWindow& window, const FoundString& string);
  // Whether other strings found end right before found[k] and start right after it.
  struct Beside {
    bool after = false;
    bool before = false;
    bool amongText = false;  // its count reads as a letter of running text
  };
  Beside besideOf(const DumpWindow& window, const std::vector<FoundString>& found, std::size_t k);
  // The score of a string, from its first characters and the strings beside it; false when a
  // read failed.
  bool scoreOf(const DumpWindow& window, const FoundString& string, Beside beside,
               StringScore& score);

  RecordSink& sink_;
  std::uint32_t minCount_;
  std::uint64_t firstOffset_;
  std::vector<const StringShape*> shapes_;
  std::uint64_t reported_ = 0;
  // The ends of the strings reported at the last offset that had one: strings that start at one
  // byte come one after another, in the order of the shapes.
  std::uint64_t lastOffset_ = 0;
  std::vector<std::uint64_t> endsThere_;
  bool scoring_ = false;
  std::uint8_t minScore_ = 0;
  // Where the strings found so far end: the furthest, and the last one's.
  std::uint64_t furthestEnd_ = 0;
  std::uint64_t lastEnd_ = 0;
  bool anyEnd_ = false;
  // Where the last CBOR text of a chain that starts after a byte that is no text ends.
  std::uint64_t cborChainEnd_ = 0;
  bool cborChained_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_STRING_REPORT_H_
