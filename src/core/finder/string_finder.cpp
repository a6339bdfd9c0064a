#include "core/finder/string_finder.h"

#include <algorithm>
#include <cassert>

namespace hexnote {
namespace {

// Answers "is every byte printable among from, from+stride, ... below limit, and if not, which is
// the first that is not?" Positions asked about never decrease, so every byte is read at most once
// per track, and a candidate is then checked in constant time on the average instead of by reading
// all its characters.
// The stride (1 for a narrow string's characters, 2 for a wide one's) is a constant, for the
// scans' sake.
template <std::uint64_t kStride>
class BadByteTrack {
 public:
  explicit BadByteTrack(const DumpWindow& window) : window_(window) {}

  // The first byte at or after `from` in the sequence that is missing or not printable, or a
  // position at or past `limit` when there is none below it.
  // REQUIRES: from does not decrease from one call to the next, and has the track's alignment.
  std::uint64_t firstBad(std::uint64_t from, std::uint64_t limit) {
    if (from > scanned_) {
      scanned_ = from;
      foundBad_ = false;
    }
    if (foundBad_) return scanned_;
    // What the window holds is scanned a word of bits at a time; past it, a byte at a time.
    if (scanned_ < limit && scanned_ < window_.end()) {
      const std::uint64_t stop = std::min(limit, window_.end());
      scanned_ = window_.firstNotPrintable(scanned_, stop, kStride);
      if (scanned_ < stop) {
        foundBad_ = true;
        return scanned_;
      }
    }
    if (scanned_ < limit) {
      if (window_.ended()) {
        foundBad_ = true;  // missing
        return scanned_;
      }
      if (!ahead_ || ahead_->position() < window_.end()) {
        ahead_ = window_.readAhead();
      }
      scanned_ = ahead_->firstNotPrintable(scanned_, limit, kStride);
      foundBad_ = scanned_ < limit;
    }
    return scanned_;
  }

  // Whether firstBad(from, limit) is known to be below `limit` without reading a byte.
  bool knowsBadBelow(std::uint64_t from, std::uint64_t limit) const {
    return foundBad_ && from <= scanned_ && scanned_ < limit;
  }

 private:
  const DumpWindow& window_;
  std::uint64_t scanned_ = 0;  // bytes of the sequence from the last start up to here are printable
  bool foundBad_ = false;      // and this one is not
  std::unique_ptr<BytesAhead> ahead_;
};

// The low `bits` bits set, for 1 <= bits <= 64.
std::uint64_t lowBits(std::uint64_t bits) { return ~std::uint64_t{0} >> (64 - bits); }

constexpr std::uint64_t kEveryOther = 0x5555555555555555u;  // bits 0, 2, 4, ...

}  // namespace

// What happens at a position that may end a count: nothing; a string found, after which the walk
// goes on from Walk::next; or more must be loaded to tell.
enum class Step { Nothing, Found, Wait };

// Candidates up to this many characters long are decided from the bits of the bytes after the
// position at once; longer ones by the tracks.
constexpr std::uint64_t kSpan = 64;

// Everything the walk carries from one position to the next, and its steps.
struct StringFinder::Walk {
  Walk(DumpWindow& w, std::uint64_t r) : window(w), reach(r) {}

  // Walks on from the cursor as far as the loaded bytes allow.
  std::uint64_t run();

  // The positions from i to i + 63 that may start a string and can be decided now: bit b for
  // position i + b.
  std::uint64_t candidates(std::uint64_t i, std::uint64_t decidable) const;
  // Whether nothing can happen at positions i to i + 63, inside a stretch of printable bytes.
  bool quiet(std::uint64_t i);
  // Decides position i: the last byte of a narrow count, or of a wide one.
  Step decide(std::uint64_t i);
  // Whether a narrow string with `chars` characters after position i has them all printable, or
  // Wait while its last character is not loaded. `bad`: bit b set when byte i + 1 + b is not
  // printable.
  Step narrowFits(std::uint64_t i, std::uint64_t chars, std::uint64_t bad);
  // Whether the wide count `units` ending at position i is plausible: the dump has the byte at
  // i + units. Asked only where it matters; Wait while the window may still tell.
  Step plausible(std::uint64_t i, std::uint64_t units, bool asked);
  Step acceptWide(std::uint64_t i, std::uint64_t units);
  Step acceptNarrow(std::uint64_t i, std::uint64_t chars);

