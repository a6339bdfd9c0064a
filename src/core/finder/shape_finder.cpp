#include "core/finder/shape_finder.h"

#include <algorithm>
#include <cassert>

#include "core/dump/char_classes.h"

namespace hexnote {
namespace {

// What a unit of a string's characters is, as the window's bits tell it.
enum class Unit { Ascii, Utf8, Utf16Le, Utf16Be };

Unit unitOf(const StringShape& shape) {
  switch (shape.chars->kind) {
    case CharCoding::Kind::Utf8:
      return Unit::Utf8;
    case CharCoding::Kind::Utf16:
      return shape.chars->bigEndian ? Unit::Utf16Be : Unit::Utf16Le;
    case CharCoding::Kind::Ascii:
    case CharCoding::Kind::LowBytes:
      break;
  }
  return Unit::Ascii;
}

// The low `bits` bits set, for 1 <= bits <= 64.
std::uint64_t lowBits(std::uint64_t bits) { return ~std::uint64_t{0} >> (64 - bits); }

constexpr std::uint64_t kEveryOther = 0x5555555555555555u;  // bits 0, 2, 4, ...

// How many bytes past a position the test of its candidacy reads: the longest count (a varint of
// five bytes), eight units of two bytes, and the byte after.
constexpr std::uint64_t kLook = 5 + 8 * 2 + 1;

// Positions are tried 64 at a time.
constexpr std::uint64_t kSpan = 64;

}  // namespace

enum class ShapeStep { Nothing, Found, Wait };

struct ShapeFinder::Search {
  Search(DumpWindow& w, const StringShape& s, std::uint64_t r)
      : window(w),
        shape(s),
        reach(r),
        unit(unitOf(s)),
        stride(s.unitWidth()),
        width(s.count->width),
        varint(s.count->varint),
        bigEndian(s.count->bigEndian) {}

  // Searches on from the cursor as far as the loaded bytes allow.
  std::uint64_t run();
  // The positions from i to i + 63 that may start a string: bit b for position i + b.
  std::uint64_t candidates(std::uint64_t i) const;
  // Decides position p.
  ShapeStep decide(std::uint64_t p);

  // Bit b set when the unit that starts at x + b is one a string may hold, as far as it is known.
  std::uint64_t goodBits(std::uint64_t x) const {
    switch (unit) {
      case Unit::Ascii:
        return window.bits(ByteClass::Printable, x);
      case Unit::Utf8:
        return window.bits(ByteClass::Utf8, x);
      case Unit::Utf16Le:
        return window.bits(ByteClass::Printable, x) & window.bits(ByteClass::Zero, x + 1);
      case Unit::Utf16Be:
        return window.bits(ByteClass::Zero, x) & window.bits(ByteClass::Printable, x + 1);
    }
    return 0;
  }
  // Bits of the units at a, a + stride, ..., a + 7 * stride for the positions whose characters
  // start at a + b: whether the first unit is good, the first two, four and eight.
  struct Runs {
    std::uint64_t one, two, four, eight;
  };
  Runs runsFrom(std::uint64_t a) const {
    std::uint64_t g[8];
    for (std::uint64_t k = 0; k < 8; ++k) g[k] = goodBits(a + k * stride);
    const std::uint64_t two = g[0] & g[1];
    const std::uint64_t four = two & g[2] & g[3];
    return {g[0], two, four, four & g[4] & g[5] & g[6] & g[7]};
  }

  // The byte at x, from the window or read ahead of it. REQUIRES: x only grows, past the window
  int byteAt(std::uint64_t x, std::unique_ptr<BytesAhead>& ahead) const {
    if (x < window.end()) return window.value(x);
    if (window.ended()) return BytesAhead::kMissing;
    if (!ahead || ahead->position() < window.end()) ahead = window.readAhead();
    return ahead->value(x);
  }
  // The length of the good unit (or, for UTF-8, character) at x, 0 for a bad or missing one.
  std::uint64_t goodAt(std::uint64_t x, std::unique_ptr<BytesAhead>& ahead) const;

  // Reads the count at p: its value and how many bytes it takes. False when it is not one a
  // string may have (a varint too long, or not in its shortest form, or past 32 bits).
  bool readCount(std::uint64_t p, std::uint64_t& count, std::uint64_t& taken) const;

  // Answers "which is the first unit that is not good among from, from + stride, ... up to limit?",
  // positions asked about never decreasing, so that every unit is looked at once per track.
  class Track {
   public:
    // The first bad unit from `from` on, or a position at or past `limit`.
    // REQUIRES: from does not decrease from one call to the next, and has the track's alignment
    std::uint64_t firstBad(Search& search, std::uint64_t from, std::uint64_t limit);

   private:
    std::uint64_t scanned_ = 0;  // the units from the last start up to here are good
    bool foundBad_ = false;      // and this one is not
    std::unique_ptr<BytesAhead> ahead_;
  };

