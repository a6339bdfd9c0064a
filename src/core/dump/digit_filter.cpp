#include "core/dump/digit_filter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The chunked paths are chosen at run time, by what the processor has.
#define HEXNOTE_TARGET(features) __attribute__((target(features)))
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
// WebAssembly's SIMD, through its translation of the same intrinsics: every engine that runs the
// module has it.
#include <tmmintrin.h>
#define HEXNOTE_TARGET(features)
#endif

namespace hexnote {
namespace {

enum CharClass : std::uint8_t {
  kDropped = 0,
  kKept = 1,     // the class is also how far the end of the output moves
  kLineEnd = 2,  // a line feed or a '#'
};

constexpr std::array<std::uint8_t, 256> makeClasses() {
  std::array<std::uint8_t, 256> classes{};
  // Plain ASCII ranges, whatever the locale says about bytes from 0x80 up.
  for (std::size_t c = '0'; c <= '9'; ++c) classes[c] = kKept;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) classes[c] = kKept;
  for (std::size_t c = 'a'; c <= 'z'; ++c) classes[c] = kKept;
  classes['\n'] = classes['#'] = kLineEnd;
  return classes;
}

// The one statement of which characters count: both paths below derive from it.
constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

// The classes split by nibbles, for a vector byte shuffle to look up many characters at once: a
// character is in a class when high[its high nibble] & low[its low nibble] has one of the class's
// bits. High nibbles whose characters of a class have the same low nibbles share a bit.
struct NibbleTables {
  std::array<std::uint8_t, 16> high{};
  std::array<std::uint8_t, 16> low{};
  std::uint8_t bits[3]{};  // per class; kDropped has none
  bool fits = true;        // the classes needed no more than eight bits

  constexpr explicit NibbleTables(const std::array<std::uint8_t, 256>& classes) {
    int next = 0;
    for (int kind = kKept; kind <= kLineEnd; ++kind) {
      std::uint16_t lows[16]{};
      for (std::size_t c = 0; c < 256; ++c) {
        if (classes[c] == kind)
          lows[c >> 4] = static_cast<std::uint16_t>(lows[c >> 4] | 1 << (c & 15));
      }
      for (std::size_t h = 0; h < 16; ++h) {
        bool seen = lows[h] == 0;
        for (std::size_t earlier = 0; earlier < h && !seen; ++earlier) {
          seen = lows[earlier] == lows[h];
        }
        if (seen) continue;
        if (next == 8) {
          fits = false;
          return;
        }
        const auto bit = static_cast<std::uint8_t>(1 << next++);
        bits[kind] = static_cast<std::uint8_t>(bits[kind] | bit);
        for (std::size_t same = h; same < 16; ++same) {
          if (lows[same] == lows[h]) high[same] = static_cast<std::uint8_t>(high[same] | bit);
        }
        for (std::size_t l = 0; l < 16; ++l) {
          if (lows[h] & 1u << l) low[l] = static_cast<std::uint8_t>(low[l] | bit);
        }
      }
    }
  }

