// Reads a text in one of the tools' layouts (see dump_layout.h) as a stream of the pairs it shows,
// a line of text for each line of bytes, for the loose rules to read. Fed to a SpooledText, it
// gives the engine a text it can read at any offset, in bounded memory.
#ifndef HEXNOTE_ENGINE_LAYOUT_READER_H_
#define HEXNOTE_ENGINE_LAYOUT_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/dump/dump_layout.h"
#include "platform/text_source.h"

namespace hexnote {

class LayoutReader {
 public:
  // Reads `text`, which must outlive the reader, from its start.
  LayoutReader(TextSource& text, const Layout& layout) : text_(text), decoder_(layout) {}

  // Up to `size` characters of what the text shows into `buffer`: how many, 0 at its end, or -1
  // when it could not be read or a line does not fit the layout (errno then 0: no system error).
  std::int64_t read(char* buffer, std::size_t size);

  // The layout as the lines read so far have settled it (the columns and case of a C array).
  const Layout& layout() const { return decoder_.layout(); }

 private:
  // Reads on until `out_` has something, or the text ends; false on failure.
  bool fill();
  // The text's next line into line_, without its line feed; ended_ once the text has ended.
  bool readLine();
  bool unfit();

  TextSource& text_;
  LayoutDecoder decoder_;
  std::uint64_t offset_ = 0;  // in the text
  std::unique_ptr<char[]> chunk_;
  std::size_t chunkSize_ = 0, chunkAt_ = 0;
  std::string line_;
  bool ended_ = false;
  bool failed_ = false;  // a read failed, or a line did not fit: after what came before it
  std::string out_;
  std::size_t outAt_ = 0;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_LAYOUT_READER_H_
