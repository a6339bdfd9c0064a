#include "driver/console.h"

#include <cstdlib>
#include <iostream>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#endif

namespace hexnote {
namespace {

#ifdef _WIN32

void waitForKey() { std::system("pause"); }

#else

// What the Windows command processor's "pause" does, on a terminal: one key, whatever was typed
// before it discarded. Without a terminal (a pipe, a file, a script) there is nobody to wait for.
void waitForKey() {
  if (!::isatty(STDIN_FILENO)) return;
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  std::cout << "Press any key to continue . . . " << std::flush;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  char key = 0;
  [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, &key, 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::cout << '\n' << std::flush;
}

#endif

}  // namespace

std::string promptFileName() {
  std::cout << "Filename: " << std::flush;
  std::string name;
  std::cin >> name;
  return name;
}

void reportFailure(const char* message) {
  std::cout << message << std::flush;
  waitForKey();
}

}  // namespace hexnote
