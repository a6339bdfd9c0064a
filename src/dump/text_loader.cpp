#include "dump/text_loader.h"

namespace hexnote {

TextLoader::TextLoader(HexDump& dump) : dump_(dump) { filter_.beginLine(dump_.digits); }

void TextLoader::feed(std::string_view text) {
  while (!text.empty()) {
    const std::size_t lineFeed = text.find('\n');
    std::string_view piece = text.substr(0, lineFeed);
    if (!inComment_) {
      const std::size_t hash = piece.find('#');
      if (hash != std::string_view::npos) {
        piece = piece.substr(0, hash);
        inComment_ = true;
      }
      filter_.feed(piece, dump_.digits);
    }
    if (lineFeed == std::string_view::npos) return;
    endLine();
    text.remove_prefix(lineFeed + 1);
  }
}

void TextLoader::finish() { endLine(); }

void TextLoader::endLine() {
  filter_.endLine(dump_.digits);
  dump_.marks.resize(dump_.byteCount(), ByteMark::Plain);
  inComment_ = false;
}

HexDump loadText(std::string_view text) {
  HexDump dump;
  TextLoader loader(dump);
  loader.feed(text);
  loader.finish();
  return dump;
}

}  // namespace hexnote