  constexpr int classOf(std::size_t c) const {
    const int both = high[c >> 4] & low[c & 15];
    return (both & bits[kKept]) ? kKept : (both & bits[kLineEnd]) ? kLineEnd : kDropped;
  }
};

constexpr NibbleTables kNibbles(kClasses);

constexpr bool nibblesAgree() {
  if (!kNibbles.fits) return false;
  for (std::size_t c = 0; c < 256; ++c) {
    if (kNibbles.classOf(c) != kClasses[c]) return false;
  }
  return true;
}
static_assert(nibblesAgree(), "the nibble tables must classify every character as the table does");

constexpr std::size_t kChunk = 16;

#ifdef HEXNOTE_TARGET
#define HEXNOTE_CHUNKED_FILTER 1
#if defined(__x86_64__) && !defined(__MINGW32__)
// Not with MinGW, whose compilers do not keep the stack aligned for the 32-byte vectors that the
// wider path may spill.
#define HEXNOTE_AVX_CHUNKED_FILTER 1
#endif

// For each 8-bit mask of kept characters, the shuffle that packs those characters to the front.
struct PackTable {
  std::array<std::array<std::uint8_t, 8>, 256> order{};
  constexpr PackTable() {
    for (std::size_t mask = 0; mask < 256; ++mask) {
      std::size_t n = 0;
      for (std::size_t k = 0; k < 8; ++k) {
        if (mask & (1u << k)) order[mask][n++] = static_cast<std::uint8_t>(k);
      }
      for (std::size_t k = n; k < 8; ++k)
        order[mask][k] = 0x80;  // zero: the byte is beyond the end anyway
    }
  }
};
constexpr PackTable kPack;

// A chunk's characters as bits, bit k for its character k: 32 or 64 of them.
template <typename Mask>
struct ChunkBits {
  Mask lineEnds;  // line feeds, and '#'s, which the chunked paths do not take
  Mask kept;
  Mask zeros;
  Mask exes;
};

inline unsigned countOf(std::uint32_t bits) {
  return static_cast<unsigned>(__builtin_popcount(bits));
}
inline std::uint32_t highestOf(std::uint32_t bits) { return 1u << (31 - __builtin_clz(bits)); }
#ifdef HEXNOTE_AVX_CHUNKED_FILTER
inline unsigned countOf(std::uint64_t bits) {
  return static_cast<unsigned>(__builtin_popcountll(bits));
}
inline std::uint64_t highestOf(std::uint64_t bits) {
  return std::uint64_t{1} << (63 - __builtin_clzll(bits));
}
#endif

// Which characters of a chunk of `width` are kept, and where: the chunk's part of the per-character
// loop below, done on bits. An x right after a 0 goes, and so does that 0; a 0 that ended the
// previous chunk (`afterZero`) has been written already and is taken back. Each line that ends in
// the chunk with an odd number of kept characters loses its last one. Moves `at` (where the kept
// characters go) and `line` (where the current line's start) as the loop would.
// REQUIRES: the chunk holds no '#'
template <typename Mask>
inline Mask keptOfChunk(const ChunkBits<Mask>& bits, unsigned width, std::size_t& at,
                        std::size_t& line, bool& afterZero) {
  const Mask prefixEx = bits.exes & (bits.zeros << 1 | Mask{afterZero ? 1u : 0u});
  const Mask prefixZero = bits.zeros & (bits.exes >> 1);
  at -= prefixEx & 1;
  Mask keep = bits.kept & ~prefixEx & ~prefixZero;
  // Only the first line that ends here can have kept characters before the chunk; when its odd
  // last one is among them, it is taken back.
  std::size_t from = at;  // where the kept characters after the last line feed go
  Mask before = 0;        // the characters up to that line feed
  for (Mask feeds = bits.lineEnds; feeds != 0; feeds &= feeds - 1) {
    const Mask upTo = (feeds & (Mask{0} - feeds)) - 1;  // the characters before this one
    Mask own = keep & upTo & ~before;
    if ((from - line + countOf(own)) % 2 != 0) {
      if (own != 0) {
        const Mask last = highestOf(own);
        keep &= ~last;
        own &= ~last;
      } else {
        --at;
        --from;
      }
    }
    from += countOf(own);
    line = from;
    before = upTo | (upTo + 1);
  }
  afterZero = (bits.zeros >> (width - 1) & 1) != 0;
  return keep;
}

// Stores the characters of `chars` (eight of them) that `keep` (eight bits) marks, packed at dst;
// as many as `keep` has bits. REQUIRES: room for eight characters at dst
HEXNOTE_TARGET("ssse3") inline void packEight(__m128i chars, unsigned keep, char* dst) {
  const __m128i packed = _mm_shuffle_epi8(
      chars, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.order[keep].data())));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), packed);
}

// One bit per byte of a vector of comparison results.
inline std::uint32_t bitsOf(__m128i flags) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(flags));
}
#ifdef HEXNOTE_AVX_CHUNKED_FILTER
HEXNOTE_TARGET("avx2") inline std::uint32_t bitsOf(__m256i flags) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(flags));
}
#endif

