#include "core/finder/shape_finder.h"

#include <algorithm>
#include <cassert>
#include <optional>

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

// Bit b set when the unit that starts at x + b is one a string may hold, as far as the window
// knows.
std::uint64_t goodUnits(const DumpWindow& window, Unit unit, std::uint64_t x) {
  switch (unit) {
    case Unit::Ascii:
      return window.bits(ByteClass::Text, x);
    case Unit::Utf8:
      return window.bits(ByteClass::Utf8, x);
    case Unit::Utf16Le:
      return window.bits(ByteClass::Text, x) & window.bits(ByteClass::Zero, x + 1);
    case Unit::Utf16Be:
      return window.bits(ByteClass::Zero, x) & window.bits(ByteClass::Text, x + 1);
  }
  return 0;
}

// The length of the good unit (or, for UTF-8, character) at x, 0 for a bad or missing one, with
// the bytes `at` gives.
template <typename ByteAt>
std::uint64_t goodLength(Unit unit, std::uint64_t x, ByteAt at) {
  const int first = at(x);
  if (first == BytesAhead::kMissing) return 0;
  switch (unit) {
    case Unit::Ascii:
      return isTextByte(static_cast<std::uint8_t>(first)) ? 1 : 0;
    case Unit::Utf16Le:
    case Unit::Utf16Be: {
      const int second = at(x + 1);
      if (second == BytesAhead::kMissing) return 0;
      const auto unitValue = static_cast<std::uint16_t>(
          unit == Unit::Utf16Le ? first | second << 8 : first << 8 | second);
      return isTextUnit(unitValue) ? 2 : 0;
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
        const int byte = at(x + available);
        if (byte == BytesAhead::kMissing) break;
        bytes[available] = static_cast<std::uint8_t>(byte);
      }
      return utf8CharLength(bytes, available);
    }
  }
  return 0;
}

// The low `bits` bits set, for 1 <= bits <= 64.
std::uint64_t lowBits(std::uint64_t bits) { return ~std::uint64_t{0} >> (64 - bits); }

constexpr std::uint64_t kEveryOther = 0x5555555555555555u;  // bits 0, 2, 4, ...

// Positions are tried 64 at a time.
constexpr std::uint64_t kSpan = 64;

// How many units of text before a string's count, and after the string, make it a piece of
// running text rather than a string. One more before than after: formats put a string's count
// after a tag, itself after the last byte of the item before (marshal's `Nz&`), so that a count
// with two printable bytes before it is common among strings that stand alone, and three far
// rarer; inside running text, three are as common as two.
constexpr std::uint64_t kTextBefore = 3;
constexpr std::uint64_t kTextAfter = 2;

// How close to the end of its run a string that waits ends when what follows it is the next
// items: a tag and a byte of one (kTextAfter), or `NFr`, None, False and a reference's tag, before
// the next docstring's index in a .pyc.
constexpr std::uint64_t kNearRunEnd = 3;

// How many CBOR texts after one the search reads on through to tell whether it was read right.
constexpr int kCborLinks = 8;

// How far past a string the search looks: the unit after it, and the text around it.
constexpr std::uint64_t kAfter = 2 * kTextAfter;

}  // namespace

// Unlisted: a CBOR text read right whose characters no string lists (a licence's form feeds); its
// bytes are its own all the same, so that no piece of it is taken for a string.
enum class ShapeStep { Nothing, Found, Unlisted, Wait };

// What the set's walk knows of the bytes for the current run.
struct Bounds {
  std::uint64_t loaded = 0;  // bytes loaded
  bool ended = false;        // and they are the whole dump
};

// The bytes past the window that one search's checks read: a few around the end of each string it
// weighs. One reader serves them all, with the last bytes it gave, so that where the ends of
// successive candidates move on (as they do along a long run of characters), each byte of the text
// is read once rather than once for every candidate.
class FarBytes {
 public:
  explicit FarBytes(const DumpWindow& window) : window_(window) {}

  // The byte at x, from the window or past it: kMissing past the end of the dump or when the read
  // failed.
  int at(std::uint64_t x) {
    if (x < window_.end()) return window_.value(x);
    if (window_.ended()) return BytesAhead::kMissing;
    Kept& kept = kept_[x % kKept];
    if (kept.position == x) return kept.value;
    if (!reader_ || reader_->position() > x || reader_->position() < window_.end()) {
      reader_ = window_.readAhead();
    }
    const int value = reader_->value(x);
    kept = {x, value};
    return value;
  }

 private:
  static constexpr std::uint64_t kKept = 16;  // more than the checks read around one end
  struct Kept {
    std::uint64_t position = ~std::uint64_t{0};
    int value = 0;
  };
  const DumpWindow& window_;
  std::unique_ptr<BytesAhead> reader_;
  Kept kept_[kKept];
};

