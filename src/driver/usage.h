// What `hexnote --help` and `hexnote --version` print.
#ifndef HEXNOTE_DRIVER_USAGE_H_
#define HEXNOTE_DRIVER_USAGE_H_

namespace hexnote {

extern const char* const kUsageText;
extern const char* const kVersionText;

}  // namespace hexnote

#endif  // HEXNOTE_DRIVER_USAGE_H_
