// The text a dump in a tool's layout shows (see core/dump/dump_layout.h), decoded as it is read:
// readers read it at their own offsets, each through a decoder that goes on from where one left
// off, or from the nearest of the points kept on the way, so that nothing is spooled anywhere and
// memory stays bounded whatever the size of the dump.
#ifndef HEXNOTE_ENGINE_DECODED_TEXT_H_
#define HEXNOTE_ENGINE_DECODED_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/dump/dump_layout.h"
#include "platform/text_source.h"

namespace hexnote {

class DecodedText : public TextSource {
 public:
  // Decodes `text`, which must outlive this, from its start.
  DecodedText(TextSource& text, const Layout& layout);
  DecodedText(const DecodedText&) = delete;
  DecodedText& operator=(const DecodedText&) = delete;
  ~DecodedText() override;

  // Up to `size` characters of what the text shows from `offset` on: how many, 0 at its end, or -1
  // when the text could not be read (error() says why) or a line does not fit the layout
  // (failure() says where and why).
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override;

  // The line that did not fit, from 1, and what was expected there; 0 while none failed.
  std::uint64_t failedLine() const;
  std::string failure() const;

 private:
  struct Cursor;
  // A cursor that can read from `offset`: one that stands at or before it, near, or a new one from
  // the nearest point kept. REQUIRES: mutex_ held
  Cursor& cursorFor(std::uint64_t offset);

  TextSource& text_;
  Layout layout_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Cursor>> cursors_;  // the most recently used last
  std::vector<std::unique_ptr<Cursor>> kept_;     // points to go on from, by offset
  std::uint64_t failedLine_ = 0;
  std::string failure_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_DECODED_TEXT_H_
