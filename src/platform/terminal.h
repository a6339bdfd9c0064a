// The terminal: whether a descriptor is one, and a wait for a key that leaves it as it was.
#ifndef HEXNOTE_PLATFORM_TERMINAL_H_
#define HEXNOTE_PLATFORM_TERMINAL_H_

namespace hexnote {

// Whether the descriptor `fd` is a terminal.
bool isTerminal(int fd);

// Says "Press any key to continue . . . " and waits for one key, so that a console window that
// closes when the tool ends leaves a message readable. Waits only where somebody can see it and
// answer: standard input and output a terminal (on Windows, a console), and the tool in its
// foreground. The terminal's settings are put back whatever ends the wait: the key, an interrupt,
// a stop (Ctrl-Z) and a continue.
void waitForKey();

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_TERMINAL_H_
