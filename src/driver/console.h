// The few words the tool exchanges with the user on the console.
#ifndef HEXNOTE_DRIVER_CONSOLE_H_
#define HEXNOTE_DRIVER_CONSOLE_H_

#include <string>

namespace hexnote {

// Asks "Filename: " and reads one word from standard input: leading white space, empty lines
// included, is skipped, and the word ends at the next white space. Empty at end of input.
std::string promptFileName();

// Prints an error message and waits for a key press, so that a console window that closes when
// the tool ends leaves the message readable. Waits only on an interactive terminal.
void reportFailure(const char* message);

}  // namespace hexnote

#endif  // HEXNOTE_DRIVER_CONSOLE_H_
