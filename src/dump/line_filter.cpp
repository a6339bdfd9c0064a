#include "dump/line_filter.h"

#include <array>
#include <cstdint>
#include <cstring>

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
  // Every character is stored at the end and the end then moves by what the character does: on by
  // one when it is kept, back by one when it is the x of a prefix (taking its 0 back). No branch
  // depends on the common characters, which mix too irregularly to predict.
  std::size_t end = out.size();
  out.resize(end + text.size());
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
    for (; p != stop; ++p) {
      const char c = *p;
      const std::uint8_t kind = classes[static_cast<unsigned char>(c)];
      if (kText && kind == kLineEnd) break;
      const bool prefix = afterZero & (c == 'x');
      dst[end] = c;
      end = end + kind - 2 * static_cast<std::size_t>(prefix);
      afterZero = c == '0';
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
