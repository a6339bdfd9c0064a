// The text the engine reads from an input: the text as it is, or, for a dump in the layout of one
// of the tools people use, the pairs it shows, decoded as the engine reads it.
#ifndef HEXNOTE_ENGINE_INPUT_TEXT_H_
#define HEXNOTE_ENGINE_INPUT_TEXT_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "core/dump/dump_layout.h"
#include "engine/decoded_text.h"
#include "engine/run_result.h"
#include "platform/text_source.h"

namespace hexnote {

class InputText {
 public:
  InputText() = default;
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;

  // Looks at the start of `original`, which must outlive this: Done for a text, which from now on
  // text() gives as the engine reads it (by the loose rules alone unless `layouts`), or for binary
  // data when `binary` allows it (then read as its bytes: raw()); NotText for binary data
  // otherwise; LayoutError for a text that carries offsets but fits no layout, or reads two ways;
  // ReadError when the read failed.
  Result inspect(TextSource& original, bool binary, bool layouts);

  // Whether the input is read as its bytes rather than as a text of them.
  bool raw() const { return raw_; }
  // Reads it as its bytes from now on, whatever it holds.
  void readRaw(TextSource& original) {
    original_ = &original;
    raw_ = true;
  }

  // The text as the engine reads it. REQUIRES: inspect() gave Done
  TextSource& text() { return decoded_ ? *decoded_ : unicode_ ? *unicode_ : *original_; }
  // Whether that is not the original as it is: the pairs a layout shows, decoded, or the
  // characters of a text in UTF-16. Its size is then not the original's.
  bool decoded() const { return decoded_ != nullptr || unicode_ != nullptr; }

  // The layout the text is in, if any.
  const std::optional<Layout>& layout() const { return layout_; }

  // A run's result, told as a LayoutError when it failed because a line of the dump did not fit
  // its layout (a read of the decoded text fails then, with no system error).
  Result explained(Result result) const;

 private:
  TextSource* original_ = nullptr;
  bool raw_ = false;
  std::optional<Layout> layout_;
  std::unique_ptr<TextSource> unicode_;  // the original, in UTF-16, as its characters
  std::unique_ptr<DecodedText> decoded_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_INPUT_TEXT_H_
