/*
 * A NUL anywhere in the head means binary; only NUL-free text reaches judgeText.
 */
#include "core/dump/text_kind.h"

namespace hexnote {

TextInspection inspectText(std::string_view head, bool whole) {
  // The verdict stays value-initialized.
  if (head.find('\0') != std::string_view::npos) return {true, {}};
  return {false, judgeText(head, whole)};
}

}  // namespace hexnote