// One shape's search: where it stands, its tracks, the string that waits, what it found.
struct ShapeFinder::Search {
  Search(DumpWindow& w, const StringShape& s, std::uint64_t r, const Bounds& b)
      : window(w),
        shape(s),
        reach(r),
        bounds(b),
        unit(unitOf(s)),
        stride(s.unitWidth()),
        width(s.count->width),
        varint(s.count->varint),
        bigEndian(s.count->bigEndian),
        tag(s.count->tag),
        far(w),
        marks(w) {}

  // Takes the positions of `starts` (bit b for position i + b) from its cursor on, in order, up to
  // `stop`. False when one must wait for more bytes: the cursor is then at it.
  bool take(std::uint64_t i, std::uint64_t starts, std::uint64_t stop);
  // The whole dump has been searched: what waits is taken.
  void finish() {
    if (pending) accept(*pending);
    pending.reset();
  }
  // No string it finds later starts before this.
  std::uint64_t settled() const { return pending ? pending->offset : cursor; }

  // Up to where the units are known: a unit of two bytes once its second byte is loaded; a UTF-8
  // character once the window has classified it.
  std::uint64_t known() const {
    if (unit == Unit::Utf8) return std::min(bounds.loaded, window.classified());
    return stride == 2 && !bounds.ended && bounds.loaded > 0 ? bounds.loaded - 1 : bounds.loaded;
  }

  // Decides position p: Found with the string that starts there, and whether its run of
  // characters ends with it.
  ShapeStep decide(std::uint64_t p, FoundString& candidate, bool& endsRun);
  // Whether a string sits inside running text: text through its count and on both sides. `bad` is
  // the first bad unit from `first` on, or a position at least kTextAfter units past `end`.
  bool insideText(std::uint64_t p, std::uint64_t first, std::uint64_t end, std::uint64_t bad);
  void accept(const FoundString& string) {
    found.push_back(string);
    lastEnd = string.first + string.length;
  }
  // Whether a string that ends at `end` ends inside a word: a letter or digit on both sides.
  bool endsInWord(std::uint64_t end) {
    const auto letter = [&](std::uint64_t x) {
      const int byte = byteAt(x);
      return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
             (byte >= 'a' && byte <= 'z') || (unit == Unit::Utf8 && byte >= 0x80);
    };
    return letter(end - 1) && letter(end);
  }

  // Whether the run of characters from `end` on stops within kNearRunEnd characters.
  bool runEndsSoon(std::uint64_t end) {
    std::uint64_t x = end;
    for (std::uint64_t k = 0; k <= kNearRunEnd; ++k) {
      const std::uint64_t length = goodLength(unit, x, [&](std::uint64_t y) { return byteAt(y); });
      if (length == 0) return true;
      x += unit == Unit::Utf8 ? length : stride;
    }
    return false;
  }

  // Bit b set when the unit that starts at x + b is one a string may hold, as far as it is known.
  std::uint64_t goodBits(std::uint64_t x) const { return goodUnits(window, unit, x); }

  // The byte at x, from the window or past it.
  int byteAt(std::uint64_t x) { return far.at(x); }
  // The byte at x, from the window or read ahead of it. REQUIRES: x only grows, past the window
  int byteAt(std::uint64_t x, std::unique_ptr<BytesAhead>& ahead) const {
    if (x < window.end()) return window.value(x);
    if (window.ended()) return BytesAhead::kMissing;
    if (!ahead || ahead->position() < window.end()) ahead = window.readAhead();
    return ahead->value(x);
  }
  // Whether bytes [first, end), all of them parts of good characters, are whole characters.
  bool wholeCharacters(std::uint64_t first, std::uint64_t end);
  // The length of the good unit (or, for UTF-8, character) at x, 0 for a bad or missing one.
  std::uint64_t goodAt(std::uint64_t x, std::unique_ptr<BytesAhead>& ahead) const {
    return goodLength(unit, x, [&](std::uint64_t y) { return byteAt(y, ahead); });
  }

  // Whether the string whose characters are [first, end) starts with TAB, LF or CR that is the
  // count of the rest: a count taken for a character (protobuf's tag 0x0A before a count of 9).
  bool countsItsRest(std::uint64_t first, std::uint64_t end);
  // Whether, reading on from `end` while a CBOR text's type byte follows, up to kCborLinks of
  // them, one comes whose characters are not all good, or whose count is not in its shortest
  // form.
  bool textsAfterBreak(std::uint64_t end);
  // Whether the byte at p is a byte of the argument of a CBOR head before it (an integer, the size
  // of an array or a map, a tag's number, a time) rather than a head of its own: a text reads
  // right from the byte after the argument.
  bool cborArgument(std::uint64_t p);
  // Whether the bytes [from, end) are characters of a CBOR text, form feeds and vertical tabs
  // among them.
  bool cborText(std::uint64_t from, std::uint64_t end);

  // Reads the count at p, from the bytes loaded (see hexnote::readCount).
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