// The per-character loop below, sixteen characters at a time: classifies a chunk by nibble lookups
// and packs its kept characters with byte shuffles. Stops at the first chunk holding a '#', or when
// fewer than sixteen characters are left; returns how many it consumed. Without kStore it only
// moves `end`, for counting.
template <bool kStore>
HEXNOTE_TARGET("ssse3,popcnt")
std::size_t filterChunks(const char* p, std::size_t size, char* dst, std::size_t& endRef,
                         std::size_t& lineStartRef, bool& afterZeroRef) {
  // In registers: the stores through dst could otherwise alias them.
  std::size_t end = endRef, lineStart = lineStartRef;
  bool afterZero = afterZeroRef;
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.high.data()));
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.low.data()));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i keptBits = _mm_set1_epi8(static_cast<char>(kNibbles.bits[kKept]));
  const __m128i lineEndBits = _mm_set1_epi8(static_cast<char>(kNibbles.bits[kLineEnd]));
  const __m128i none = _mm_setzero_si128();
  const __m128i zero = _mm_set1_epi8('0'), ex = _mm_set1_epi8('x'), hash = _mm_set1_epi8('#');
  std::size_t done = 0;
  for (; size - done >= kChunk; done += kChunk) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done));
    // Bytes from 0x80 up have high nibbles 8 to F, which no class uses.
    const __m128i classes =
        _mm_and_si128(_mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(v, 4), nibble)),
                      _mm_shuffle_epi8(low, _mm_and_si128(v, nibble)));
    ChunkBits<std::uint32_t> bits;
    bits.lineEnds = ~bitsOf(_mm_cmpeq_epi8(_mm_and_si128(classes, lineEndBits), none)) & 0xFFFF;
    if (bits.lineEnds != 0 && bitsOf(_mm_cmpeq_epi8(v, hash)) != 0) break;
    bits.kept = ~bitsOf(_mm_cmpeq_epi8(_mm_and_si128(classes, keptBits), none)) & 0xFFFF;
    bits.zeros = bitsOf(_mm_cmpeq_epi8(v, zero));
    bits.exes = bitsOf(_mm_cmpeq_epi8(v, ex));
    const std::uint32_t keep = keptOfChunk(bits, kChunk, end, lineStart, afterZero);
    if (kStore) {
      // Where each eight go, from the mask alone: the stores do not wait for one another.
      packEight(v, keep & 0xFF, dst + end);
      packEight(_mm_srli_si128(v, 8), keep >> 8, dst + end + countOf(keep & 0xFF));
    }
    end += countOf(keep);
  }
  endRef = end;
  lineStartRef = lineStart;
  afterZeroRef = afterZero;
  return done;
}

#ifdef HEXNOTE_AVX_CHUNKED_FILTER
// The same, thirty-two characters at a time.
template <bool kStore>
HEXNOTE_TARGET("avx2,popcnt")
std::size_t filterChunks32(const char* p, std::size_t size, char* dst, std::size_t& endRef,
                           std::size_t& lineStartRef, bool& afterZeroRef) {
  // In registers: the stores through dst could otherwise alias them.
  std::size_t end = endRef, lineStart = lineStartRef;
  bool afterZero = afterZeroRef;
  constexpr std::size_t kChunk32 = 32;
  const __m256i high = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.high.data())));
  const __m256i low = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.low.data())));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i keptBits = _mm256_set1_epi8(static_cast<char>(kNibbles.bits[kKept]));
  const __m256i lineEndBits = _mm256_set1_epi8(static_cast<char>(kNibbles.bits[kLineEnd]));
  const __m256i none = _mm256_setzero_si256();
  const __m256i zero = _mm256_set1_epi8('0'), ex = _mm256_set1_epi8('x'),
                hash = _mm256_set1_epi8('#');
  std::size_t done = 0;
  for (; size - done >= kChunk32; done += kChunk32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + done));
    const __m256i classes = _mm256_and_si256(
        _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)),
        _mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble)));
    ChunkBits<std::uint32_t> bits;
    bits.lineEnds = ~bitsOf(_mm256_cmpeq_epi8(_mm256_and_si256(classes, lineEndBits), none));
    if (bits.lineEnds != 0 && bitsOf(_mm256_cmpeq_epi8(v, hash)) != 0) break;
    bits.kept = ~bitsOf(_mm256_cmpeq_epi8(_mm256_and_si256(classes, keptBits), none));
    bits.zeros = bitsOf(_mm256_cmpeq_epi8(v, zero));
    bits.exes = bitsOf(_mm256_cmpeq_epi8(v, ex));
    const std::uint32_t keep = keptOfChunk(bits, kChunk32, end, lineStart, afterZero);
    if (kStore) {
      const __m128i first = _mm256_castsi256_si128(v);
      const __m128i second = _mm256_extracti128_si256(v, 1);
      // Where each eight go, from the mask alone: the stores do not wait for one another.
      char* const out = dst + end;
      packEight(first, keep & 0xFF, out);
      packEight(_mm_srli_si128(first, 8), keep >> 8 & 0xFF, out + countOf(keep & 0xFF));
      packEight(second, keep >> 16 & 0xFF, out + countOf(keep & 0xFFFF));
      packEight(_mm_srli_si128(second, 8), keep >> 24, out + countOf(keep & 0xFFFFFF));
    }
    end += countOf(keep);
  }
  endRef = end;
  lineStartRef = lineStart;
  afterZeroRef = afterZero;
  return done;
}

