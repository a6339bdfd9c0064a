// What `hexnote --help` and `hexnote --version` print.
#ifndef HEXNOTE_CLI_USAGE_H_
#define HEXNOTE_CLI_USAGE_H_

namespace hexnote {

extern const char* const kUsageText;
extern const char* const kVersionText;

}  // namespace hexnote

#endif  // HEXNOTE_CLI_USAGE_H_