  DumpWindow& window;
  const StringShape& shape;
  std::uint64_t reach;
  Unit unit;
  std::uint64_t stride;
  std::uint64_t width;
  bool varint;
  bool bigEndian;
  Track tracks[2];  // by the parity of the first unit, for units of two bytes
  std::uint64_t cursor = 0;
  bool done = false;
  std::vector<FoundString> found;
  // For the current run: what is loaded, whether that is the whole dump, up to where the units are
  // known, and where the search goes on after a string.
  std::uint64_t loaded = 0;
  bool ended = false;
  std::uint64_t known = 0;
  std::uint64_t next = 0;
};

ShapeFinder::ShapeFinder(DumpWindow& window, const StringShape& shape, std::uint64_t reach)
    : search_(std::make_unique<Search>(window, shape, reach)) {
  assert(!shape.paired);
}

ShapeFinder::~ShapeFinder() = default;

ByteClasses ShapeFinder::classesFor(const StringShape& shape) {
  ByteClasses classes =
      classBit(ByteClass::Below2) | classBit(ByteClass::Below4) | classBit(ByteClass::Below8);
  if (unitOf(shape) == Unit::Utf8) classes |= classBit(ByteClass::Utf8);
  return classes;
}

std::uint64_t ShapeFinder::walk() { return search_->run(); }
bool ShapeFinder::done() const { return search_->done; }

std::vector<FoundString> ShapeFinder::takeFound() {
  std::vector<FoundString> found;
  found.swap(search_->found);
  return found;
}

std::uint64_t ShapeFinder::Search::run() {
  loaded = window.end();
  ended = window.ended();
  // A unit of two bytes is known once its second byte is loaded; a UTF-8 character once the window
  // has classified it.
  known = unit == Unit::Utf8                    ? std::min(loaded, window.classified())
          : stride == 2 && !ended && loaded > 0 ? loaded - 1
                                                : loaded;
  std::uint64_t i = cursor;
  for (;;) {
    if (ended ? i >= loaded : i + kSpan + kLook > known) break;
    const std::uint64_t decidable = ended ? kSpan : std::min(kSpan, known - kLook - i);
    std::uint64_t starts = candidates(i) & lowBits(decidable);
    ShapeStep step = ShapeStep::Nothing;
    for (; starts != 0 && step == ShapeStep::Nothing; starts &= starts - 1) {
      const std::uint64_t at = i + static_cast<std::uint64_t>(__builtin_ctzll(starts));
      step = decide(at);
      if (step == ShapeStep::Wait) next = at;
    }
    if (step == ShapeStep::Wait) {
      i = next;
      break;
    }
    i = step == ShapeStep::Found ? next : i + decidable;
  }
  cursor = i;
  if (ended && i >= loaded) {
    done = true;
    return loaded;
  }
  return i;
}

std::uint64_t ShapeFinder::Search::candidates(std::uint64_t i) const {
  // How small the count is, from the window's bits of its bytes: at most 1, 3 or 7, and not 0.
  const std::uint64_t low = bigEndian ? i + width - 1 : i;
  const std::uint64_t highFrom = bigEndian ? i : i + 1;
  std::uint64_t highZero = ~std::uint64_t{0};
  if (!varint) {
    for (std::uint64_t k = 0; k + 1 < width; ++k) highZero &= window.zeroBits(highFrom + k);
  }
  const std::uint64_t notZero = ~(window.zeroBits(low) & highZero);
  const std::uint64_t atMost1 = window.bits(ByteClass::Below2, low) & highZero;
  const std::uint64_t atMost3 = window.bits(ByteClass::Below4, low) & highZero;
  const std::uint64_t atMost7 = window.bits(ByteClass::Below8, low) & highZero;
  // Characters of two bytes counted in bytes: a count of at most 3 or 7 is at most 1 or 3 units.
  const bool inBytes = shape.countsBytes && stride == 2;
  // A string needs as many good units after its count as the count says: at least one, two if
  // the count is over 1, four if over 3, eight if over 7.
  const auto needs = [&](const Runs& runs) {
    return inBytes
               ? runs.one & (atMost3 | runs.two) & (atMost7 | runs.four)
               : runs.one & (atMost1 | runs.two) & (atMost3 | runs.four) & (atMost7 | runs.eight);
  };
  const std::uint64_t oneByteCount = needs(runsFrom(i + (varint ? 1 : width)));
  if (!varint) return notZero & oneByteCount;
  // A varint of more bytes counts 128 or more: eight good units after it, wherever it ends.
  std::uint64_t longer = 0;
  for (std::uint64_t taken = 2; taken <= 5; ++taken) longer |= runsFrom(i + taken).eight;
  return notZero & (oneByteCount | longer);
}

bool ShapeFinder::Search::readCount(std::uint64_t p, std::uint64_t& count,
                                    std::uint64_t& taken) const {
  count = 0;
  if (!varint) {
    if (p + width > loaded) return false;
    for (std::uint64_t k = 0; k < width; ++k) {
      const std::uint64_t byte = window.value(p + k);
      count |= bigEndian ? byte << (8 * (width - 1 - k)) : byte << (8 * k);
    }
    taken = width;
    return true;
  }
  for (std::uint64_t k = 0; k < 5; ++k) {
    if (p + k >= loaded) return false;
    const std::uint64_t byte = window.value(p + k);
    count |= (byte & 0x7F) << (7 * k);
    if (byte < 0x80) {
      taken = k + 1;
      // The shortest form has no high byte of 0, and a count fits in 32 bits.
      return (k == 0 || byte != 0) && count <= 0xFFFFFFFFu;
    }
  }
  return false;  // more than five bytes
}

std::uint64_t ShapeFinder::Search::goodAt(std::uint64_t x,
                                          std::unique_ptr<BytesAhead>& ahead) const {
  const int first = byteAt(x, ahead);
  if (first == BytesAhead::kMissing) return 0;
  switch (unit) {
    case Unit::Ascii:
      return isPrintable(static_cast<std::uint8_t>(first)) ? 1 : 0;
    case Unit::Utf16Le:
    case Unit::Utf16Be: {
      const int second = byteAt(x + 1, ahead);
      if (second == BytesAhead::kMissing) return 0;
      const auto unitValue = static_cast<std::uint16_t>(
          unit == Unit::Utf16Le ? first | second << 8 : first << 8 | second);
      return isPrintableUnit(unitValue) ? 2 : 0;
    }
    case Unit::Utf8: {
      // Only the bytes the lead says the character has, so that reading ahead only goes forward.
      std::uint8_t bytes[4] = {static_cast<std::uint8_t>(first), 0, 0, 0};
      const std::size_t length = bytes[0] < 0x80   ? 1
                                 : bytes[0] < 0xE0 ? 2
                                 : bytes[0] < 0xF0 ? 3
                                                   : 4;
      std::size_t available = 1;
      for (; available < length; ++available) {
        const int byte = byteAt(x + available, ahead);
        if (byte == BytesAhead::kMissing) break;
        bytes[available] = static_cast<std::uint8_t>(byte);
      }
      return utf8CharLength(bytes, available);
    }
  }
  return 0;
}

std::uint64_t ShapeFinder::Search::Track::firstBad(Search& search, std::uint64_t from,
                                                   std::uint64_t limit) {
  if (from > scanned_) {
    scanned_ = from;
    foundBad_ = false;
  }
  if (foundBad_) return scanned_;
  const std::uint64_t stride = search.stride;
  const std::uint64_t sequence = stride == 1 ? ~std::uint64_t{0} : kEveryOther;
  // What the window knows, 64 positions at a time.
  while (scanned_ < limit && scanned_ < search.known) {
    const std::uint64_t span = std::min(kSpan, search.known - scanned_);
    const std::uint64_t bad = ~search.goodBits(scanned_) & sequence & lowBits(span);
    if (bad != 0) {
      scanned_ += static_cast<std::uint64_t>(__builtin_ctzll(bad));
      foundBad_ = scanned_ < limit;
      return scanned_;
    }
    scanned_ += (span + stride - 1) / stride * stride;
  }
  // The rest a unit at a time, reading ahead of the window where it must.
  while (scanned_ < limit) {
    const std::uint64_t length = search.goodAt(scanned_, ahead_);
    if (length == 0) {
      foundBad_ = true;
      return scanned_;
    }
    scanned_ += search.unit == Unit::Utf8 ? length : stride;
  }
  return scanned_;
}

ShapeStep ShapeFinder::Search::decide(std::uint64_t p) {
  std::uint64_t count = 0;
  std::uint64_t taken = 0;
  if (!readCount(p, count, taken) || count == 0) return ShapeStep::Nothing;
  if (shape.countsBytes && stride == 2 && count % 2 != 0) return ShapeStep::Nothing;
  const std::uint64_t units = shape.countsBytes && stride == 2 ? count / 2 : count;
  const std::uint64_t first = p + taken;
  const std::uint64_t end = first + units * stride;
  // The unit after the string must be told apart too: within reach, the window loads what that
  // takes; beyond, the track reads ahead.
  if (ended && end > loaded) return ShapeStep::Nothing;
  if (!ended && end + stride > known && end - p <= reach) return ShapeStep::Wait;
  // Every unit good, and the one after not: a string ends where its run of characters ends.
  if (tracks[first % stride].firstBad(*this, first, end + stride) != end) return ShapeStep::Nothing;
  if (unit == Unit::Utf8) {
    // Whole characters: it neither starts nor ends inside one.
    std::unique_ptr<BytesAhead> ahead;
    const int lead = byteAt(first, ahead);
    const int after = byteAt(end, ahead);
    if (isContinuation(static_cast<std::uint8_t>(lead)) ||
        (after != BytesAhead::kMissing && isContinuation(static_cast<std::uint8_t>(after)))) {
      return ShapeStep::Nothing;
    }
  }
  found.push_back({p, &shape, static_cast<std::uint32_t>(count), first, end - first});
  next = end;
  return ShapeStep::Found;
}

}  // namespace hexnote