bool canFilterChunks32() {
  static const bool can = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return can;
}

// The nibble tables once for each 16-byte lane of a 64-byte vector, loaded as they are: a broadcast
// of one lane draws a false warning of an uninitialized vector from some compilers.
struct LaneNibbles {
  std::array<std::uint8_t, 64> high{};
  std::array<std::uint8_t, 64> low{};
  constexpr LaneNibbles() {
    for (std::size_t k = 0; k < 64; ++k) {
      high[k] = kNibbles.high[k % 16];
      low[k] = kNibbles.low[k % 16];
    }
  }
};
constexpr LaneNibbles kLaneNibbles;

// The same, sixty-four characters at a time, where the processor can pack the kept ones with one
// instruction (AVX-512 VBMI2).
template <bool kStore>
HEXNOTE_TARGET("avx512f,avx512bw,avx512vbmi2,popcnt")
std::size_t filterChunks64(const char* p, std::size_t size, char* dst, std::size_t& endRef,
                           std::size_t& lineStartRef, bool& afterZeroRef) {
  // In registers: the stores through dst could otherwise alias them.
  std::size_t end = endRef, lineStart = lineStartRef;
  bool afterZero = afterZeroRef;
  constexpr std::size_t kChunk64 = 64;
  const __m512i high = _mm512_loadu_si512(kLaneNibbles.high.data());
  const __m512i low = _mm512_loadu_si512(kLaneNibbles.low.data());
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const __m512i keptBits = _mm512_set1_epi8(static_cast<char>(kNibbles.bits[kKept]));
  const __m512i lineEndBits = _mm512_set1_epi8(static_cast<char>(kNibbles.bits[kLineEnd]));
  const __m512i zero = _mm512_set1_epi8('0'), ex = _mm512_set1_epi8('x'),
                hash = _mm512_set1_epi8('#');
  std::size_t done = 0;
  for (; size - done >= kChunk64; done += kChunk64) {
    const __m512i v = _mm512_loadu_si512(p + done);
    const __m512i classes = _mm512_and_si512(
        _mm512_shuffle_epi8(high, _mm512_and_si512(_mm512_srli_epi16(v, 4), nibble)),
        _mm512_shuffle_epi8(low, _mm512_and_si512(v, nibble)));
    ChunkBits<std::uint64_t> bits;
    bits.lineEnds = _mm512_test_epi8_mask(classes, lineEndBits);
    if (bits.lineEnds != 0 && _mm512_cmpeq_epi8_mask(v, hash) != 0) break;
    bits.kept = _mm512_test_epi8_mask(classes, keptBits);
    bits.zeros = _mm512_cmpeq_epi8_mask(v, zero);
    bits.exes = _mm512_cmpeq_epi8_mask(v, ex);
    const std::uint64_t keep = keptOfChunk(bits, kChunk64, end, lineStart, afterZero);
    // The whole vector is stored: past the kept characters it writes no further than the chunk's
    // own end, which never runs ahead of its characters.
    if (kStore) _mm512_storeu_si512(dst + end, _mm512_maskz_compress_epi8(keep, v));
    end += countOf(keep);
  }
  endRef = end;
  lineStartRef = lineStart;
  afterZeroRef = afterZero;
  return done;
}

bool canFilterChunks64() {
  static const bool can = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
  return can;
}
#endif

bool canFilterChunks() {
#ifdef __x86_64__
  static const bool can = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
  return can;
#else
  return true;
#endif
}
#else
bool canFilterChunks() { return false; }
#endif

}  // namespace