  // Answers "where is the first mark of another alphabet right after an ASCII byte, from `from`
  // on?" for the characters of UTF-8 strings: such characters are not text, but a string's count
  // and what comes before it read as characters (in MessagePack, a one-byte header, the 0xD9 of a
  // str8 and its count). Positions asked about hardly move back, so that where strings end
  // together, each byte is looked at once rather than once for each string.
  class MarkTrack {
   public:
    explicit MarkTrack(const DumpWindow& window) : far_(window) {}
    // The first x from `from` on where a mark starts after an ASCII byte, or a position at or
    // past `limit`. REQUIRES: from - 1 and limit + 1 are within the dump
    std::uint64_t firstMark(Search& search, std::uint64_t from, std::uint64_t limit);

   private:
    bool markAt(std::uint64_t x);
    // No mark starts in [from_, scanned_); one starts at scanned_ when found_ is set.
    std::uint64_t from_ = 0;
    std::uint64_t scanned_ = 0;
    bool found_ = false;
    FarBytes far_;  // its own, reading on as the track does
  };

  DumpWindow& window;
  const StringShape& shape;
  std::uint64_t reach;
  const Bounds& bounds;
  Unit unit;
  std::uint64_t stride;
  std::uint64_t width;
  bool varint;
  bool bigEndian;
  CountCoding::Tag tag;
  Track tracks[2];           // by the parity of the first unit, for units of two bytes
  std::uint64_t cursor = 0;  // every position before it is decided
  std::vector<FoundString> found;
  std::uint64_t lastEnd = 0;  // the end of the last string found
  // A string that ends inside a run of characters, until what starts inside it is decided, and
  // whether it ends inside a word.
  std::optional<FoundString> pending;
  bool pendingInWord = false;
  bool pendingNearRunEnd = false;
  FarBytes far;  // for the checks, which may be asked about bytes past the window
  MarkTrack marks;
};

namespace {

// 256 bits of positions, from a base: bit b of word w for position base + 64 w + b.
struct Bits256 {
  std::uint64_t word[4];

  // The bits of the positions k further on. REQUIRES: 0 < k <= 64
  Bits256 ahead(std::uint64_t k) const {
    if (k == 64) return {{word[1], word[2], word[3], 0}};
    return {{word[0] >> k | word[1] << (64 - k), word[1] >> k | word[2] << (64 - k),
             word[2] >> k | word[3] << (64 - k), word[3] >> k}};
  }
  Bits256 operator&(const Bits256& other) const {
    Bits256 both{};
    for (int w = 0; w < 4; ++w) both.word[w] = word[w] & other.word[w];
    return both;
  }
};

// For 64 positions from a base: whether 1, 2, 4, ... 64 good units start a few bytes further on,
// one after the other, for each of the few distances a count can take.
class Runs {
 public:
  Runs(const DumpWindow& window, Unit unit, std::uint64_t base) {
    Bits256 atLeast;
    for (std::uint64_t w = 0; w < 4; ++w) atLeast.word[w] = goodUnits(window, unit, base + 64 * w);
    const std::uint64_t stride = unit == Unit::Utf16Le || unit == Unit::Utf16Be ? 2 : 1;
    for (int j = 0; j < 7; ++j) {
      if (j > 0) atLeast = atLeast & atLeast.ahead(stride << (j - 1));
      low_[j] = atLeast.word[0];
      high_[j] = atLeast.word[1];
    }
  }
  // Bit b: 2^j good units from position base + offset + b. REQUIRES: 0 < offset < 6
  std::uint64_t from(int j, std::uint64_t offset) const {
    return low_[j] >> offset | high_[j] << (64 - offset);
  }

 private:
  // The first 128 positions of each number of units: most distances are never asked about.
  std::uint64_t low_[7], high_[7];
};

// For 64 positions from a base, the bits of the bytes a count takes, a few bytes on: which are 0,
// and which are below 2, 4, 8, 32 and 64. Worked out when first asked for in a stretch, so that
// count codings that read the same bytes (the low byte of every little-endian count is at the
// base) share them.
class CountBytes {
 public:
  CountBytes(const DumpWindow& window, std::uint64_t base) : window_(window), base_(base) {}

  // Bit b: byte base + b is from `low` to `high`.
  std::uint64_t range(std::uint8_t low, std::uint8_t high) const {
    return window_.rangeBits(base_, low, high);
  }

