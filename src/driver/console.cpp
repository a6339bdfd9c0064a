#include "driver/console.h"

#include <cstdlib>
#include <iostream>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#endif

namespace hexnote {
namespace {

#ifdef _WIN32

void waitForKey() { std::system("pause"); }

#else

// The terminal's settings while a key is awaited, for a signal to put back before it ends the
// process: the shell that started the tool may not restore them itself.
termios gSaved{};
constexpr int kWaitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreTerminal(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// What the Windows command processor's "pause" does: one key, whatever was typed before it
// discarded. Only where somebody sees the message and can answer: standard input and output both
// a terminal, and the tool in the foreground of it (in the background, touching the terminal would
// stop it).
void waitForKey() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO) ||
      ::tcgetpgrp(STDIN_FILENO) != ::getpgrp() || ::tcgetattr(STDIN_FILENO, &gSaved) != 0) {
    return;
  }
  struct sigaction restore {};
  restore.sa_handler = restoreTerminal;
  sigemptyset(&restore.sa_mask);
  struct sigaction previous[std::size(kWaitSignals)];
  for (std::size_t k = 0; k < std::size(kWaitSignals); ++k) {
    ::sigaction(kWaitSignals[k], nullptr, &previous[k]);
    if (previous[k].sa_handler != SIG_IGN) ::sigaction(kWaitSignals[k], &restore, nullptr);
  }
  std::cout << "Press any key to continue . . . " << std::flush;
  termios raw = gSaved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  char key = 0;
  [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, &key, 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  for (std::size_t k = 0; k < std::size(kWaitSignals); ++k) {
    ::sigaction(kWaitSignals[k], &previous[k], nullptr);
  }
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
