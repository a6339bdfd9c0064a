#include "dump/line_filter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace hexnote {
namespace {

enum CharClass : std::uint8_t {
  kDropped = 0,
  kKept = 1,     // the class is also how far the end of the output moves
  kLineEnd = 2,  // a line feed or a '#', in a file's text
};

constexpr std::array<std::uint8_t, 256> makeClasses(bool text) {
  std::array<std::uint8_t, 256> classes{};
  // Plain ASCII ranges, whatever the locale says about bytes from 0x80 up.
  for (int c = '0'; c <= '9'; ++c) classes[c] = kKept;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kKept;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kKept;
  if (text) classes['\n'] = classes['#'] = kLineEnd;
  return classes;
}

constexpr std::array<std::uint8_t, 256> kLineClasses = makeClasses(false);
constexpr std::array<std::uint8_t, 256> kTextClasses = makeClasses(true);

constexpr std::size_t kChunk = 16;

#if defined(__x86_64__) && defined(__GNUC__)
#define HEXNOTE_WIDE_FILTER 1

// For each 8-bit mask of kept characters, the shuffle that packs those characters to the front.
struct PackTable {
  std::array<std::array<std::uint8_t, 8>, 256> order{};
  std::array<std::uint8_t, 256> count{};
  constexpr PackTable() {
    for (int mask = 0; mask < 256; ++mask) {
      int n = 0;
      for (int k = 0; k < 8; ++k) {
        if (mask & (1 << k)) order[mask][n++] = static_cast<std::uint8_t>(k);
      }
      for (int k = n; k < 8; ++k) order[mask][k] = 0x80;  // zero: the byte is beyond the end anyway
      count[mask] = static_cast<std::uint8_t>(n);
    }
  }
};
constexpr PackTable kPack;

// The per-character loop below, sixteen characters at a time: classifies a chunk with vector
// compares and packs its kept characters with a byte shuffle. Stops at the first chunk holding a
// line feed or a '#' (when `text`), or when fewer than sixteen characters are left; returns how
// many it consumed.
__attribute__((target("ssse3"))) std::size_t filterChunks(const char* p, std::size_t size,
                                                          char* dst, std::size_t& end,
                                                          bool& afterZero, bool text) {
  const __m128i digitLow = _mm_set1_epi8('0' - 1), digitHigh = _mm_set1_epi8('9' + 1);
  const __m128i letterLow = _mm_set1_epi8('a' - 1), letterHigh = _mm_set1_epi8('z' + 1);
  const __m128i lowerCase = _mm_set1_epi8(0x20);
  const __m128i zero = _mm_set1_epi8('0'), ex = _mm_set1_epi8('x');
  const __m128i lineFeed = _mm_set1_epi8('\n'), hash = _mm_set1_epi8('#');
  std::size_t done = 0;
  std::size_t at = end;
  unsigned carry = afterZero ? 1 : 0;
  for (; size - done >= kChunk; done += kChunk) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done));
    if (text &&
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, hash)))) {
      break;
    }
    // Signed compares: bytes from 0x80 up are negative and fall outside both ranges.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, digitLow), _mm_cmplt_epi8(v, digitHigh));
    const __m128i folded = _mm_or_si128(v, lowerCase);
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(folded, letterLow), _mm_cmplt_epi8(folded, letterHigh));
    const unsigned alnum = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    const unsigned exes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ex)));
    // An x right after a 0 goes, and so does that 0; a 0 that ended the previous chunk has been
    // written already and is taken back.
    const unsigned prefixEx = exes & (zeros << 1 | carry);
    const unsigned prefixZero = zeros & (exes >> 1);
    at -= prefixEx & 1;
    const unsigned keep = alnum & ~prefixEx & ~prefixZero;
    const __m128i low = _mm_shuffle_epi8(
        v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.order[keep & 0xFF].data())));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + at), low);
    at += kPack.count[keep & 0xFF];
    const __m128i high = _mm_shuffle_epi8(
        _mm_srli_si128(v, 8),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.order[keep >> 8].data())));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + at), high);
    at += kPack.count[keep >> 8];
    carry = zeros >> 15;
  }
  end = at;
  afterZero = carry != 0;
  return done;
}

bool canFilterChunks() { return __builtin_cpu_supports("ssse3"); }
#endif

}  // namespace

std::string filterDigits(std::string_view line) {
  std::string out;
  DigitFilter filter;
  filter.beginLine(out);
  filter.feed(line, out);
  return out;
}

void DigitFilter::beginLine(const std::string& out) {
  lineStart_ = out.size();
  afterZero_ = false;
}

void DigitFilter::feed(std::string_view piece, std::string& out) { filter<false>(piece, out); }

void DigitFilter::feedText(std::string_view text, std::string& out) { filter<true>(text, out); }

void DigitFilter::endLine(std::string& out) {
  if ((out.size() - lineStart_) % 2 != 0) out.pop_back();
  lineStart_ = out.size();
  afterZero_ = false;
}

template <bool kText>
void DigitFilter::filter(std::string_view text, std::string& out) {
  const auto& classes = kText ? kTextClasses : kLineClasses;
#ifdef HEXNOTE_WIDE_FILTER
  static const bool chunked = canFilterChunks();
#endif
  // Every character is stored at the end and the end then moves by what the character does: on by
  // one when it is kept, back by one when it is the x of a prefix (taking its 0 back). No branch
  // depends on the common characters, which mix too irregularly to predict. The eight bytes past
  // the end give the chunked path room for its whole stores.
  std::size_t end = out.size();
  out.resize(end + text.size() + 8);
  char* dst = out.data();
  const char* p = text.data();
  const char* const stop = p + text.size();
  bool afterZero = afterZero_;
  std::size_t lineStart = lineStart_;
  for (;;) {
    if (kText && inComment_) {
      const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(stop - p));
      if (lineFeed == nullptr) break;
      p = static_cast<const char*>(lineFeed);
      inComment_ = false;
    }
    // Up to the next line feed or '#': whole chunks where possible, then one chunk at a time.
    for (;;) {
#ifdef HEXNOTE_WIDE_FILTER
      if (chunked) {
        p += filterChunks(p, static_cast<std::size_t>(stop - p), dst, end, afterZero, kText);
      }
#endif
      const char* const chunkEnd =
          p + std::min<std::size_t>(kChunk, static_cast<std::size_t>(stop - p));
      for (; p != chunkEnd; ++p) {
        const char c = *p;
        const std::uint8_t kind = classes[static_cast<unsigned char>(c)];
        if (kText && kind == kLineEnd) break;
        const bool prefix = afterZero & (c == 'x');
        dst[end] = c;
        end = end + kind - 2 * static_cast<std::size_t>(prefix);
        afterZero = c == '0';
      }
      if (p != chunkEnd || p == stop) break;
    }
    if (p == stop) break;
    if (*p == '#') {
      inComment_ = true;
      continue;
    }
    end -= (end - lineStart) % 2;  // the line feed: a pair never spans two lines
    lineStart = end;
    afterZero = false;
    ++p;
  }
  afterZero_ = afterZero;
  lineStart_ = lineStart;
  out.resize(end);
}

}  // namespace hexnote