  // Bit b: byte base + d + b is 0. REQUIRES: d < 4
  std::uint64_t zero(std::uint64_t d) {
    if ((zeroMade_ >> d & 1) == 0) {
      zero_[d] = window_.zeroBits(base_ + d);
      zeroMade_ |= 1u << d;
    }
    return zero_[d];
  }
  // below(d)[k]: bit b when byte base + d + b is below 2, 4, 8, 32 and 64. REQUIRES: d < 4
  const std::uint64_t* below(std::uint64_t d) {
    if ((belowMade_ >> d & 1) == 0) {
      const ByteClass classes[5] = {ByteClass::Below2, ByteClass::Below4, ByteClass::Below8,
                                    ByteClass::Below32, ByteClass::Below64};
      for (int k = 0; k < 5; ++k) below_[d][k] = window_.bits(classes[k], base_ + d);
      belowMade_ |= 1u << d;
    }
    return below_[d];
  }

 private:
  const DumpWindow& window_;
  std::uint64_t base_;
  unsigned zeroMade_ = 0, belowMade_ = 0;
  std::uint64_t zero_[4];
  std::uint64_t below_[4][5];
};

// For 64 positions from a base, of a count coding: bit b when the count there is not 0, and when
// it is at most 1, 3, 7, 31 and 63.
struct Counts {
  std::uint64_t notZero, atMost[5];
  // For a count in a type byte: bit b when the byte there is the type of a count after it of 1,
  // 2 and 4 bytes (CBOR's 0x78, 0x79 and 0x7A).
  std::uint64_t after[3] = {0, 0, 0};

  Counts(CountBytes& bytes, const CountCoding& coding) {
    if (coding.tag != CountCoding::Tag::None) {
      tagged(bytes, coding.tag);
      return;
    }
    const std::uint64_t width = coding.varint ? 1 : coding.width;
    const std::uint64_t low = coding.bigEndian ? width - 1 : 0;
    const std::uint64_t highFrom = coding.bigEndian ? 0 : 1;
    std::uint64_t highZero = ~std::uint64_t{0};
    for (std::uint64_t k = 0; k + 1 < width; ++k) highZero &= bytes.zero(highFrom + k);
    notZero = ~(bytes.zero(low) & highZero);
    if (highZero == 0) {  // common: every count here is over 255
      for (std::uint64_t& bits : atMost) bits = 0;
      return;
    }
    const std::uint64_t* below = bytes.below(low);
    for (int k = 0; k < 5; ++k) atMost[k] = below[k] & highZero;
  }

 private:
  // From ranges of the type byte's values, which no byte class keeps.
  void tagged(CountBytes& bytes, CountCoding::Tag tag) {
    // The type byte of a count of 1, and of counts up to 3 and 7; every other is at most 31.
    const std::uint8_t one = tag == CountCoding::Tag::FixStr ? 0xA1 : 0x61;
    const std::uint8_t last = tag == CountCoding::Tag::FixStr ? 0xBF : 0x77;
    notZero = bytes.range(one, last);
    atMost[0] = bytes.range(one, one);
    atMost[1] = bytes.range(one, static_cast<std::uint8_t>(one + 2));
    atMost[2] = bytes.range(one, static_cast<std::uint8_t>(one + 6));
    atMost[3] = atMost[4] = notZero;
    if (tag == CountCoding::Tag::Cbor) {
      for (std::uint8_t k = 0; k < 3; ++k) {
        after[k] =
            bytes.range(static_cast<std::uint8_t>(0x78 + k), static_cast<std::uint8_t>(0x78 + k));
      }
    }
  }
};

// How many bytes past a position the test of its candidacy reads: the longest count, and 64 units
// of two bytes.
constexpr std::uint64_t kLookFar = 5 + 64 * 2 + 1;

}  // namespace

// The shapes' searches, walking 64 positions at a time in step, so that what they share (the runs
// of each kind of characters, the sizes of each kind of count) is worked out once.
struct ShapeFinder::Searches {
  Searches(DumpWindow& w, const std::vector<const StringShape*>& shapes, std::uint64_t reach)
      : window(w) {
    for (const StringShape* shape : shapes) {
      each.push_back(std::make_unique<Search>(window, *shape, reach, bounds));
    }
  }

  std::uint64_t run();

  // The positions from i to i + 63 that may start a string of `search`'s shape.
  static std::uint64_t candidates(const Search& search, const Runs& runs, const Counts& counts);

  DumpWindow& window;
  Bounds bounds;
  std::vector<std::unique_ptr<Search>> each;
  bool done = false;
};

ShapeFinder::ShapeFinder(DumpWindow& window, const std::vector<const StringShape*>& shapes,
                         std::uint64_t reach)
    : searches_(std::make_unique<Searches>(window, shapes, reach)) {
  for (const std::unique_ptr<Search>& search : searches_->each) found_.push_back(&search->found);
  assert(std::none_of(shapes.begin(), shapes.end(),
                      [](const StringShape* shape) { return shape->paired; }));
}

ShapeFinder::~ShapeFinder() = default;

