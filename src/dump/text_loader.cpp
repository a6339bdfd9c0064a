#include "dump/text_loader.h"

namespace hexnote {

TextLoader::TextLoader(HexDump& dump) : dump_(dump) { filter_.beginLine(dump_.digits); }

void TextLoader::feed(std::string_view text) { filter_.feedText(text, dump_.digits); }

void TextLoader::finish() {
  filter_.endLine(dump_.digits);
  dump_.marks.resize(dump_.byteCount(), ByteMark::Plain);
}

HexDump loadText(std::string_view text) {
  HexDump dump;
  TextLoader loader(dump);
  loader.feed(text);
  loader.finish();
  return dump;
}

}  // namespace hexnote