  DumpWindow& window;
  std::uint64_t reach;
  const StringShape& narrowKind = narrowShape();
  const StringShape& wideKind = wideShape();
  const ByteMark narrowMark = markOfShape(narrowKind);
  const ByteMark wideMark = markOfShape(wideKind);
  std::uint64_t cursor = 0;
  bool done = false;
  // For characters beyond the lookahead: one track for narrow strings, and one for each parity for
  // wide strings, whose characters are every other byte.
  BadByteTrack<1> narrowTrack{window};
  BadByteTrack<2> wideTracks[2] = {BadByteTrack<2>(window), BadByteTrack<2>(window)};
  bool keepFound = false;
  std::vector<FoundString> found;
  // For the current run: what is loaded, whether that is the whole dump (then `loaded` is its
  // size), and where the walk goes on after a string found.
  std::uint64_t loaded = 0;
  bool ended = false;
  std::uint64_t next = 0;
};

StringFinder::StringFinder(DumpWindow& window, std::uint64_t reach)
    : walk_(std::make_unique<Walk>(window, reach)) {
  assert(reach >= 65536);
}

StringFinder::~StringFinder() = default;

bool StringFinder::done() const { return walk_->done; }

void StringFinder::keepFound() { walk_->keepFound = true; }

void StringFinder::takeFound(std::vector<FoundString>& into) {
  into.clear();
  into.swap(walk_->found);  // the finder keeps the room of what it had before
}

std::uint64_t StringFinder::walk() { return walk_->run(); }

std::uint64_t StringFinder::Walk::run() {
  loaded = window.end();
  ended = window.ended();
  std::uint64_t i = cursor;
  for (;;) {
    if (ended ? i >= loaded : i + kSpan >= loaded) break;
    const std::uint64_t decidable = ended ? kSpan : std::min(kSpan, loaded - kSpan - i);
    std::uint64_t starts = candidates(i, decidable);
    if (starts == lowBits(kSpan) && !ended && quiet(i)) {
      i += kSpan;
      continue;
    }
    // Through the candidates in turn; the walk starts afresh after a string.
    Step step = Step::Nothing;
    for (; starts != 0 && step == Step::Nothing; starts &= starts - 1) {
      const std::uint64_t at = i + static_cast<std::uint64_t>(__builtin_ctzll(starts));
      step = decide(at);
      if (step == Step::Wait) next = at;
    }
    if (step == Step::Wait) {
      i = next;
      break;
    }
    i = step == Step::Found ? next : i + decidable;
  }
  cursor = i;
  if (ended && i >= loaded) {
    done = true;
    return loaded;
  }
  // A string found at position i marks from byte i - 3 on, so the bytes before that are settled.
  return i > 3 ? i - 3 : 0;
}

std::uint64_t StringFinder::Walk::candidates(std::uint64_t i, std::uint64_t decidable) const {
  // Both kinds of string need byte i + 1 as their first character: where it is not printable,
  // nothing starts. Where byte i, the high byte of either count, is not 0, both counts exceed what
  // the next 64 bytes can decide, and both kinds then need bytes i + 1, i + 3, ... i + 63
  // printable: asking for the first four of them rules out nearly every such position.
  return window.printableBits(i + 1) &
         (window.zeroBits(i) | (window.printableBits(i + 3) & window.printableBits(i + 5) &
                                window.printableBits(i + 7))) &
         lowBits(decidable);
}

bool StringFinder::Walk::quiet(std::uint64_t i) {
  // No narrow string fits before the stretch's end, and no wide count is plausible. Text, and data
  // that look like text, give such stretches: every position in them is a candidate, and each
  // would otherwise fail only once the whole question had been asked.
  if (i < 3 || window.printableBits(i + 1) != ~std::uint64_t{0} ||
      window.printableBits(i + 1 + kSpan) != ~std::uint64_t{0}) {
    return false;
  }
  // The first byte of the stretch that is not printable, as far as the window tells.
  const std::uint64_t stretchEnd = narrowTrack.firstBad(i + 1 + kSpan, loaded);
  if (stretchEnd >= loaded) return false;
  std::uint64_t fewestChars = std::uint64_t{1} << 16;
  std::uint64_t fewestUnits = std::uint64_t{1} << 32;
  for (std::uint64_t k = i; k < i + kSpan; ++k) {
    const std::uint32_t last4 = window.last4(k);
    if (last4 >> 16 != 0) fewestChars = std::min<std::uint64_t>(fewestChars, last4 >> 16);
    if (last4 != 0) fewestUnits = std::min<std::uint64_t>(fewestUnits, last4);
  }
  // A narrow string at k needs its characters before stretchEnd; a wide count at k is plausible
  // only if the dump has byte k + units.
  return fewestChars > stretchEnd - i - 1 &&
         (fewestUnits == std::uint64_t{1} << 32 || !window.hasByte(i + fewestUnits));
}

Step StringFinder::Walk::narrowFits(std::uint64_t i, std::uint64_t chars, std::uint64_t bad) {
  if (i < 1 || chars == 0) return Step::Nothing;
  if (!ended && i + chars >= loaded) return Step::Wait;  // its last character is not loaded yet
  const bool fits =
      i + chars < loaded &&
      (chars <= kSpan ? (bad & lowBits(chars)) == 0
                      : bad == 0 && narrowTrack.firstBad(i + 1 + kSpan, i + chars + 1) > i + chars);
  return fits ? Step::Found : Step::Nothing;
}

Step StringFinder::Walk::decide(std::uint64_t i) {
  const std::uint32_t last4 = window.last4(i);
  // Bit b is set when byte i + 1 + b is not printable or is past the end of the dump.
  const std::uint64_t bad = ~window.printableBits(i + 1);

  // A narrow string, as if the wide count were not plausible here.
  const std::uint64_t chars = last4 >> 16;
  const Step narrowStep = narrowFits(i, chars, bad);
  if (narrowStep == Step::Wait) return Step::Wait;
  const bool narrow = narrowStep == Step::Found;

  // A wide string, as if its count were plausible: decided here from the lookahead, or left for
  // the tracks when its characters reach beyond it.
  const std::uint64_t units = i >= 3 ? last4 : 0;
  bool wide = false;
  bool wideUndecided = false;
  if (units != 0 && units <= kSpan / 2) {
    wide = (bad & kEveryOther & lowBits(2 * units - 1)) == 0;
  } else if (units != 0) {
    wideUndecided = (bad & kEveryOther) == 0;
  }
  if (!narrow && !wide && !wideUndecided) return Step::Nothing;
  // Nor where the wide string's characters are known to fail already: along a stretch where every
  // position starts a candidate that ends past the same bad byte, each is then decided at once.
  if (!narrow && wideUndecided &&
      wideTracks[(i + 1) % 2].knowsBadBelow(i + 1 + kSpan, i + 2 * units)) {
    return Step::Nothing;
  }

  // A plausible wide count decides the position alone, even when the wide string is rejected.
  // Where no narrow string stands and the wide string can be checked near by, that question need
  // not be asked: an accepted wide string has its count's worth of bytes after it, so its count
  // was plausible.
  const bool farCheck = wideUndecided && 2 * units > reach;
  const Step plausibleStep = plausible(i, units, narrow || farCheck);
  if (plausibleStep == Step::Wait) return Step::Wait;
  if (plausibleStep == Step::Found) {
    if (wideUndecided) {
      // Within reach, the window loads what the check needs; beyond, the track reads ahead.
      const std::uint64_t end = i + 2 * units;  // the high byte of the last unit
      if (!ended && end > loaded && !farCheck) return Step::Wait;
      wide =
          !(ended && end > loaded) && wideTracks[(i + 1) % 2].firstBad(i + 1 + kSpan, end) >= end;
    }
    return wide ? acceptWide(i, units) : Step::Nothing;
  }
  return narrow ? acceptNarrow(i, chars) : Step::Nothing;
}

Step StringFinder::Walk::plausible(std::uint64_t i, std::uint64_t units, bool asked) {
  if (units == 0) return Step::Nothing;
  // Not asked, or answered by what is loaded; else by the window within reach, beyond by the
  // dump's size.
  if (i + units < loaded || !asked) return Step::Found;
  if (ended) return Step::Nothing;
  if (units < reach) return Step::Wait;  // load on until the window tells
  return window.hasByte(i + units) ? Step::Found : Step::Nothing;
}

Step StringFinder::Walk::acceptWide(std::uint64_t i, std::uint64_t units) {
  const std::uint64_t end = i + 2 * units;
  // When the string ends the dump, the last unit's high byte may be missing.
  const std::uint64_t last = ended && end >= loaded ? loaded - 1 : end;
  window.setMarks(i - 3, std::min(last + 1, loaded), wideMark);
  if (last >= loaded) window.markAhead(wideMark, last);
  if (keepFound) {
    found.push_back({i - 3, &wideKind, static_cast<std::uint32_t>(units), i + 1, 2 * units});
  }
  next = end + 2;
  return Step::Found;
}

Step StringFinder::Walk::acceptNarrow(std::uint64_t i, std::uint64_t chars) {
  window.setMarks(i - 1, i + chars + 1, narrowMark);
  if (keepFound) {
    found.push_back({i - 1, &narrowKind, static_cast<std::uint32_t>(chars), i + 1, chars});
  }
  next = i + chars + 1;
  return Step::Found;
}

}  // namespace hexnote