ByteClasses ShapeFinder::classesFor(const std::vector<const StringShape*>& shapes) {
  ByteClasses classes = 0;
  for (const StringShape* shape : shapes) {
    if (shape->paired) continue;
    classes |= classBit(ByteClass::Below2) | classBit(ByteClass::Below4) |
               classBit(ByteClass::Below8) | classBit(ByteClass::Below32) |
               classBit(ByteClass::Below64) | classBit(ByteClass::Text);
    if (unitOf(*shape) == Unit::Utf8) classes |= classBit(ByteClass::Utf8);
  }
  return classes;
}

std::uint64_t ShapeFinder::walk() { return searches_->run(); }
bool ShapeFinder::done() const { return searches_->done; }

std::uint64_t ShapeFinder::Searches::run() {
  bounds.loaded = window.end();
  bounds.ended = window.ended();
  std::uint64_t known = bounds.loaded;
  std::uint64_t i = bounds.loaded;
  for (const std::unique_ptr<Search>& search : each) {
    known = std::min(known, search->known());
    i = std::min(i, search->cursor);
  }
  std::optional<Runs> runs[4];
  for (;;) {
    if (bounds.ended ? i >= bounds.loaded : i + kSpan + kLookFar > known) break;
    const std::uint64_t decidable = bounds.ended ? kSpan : std::min(kSpan, known - kLookFar - i);
    const std::uint64_t stop = i + decidable;
    // What the shapes share, worked out for this stretch as the first shape that needs it asks.
    bool made[4] = {false, false, false, false};
    const CountCoding* countsOf = nullptr;
    std::optional<Counts> counts;
    CountBytes countBytes(window, i);
    bool waits = false;
    std::uint64_t next = stop;
    for (const std::unique_ptr<Search>& search : each) {
      if (search->cursor < stop) {
        const auto unit = static_cast<unsigned>(search->unit);
        if (!made[unit]) {
          runs[unit].emplace(window, search->unit, i);
          made[unit] = true;
        }
        if (countsOf != search->shape.count) {
          counts.emplace(countBytes, *search->shape.count);
          countsOf = search->shape.count;
        }
        const std::uint64_t starts = candidates(*search, *runs[unit], *counts);
        if (starts == 0 && !search->pending) {
          search->cursor = std::max(search->cursor, stop);
        } else if (!search->take(i, starts, stop)) {
          waits = true;
        }
      }
      next = std::min(next, search->cursor);
    }
    i = std::max(next, waits ? next : i);
    if (waits) break;
  }
  if (bounds.ended && i >= bounds.loaded) {
    for (const std::unique_ptr<Search>& search : each) search->finish();
    done = true;
    return bounds.loaded;
  }
  std::uint64_t settled = i;
  for (const std::unique_ptr<Search>& search : each) settled = std::min(settled, search->settled());
  return settled;
}

std::uint64_t ShapeFinder::Searches::candidates(const Search& search, const Runs& runs,
                                                const Counts& counts) {
  // A string needs as many good units after its count as the count says: at least one, two if
  // the count is over 1, four if over 3, and so on up to 64.
  // The terms that rule out the most positions come first.
  const auto needs = [&](std::uint64_t offset) {
    const std::uint64_t* atMost = counts.atMost;
    if (search.shape.nul) {  // the count counts a NUL too: a unit fewer, at least 2
      const std::uint64_t some = counts.notZero & ~atMost[0] & runs.from(0, offset);
      if (some == 0) return some;
      return some & (atMost[1] | runs.from(1, offset)) & (atMost[2] | runs.from(2, offset)) &
             (atMost[3] | runs.from(4, offset)) & (atMost[4] | runs.from(5, offset));
    }
    if (search.shape.countsBytes && search.stride == 2) {  // a count of bytes: half as many units
      const std::uint64_t some = counts.notZero & (atMost[2] | runs.from(2, offset));
      if (some == 0) return some;
      return some & runs.from(0, offset) & (atMost[1] | runs.from(1, offset)) &
             (atMost[3] | runs.from(4, offset)) & (atMost[4] | runs.from(5, offset));
    }
    const std::uint64_t some = counts.notZero & (atMost[2] | runs.from(3, offset));
    if (some == 0) return some;
    return some & runs.from(0, offset) & (atMost[0] | runs.from(1, offset)) &
           (atMost[1] | runs.from(2, offset)) & (atMost[3] | runs.from(5, offset)) &
           (atMost[4] | runs.from(6, offset));
  };
  if (search.tag == CountCoding::Tag::FixStr) return needs(1);
  if (search.tag == CountCoding::Tag::Cbor) {
    // A count of 1, 2 or 4 bytes after the type is at least 24, 256 and 65,536: 16, 64 and 64
    // good units after it.
    return needs(1) | (counts.after[0] & runs.from(4, 2)) | (counts.after[1] & runs.from(6, 3)) |
           (counts.after[2] & runs.from(6, 5));
  }
  if (!search.varint) return needs(search.width);
  // A varint of more bytes counts 128 or more: 64 good units after it, wherever it ends.
  std::uint64_t longer = 0;
  for (std::uint64_t taken = 2; taken <= 5; ++taken) longer |= runs.from(6, taken);
  return needs(1) | (counts.notZero & longer);
}

