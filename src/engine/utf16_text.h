// A text in UTF-16 read as the one-byte characters the rest of the engine reads: each unit one
// character, ASCII as itself and any other as a stand-in that no rule of the input counts (so that
// an offset in the text is always twice as far into the file, past its byte-order mark).
#ifndef HEXNOTE_ENGINE_UTF16_TEXT_H_
#define HEXNOTE_ENGINE_UTF16_TEXT_H_

#include <cstddef>
#include <cstdint>

#include "core/dump/text_kind.h"
#include "platform/text_source.h"

namespace hexnote {

class Utf16Text : public TextSource {
 public:
  // Reads `text`, which must outlive this and start with its byte-order mark, in `order`.
  Utf16Text(TextSource& text, Utf16 order) : text_(text), order_(order) {}

  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override;

 private:
  TextSource& text_;
  Utf16 order_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_UTF16_TEXT_H_
