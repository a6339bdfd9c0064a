// The annotated listing: every byte as "0x", its two characters as they were typed, and ", "; an
// empty line between runs of bytes with different marks; after the count of the first string of
// each run of string bytes, a comment " # String[count]: \"characters\""; and line breaks at fixed
// positions of long runs. Read back as input, a listing gives exactly the digits it was made from.
//
// This file knows only the format: it renders bytes into a BlockBuffer, and where the text goes is
// the buffer's sink's business.
#ifndef HEXNOTE_CORE_LISTING_LISTING_FORMAT_H_
#define HEXNOTE_CORE_LISTING_LISTING_FORMAT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dump/byte_stretch.h"
#include "core/finder/string_finder.h"
#include "core/listing/block_buffer.h"

namespace hexnote {

// The line end written to listings: what a text stream writes for "\n" where the tool is built
// (the build says where that is "\r\n").
#ifdef HEXNOTE_CRLF_LINES
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

class ListingFormat {
 public:
  // The values of bytes from, from + stride, ... of the dump past the bytes at hand, at most
  // `count` of them, into `out`, up to the end of the dump: how many. The characters of a string
  // may run on past the bytes at hand, for megabytes.
  using ReadBeyond = std::function<std::size_t(std::uint64_t from, std::uint64_t stride,
                                               std::size_t count, char* out)>;

  // Renders bytes [from, to) of `bytes`, whose marks are settled, after the bytes rendered before.
  // `strings` are the strings the walk accepted that start in [from, to), in order: the marks say
  // where runs begin and end, and each annotation is the record of the string that begins its run
  // (its count, where its characters are and how wide they are). `bytes` must also hold the three
  // bytes before `from` (or from 0), and the characters of the strings whose counts it holds,
  // unless they run on past it. Returns false once the buffer's sink has refused text.
  bool render(const ByteStretch& bytes, std::uint64_t from, std::uint64_t to,
              const std::vector<FoundString>& strings, BlockBuffer& out, const ReadBeyond& beyond);

 private:
  bool started_ = false;
  ByteMark previous_ = ByteMark::Plain;
  std::uint64_t position_ = 0;            // of the last byte rendered within its run
  std::optional<FoundString> annotated_;  // the string the run of string bytes begins with
  std::string pairs_;  // the pairs written out from the values, kept for its room
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_LISTING_LISTING_FORMAT_H_