bool ShapeFinder::Search::take(std::uint64_t i, std::uint64_t starts, std::uint64_t stop) {
  if (cursor > i) starts &= cursor - i >= kSpan ? 0 : ~std::uint64_t{0} << (cursor - i);
  for (; starts != 0; starts &= starts - 1) {
    const std::uint64_t at = i + static_cast<std::uint64_t>(__builtin_ctzll(starts));
    if (at < cursor) continue;  // inside a string taken
    if (pending && at >= pending->first + pending->length) {
      accept(*pending);
      pending.reset();
    }
    FoundString candidate;
    bool endsRun = false;
    const ShapeStep step = decide(at, candidate, endsRun);
    if (step == ShapeStep::Wait) {
      cursor = at;
      return false;
    }
    if (step == ShapeStep::Nothing) continue;
    if (step == ShapeStep::Unlisted) {
      cursor = candidate.first + candidate.length;
      continue;
    }
    if (pending) {
      // A candidate inside the one that waits: the earlier one took the later one's count for
      // characters when it ends inside a word and the later one's count is among its first
      // bytes, or when the later one ends its run and the earlier one ends more than
      // kNearRunEnd characters before that (a string followed by a tag and a byte of the next
      // item ends that close to its run's end, and a piece of it that ends the run is chance).
      // So did a short one that the later one runs on past, more than 8 times as long: a
      // tag and a count read as a string of two characters (marshal's `)\x02z^` before 94).
      const bool near = candidate.offset < pending->first + 3;
      const bool longer = candidate.first + candidate.length > pending->first + pending->length &&
                          candidate.length > 8 * pending->length;
      if (!longer && !(pendingInWord && near) && !(endsRun && !pendingNearRunEnd)) continue;
      pending.reset();
    }
    // Characters of two bytes are rarely taken for others: the string stands. So does a CBOR
    // text, whose type byte is a letter: its count and text read on as the items do, one after
    // another, from the first that follows a byte of no text.
    if (endsRun || stride == 2 || tag == CountCoding::Tag::Cbor) {
      accept(candidate);
      cursor = candidate.first + candidate.length;
      continue;
    }
    // A string that ends inside a run of characters may be another's count and characters
    // taken for one: it waits for what starts inside it.
    pending = candidate;
    pendingInWord = endsInWord(candidate.first + candidate.length);
    pendingNearRunEnd = runEndsSoon(candidate.first + candidate.length);
  }
  cursor = std::max(cursor, stop);
  if (pending && cursor >= pending->first + pending->length) {
    accept(*pending);
    pending.reset();
  }
  return true;
}

bool ShapeFinder::Search::readCount(std::uint64_t p, std::uint64_t& count,
                                    std::uint64_t& taken) const {
  return hexnote::readCount(
      *shape.count, p,
      [this](std::uint64_t x) {
        return x < bounds.loaded ? static_cast<int>(window.value(x)) : -1;
      },
      count, taken);
}

std::uint64_t ShapeFinder::Search::Track::firstBad(Search& search, std::uint64_t from,
                                                   std::uint64_t limit) {
  if (from > scanned_) {
    scanned_ = from;
    foundBad_ = false;
  }
  if (foundBad_) return scanned_;
  const std::uint64_t step = search.stride;
  const std::uint64_t sequence = step == 1 ? ~std::uint64_t{0} : kEveryOther;
  // What the window knows, 64 positions at a time.
  const std::uint64_t knownEnd = search.known();
  while (scanned_ < limit && scanned_ < knownEnd) {
    const std::uint64_t span = std::min(kSpan, knownEnd - scanned_);
    const std::uint64_t bad = ~search.goodBits(scanned_) & sequence & lowBits(span);
    if (bad != 0) {
      scanned_ += static_cast<std::uint64_t>(__builtin_ctzll(bad));
      foundBad_ = scanned_ < limit;
      return scanned_;
    }
    scanned_ += (span + step - 1) / step * step;
  }
  // The rest a unit at a time, reading ahead of the window where it must.
  while (scanned_ < limit) {
    const std::uint64_t length = search.goodAt(scanned_, ahead_);
    if (length == 0) {
      foundBad_ = true;
      return scanned_;
    }
    scanned_ += search.unit == Unit::Utf8 ? length : step;
  }
  return scanned_;
}

bool ShapeFinder::Search::wholeCharacters(std::uint64_t first, std::uint64_t end) {
  // Every byte is part of a character: the string starts with a character's first byte, and its
  // last character, which starts at the last byte that does not continue one, ends with it.
  if (isContinuation(static_cast<std::uint8_t>(byteAt(first)))) return false;
  std::uint8_t last[4];
  const std::uint64_t from = std::max(first, end - std::min<std::uint64_t>(end, 4));
  std::uint64_t lead = first;
  for (std::uint64_t i = from; i < end; ++i) {
    last[i - from] = static_cast<std::uint8_t>(byteAt(i));
    if (!isContinuation(last[i - from])) lead = i;
  }
  return lead + utf8CharLength(last + (lead - from), static_cast<std::size_t>(end - lead)) == end;
}