namespace {

// The filter over a piece of text: kept characters are stored at dst[end] on (unless only counted),
// `end` moving by what each character does: on by one when it is kept, back by one when it is the
// x of a prefix (taking its 0 back). No branch depends on the common characters, which mix too
// irregularly to predict.
template <bool kStore>
void filterText(std::string_view text, char* dst, std::size_t& endRef, std::size_t& lineStartRef,
                bool& afterZeroRef, bool& inComment, [[maybe_unused]] bool chunked,
                [[maybe_unused]] bool chunks32, [[maybe_unused]] bool chunks64) {
  const char* p = text.data();
  const char* const stop = p + text.size();
  std::size_t end = endRef;
  std::size_t lineStart = lineStartRef;
  bool afterZero = afterZeroRef;
  for (;;) {
    if (inComment) {
      const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(stop - p));
      if (lineFeed == nullptr) break;
      p = static_cast<const char*>(lineFeed);
      inComment = false;
    }
    // Up to the next line feed or '#': whole chunks where possible, then one chunk at a time.
    for (;;) {
#ifdef HEXNOTE_CHUNKED_FILTER
      if (chunked) {
#ifdef HEXNOTE_AVX_CHUNKED_FILTER
        if (chunks64) {
          p += filterChunks64<kStore>(p, static_cast<std::size_t>(stop - p), dst, end, lineStart,
                                      afterZero);
        }
        if (chunks32) {
          p += filterChunks32<kStore>(p, static_cast<std::size_t>(stop - p), dst, end, lineStart,
                                      afterZero);
        }
#endif
        p += filterChunks<kStore>(p, static_cast<std::size_t>(stop - p), dst, end, lineStart,
                                  afterZero);
      }
#endif
      const char* const chunkEnd =
          p + std::min<std::size_t>(kChunk, static_cast<std::size_t>(stop - p));
      for (; p != chunkEnd; ++p) {
        const char c = *p;
        const std::uint8_t kind = kClasses[static_cast<unsigned char>(c)];
        if (kind == kLineEnd) break;
        const bool prefix = afterZero & (c == 'x');
        if (kStore) dst[end] = c;
        end = end + kind - 2 * static_cast<std::size_t>(prefix);
        afterZero = c == '0';
      }
      if (p != chunkEnd || p == stop) break;
    }
    if (p == stop) break;
    if (*p == '#') {
      inComment = true;
      continue;
    }
    end -= (end - lineStart) % 2;  // the line feed: a pair never spans two lines
    lineStart = end;
    afterZero = false;
    ++p;
  }
  endRef = end;
  lineStartRef = lineStart;
  afterZeroRef = afterZero;
}

// The whole pairs of the current line, less a last 0 that a next x would take back.
std::size_t settledEnd(std::size_t end, std::size_t lineStart, bool afterZero) {
  const std::size_t line = end - lineStart - (afterZero ? 1 : 0);
  return lineStart + (line & ~std::size_t{1});
}

}  // namespace

namespace {

bool chunksFor(FilterPath path) { return path != FilterPath::OneByOne && canFilterChunks(); }

bool chunks32For(FilterPath path) {
#ifdef HEXNOTE_AVX_CHUNKED_FILTER
  return (path == FilterPath::Fastest || path == FilterPath::Chunks32) && canFilterChunks32();
#else
  (void)path;
  return false;
#endif
}

bool chunks64For(FilterPath path) {
#ifdef HEXNOTE_AVX_CHUNKED_FILTER
  return path == FilterPath::Fastest && canFilterChunks64();
#else
  (void)path;
  return false;
#endif
}

}  // namespace

DigitFilter::DigitFilter(FilterPath path)
    : chunked_(chunksFor(path)), chunks32_(chunks32For(path)), chunks64_(chunks64For(path)) {}

void DigitFilter::endLine(std::string& out) { out.resize(endLine(out.size())); }

std::size_t DigitFilter::endLine(std::size_t end) {
  end -= (end - lineStart_) % 2;
  lineStart_ = end;
  afterZero_ = false;
  return end;
}

std::size_t DigitFilter::settled(std::size_t end) const {
  return settledEnd(end, lineStart_, afterZero_);
}

void DigitFilter::forget(std::size_t count) {
  assert(count % 2 == 0);
  // Only the parity of the line's start matters, and an even count keeps it.
  lineStart_ = lineStart_ >= count ? lineStart_ - count : 0;
}

void DigitFilter::feedText(std::string_view text, std::string& out) {
  // The eight bytes past the end give the chunked path room for its whole stores.
  const std::size_t end = out.size();
  out.resize(end + text.size() + 8);
  out.resize(feedText(text, out.data(), end));
}

std::size_t DigitFilter::feedText(std::string_view text, char* out, std::size_t end) {
  filterText<true>(text, out, end, lineStart_, afterZero_, inComment_, chunked_, chunks32_,
                   chunks64_);
  return end;
}

DigitCounter::DigitCounter(FilterPath path)
    : chunked_(chunksFor(path)), chunks32_(chunks32For(path)), chunks64_(chunks64For(path)) {}

void DigitCounter::feedText(std::string_view text) {
  filterText<false>(text, nullptr, end_, lineStart_, afterZero_, inComment_, chunked_, chunks32_,
                    chunks64_);
}

void DigitCounter::endLine() {
  end_ -= (end_ - lineStart_) % 2;
  lineStart_ = end_;
  afterZero_ = false;
}

std::uint64_t DigitCounter::settled() const { return settledEnd(end_, lineStart_, afterZero_); }

}  // namespace hexnote