std::uint64_t ShapeFinder::Search::MarkTrack::firstMark(Search& search, std::uint64_t from,
                                                        std::uint64_t limit) {
  // A varint's count may put a string's first character up to four bytes before the last one
  // asked about: those few are looked at apart.
  for (; from < from_ && from < limit; ++from) {
    if (markAt(from)) return from;
  }
  if (from > from_) {
    from_ = from;
    if (scanned_ < from) {
      scanned_ = from;
      found_ = false;
    }
  }
  if (found_) return scanned_;
  const DumpWindow& held = search.window;
  while (scanned_ < limit) {
    // ASCII text, the most of most strings, 64 bytes at a time where the window holds them.
    if (scanned_ + kSpan <= std::min(limit, held.end()) &&
        held.bits(ByteClass::Text, scanned_) == ~std::uint64_t{0}) {
      scanned_ += kSpan;
      continue;
    }
    if (markAt(scanned_)) {
      found_ = true;
      return scanned_;
    }
    ++scanned_;
  }
  return scanned_;
}

bool ShapeFinder::Search::MarkTrack::markAt(std::uint64_t x) {
  // The marks are characters of two bytes, their leads 0xD2 to 0xDF.
  const int lead = far_.at(x);
  if (lead < 0xD2 || lead > 0xDF || far_.at(x - 1) >= 0x80) return false;
  const int second = far_.at(x + 1);
  return second != BytesAhead::kMissing &&
         isScriptMark(static_cast<std::uint32_t>((lead & 0x1F) << 6 | (second & 0x3F)));
}

ShapeStep ShapeFinder::Search::decide(std::uint64_t p, FoundString& candidate, bool& endsRun) {
  std::uint64_t count = 0;
  std::uint64_t taken = 0;
  if (!readCount(p, count, taken) || count == 0) return ShapeStep::Nothing;
  if (tag == CountCoding::Tag::Cbor && cborArgument(p)) return ShapeStep::Nothing;
  if (shape.countsBytes && stride == 2 && count % 2 != 0) return ShapeStep::Nothing;
  // A count that counts the NUL after the characters: 1 is an empty string.
  if (shape.nul && count < 2) return ShapeStep::Nothing;
  const std::uint64_t units = shape.nul                          ? count - 1
                              : shape.countsBytes && stride == 2 ? count / 2
                                                                 : count;
  const std::uint64_t first = p + taken;
  const std::uint64_t end = first + units * stride;
  // What follows the string must be told too: within reach, the window loads what that takes;
  // beyond, the track reads ahead.
  if (bounds.ended && end + (shape.nul ? 1 : 0) > bounds.loaded) return ShapeStep::Nothing;
  if (!bounds.ended && end + kAfter > known() && end - p <= reach) return ShapeStep::Wait;
  // Every unit good; whether the ones after are, too. The checks that read bytes around the end
  // come after those that need not: where the end is past the window, each string that gets
  // that far may have the text read on to its end, and most never do.
  const std::uint64_t bad =
      tracks[first % stride].firstBad(*this, first, end + kTextAfter * stride);
  if (bad < end) {
    if (tag != CountCoding::Tag::Cbor || !cborText(bad, end) || textsAfterBreak(end)) {
      return ShapeStep::Nothing;
    }
    candidate = {p, &shape, static_cast<std::uint32_t>(count), first, end - first};
    return ShapeStep::Unlisted;
  }
  if (shape.nul && byteAt(end) != 0) return ShapeStep::Nothing;
  // A CBOR text's type byte is a letter, and strings back to back read as one run of text: what
  // tells a misreading there is that the texts after it, read on, come to one that cannot be (a
  // file's next item is a text whenever its type byte says so).
  if (tag == CountCoding::Tag::Cbor ? textsAfterBreak(end) : insideText(p, first, end, bad)) {
    return ShapeStep::Nothing;
  }
  if (unit == Unit::Utf8 && !wholeCharacters(first, end)) return ShapeStep::Nothing;
  if (unit == Unit::Utf8 && marks.firstMark(*this, first + 1, end - 1) < end - 1) {
    return ShapeStep::Nothing;
  }
  if (stride == 1 && countsItsRest(first, end)) return ShapeStep::Nothing;
  candidate = {p, &shape, static_cast<std::uint32_t>(count), first, end - first};
  endsRun = bad == end;
  return ShapeStep::Found;
}

bool ShapeFinder::Search::textsAfterBreak(std::uint64_t end) {
  for (int link = 0; link < kCborLinks; ++link) {
    const int head = byteAt(end);
    if (head < 0x60 || head > 0x7A) return false;  // another item, or the end of the dump
    // Past what is loaded the texts are not read on: the string stands.
    if (end + 5 > bounds.loaded) return false;
    std::uint64_t count = 0;
    std::uint64_t taken = 0;
    if (!readCount(end, count, taken)) return true;
    const std::uint64_t first = end + taken;
    end = first + count;
    if (!cborText(first, end)) return true;
  }
  return false;
}

bool ShapeFinder::Search::cborText(std::uint64_t from, std::uint64_t end) {
  for (std::uint64_t x = from; x < end;) {
    // A form feed or a vertical tab, which no string takes but texts hold (the pages of a
    // licence), breaks no reading.
    const int byte = byteAt(x);
    const std::uint64_t length =
        byte == '\f' || byte == '\v'
            ? 1
            : goodLength(unit, x, [&](std::uint64_t y) { return byteAt(y); });
    if (length == 0 || x + length > end) return false;
    x += length;
  }
  return true;
}

bool ShapeFinder::Search::cborArgument(std::uint64_t p) {
  // Whether the head `back` bytes before p takes an argument of `bytes` bytes after it (0x18,
  // 0x38, ... 0xF8 one; 0x19, ... two; 0x1A, ... four), whatever its major type.
  const auto takes = [&](std::uint64_t back, std::uint64_t bytes) {
    const int head = back <= p ? byteAt(p - back) : BytesAhead::kMissing;
    const int low = bytes == 1 ? 0x18 : bytes == 2 ? 0x19 : 0x1A;
    return head != BytesAhead::kMissing && (head & 0x1F) == low;
  };
  // Whether a text reads right from x: the byte of no item is taken for an argument's.
  const auto textAt = [&](std::uint64_t x) {
    std::uint64_t count = 0;
    std::uint64_t taken = 0;
    if (!readCount(x, count, taken) || count == 0) return false;
    const std::uint64_t end = x + taken + count;
    return cborText(x + taken, end) && !textsAfterBreak(end);
  };
  // Texts end with the same bytes ('8', 'X', 'x'): one that is the last character of the string
  // found right before is no head, nor one that ends the argument of a head before it.
  if (takes(1, 1) && lastEnd != p && !takes(2, 1) && !takes(3, 2) && !takes(5, 4) &&
      textAt(p + 1)) {
    return true;
  }
  // A byte of an argument of two or four bytes (a number, a time: `1a 63 9d 2c 68`) whose head
  // comes right after the string found before.
  for (const std::uint64_t bytes : {std::uint64_t{2}, std::uint64_t{4}}) {
    for (std::uint64_t back = 1; back <= bytes; ++back) {
      if (lastEnd + back == p && takes(back, bytes) && textAt(p - back + 1 + bytes)) return true;
    }
  }
  return false;
}

bool ShapeFinder::Search::countsItsRest(std::uint64_t first, std::uint64_t end) {
  const int lead = byteAt(first);
  if (lead == BytesAhead::kMissing || !isTextSpace(static_cast<std::uint8_t>(lead))) return false;
  std::uint64_t count = 0;
  std::uint64_t taken = 0;
  return readCount(first, count, taken) && first + taken + count == end;
}

bool ShapeFinder::Search::insideText(std::uint64_t p, std::uint64_t first, std::uint64_t end,
                                     std::uint64_t bad) {
  // Text (characters, and the blanks and line ends between its lines) runs through the count and
  // on both sides: a "count" that is a letter of running text, and as many letters after it.
  const auto isText = [&](std::uint64_t x) {
    const int byte = byteAt(x);
    if (byte == BytesAhead::kMissing) return false;
    if (stride == 2) {
      const int other = byteAt(x + 1);
      if (other == BytesAhead::kMissing) return false;
      const int value = unit == Unit::Utf16Le ? byte | other << 8 : byte << 8 | other;
      return isTextUnit(static_cast<std::uint16_t>(value));
    }
    if (unit != Unit::Utf8 || byte < 0x80) return isTextByte(static_cast<std::uint8_t>(byte));
    return x >= known() || (window.bits(ByteClass::Utf8, x) & 1) != 0;
  };
  // The units that hold the count's bytes, and kTextBefore before them.
  const std::uint64_t before = ((first - p + stride - 1) / stride + kTextBefore) * stride;
  if (first < before) return false;
  assert(first - before + kLooksBack >= p);
  for (std::uint64_t x = first - before; x < first; x += stride) {
    if (!isText(x)) return false;
  }
  // Good units are text: only where the run ends within those after the string are they read.
  if (bad >= end + kTextAfter * stride) return true;
  for (std::uint64_t x = end; x < end + kTextAfter * stride; x += stride) {
    if (!isText(x)) return false;
  }
  return true;
}

}  // namespace hexnote
