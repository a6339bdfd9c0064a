#include "platform/terminal.h"

#include <cstdlib>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#endif

namespace hexnote {

bool isTerminal(int fd) {
#ifdef _WIN32
  return _isatty(fd) != 0;
#else
  return ::isatty(fd) != 0;
#endif
}

namespace {

#ifdef _WIN32

// Only where somebody can press the key: standard input a console (not merely a character device,
// as the NUL device is too); with it redirected, "pause" would wait for ever, or eat the input.
void waitForKeyPress() {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) std::system("pause");
}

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

// The settings while the key is awaited, and how a stop (Ctrl-Z) is handled meanwhile: the shell
// gets its terminal back as it was while the job is stopped, and the wait gets its own settings
// back when it goes on.
termios gRaw{};
struct sigaction gSuspend {};

extern "C" void suspendWait(int) {
  const int savedErrno = errno;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);  // stopped here until continued
  ::sigaction(SIGTSTP, &gSuspend, nullptr);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gRaw);
  errno = savedErrno;
}

// What the Windows command processor's "pause" does: one key, whatever was typed before it
// discarded. Only where somebody sees the message and can answer: standard input and output both
// a terminal, and the tool in the foreground of it (in the background, touching the terminal would
// stop it).
void waitForKeyPress() {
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
  gRaw = gSaved;
  gRaw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  gRaw.c_cc[VMIN] = 1;
  gRaw.c_cc[VTIME] = 0;
  gSuspend.sa_handler = suspendWait;
  sigemptyset(&gSuspend.sa_mask);
  gSuspend.sa_flags = SA_RESTART;
  struct sigaction previousSuspend {};
  ::sigaction(SIGTSTP, nullptr, &previousSuspend);
  if (previousSuspend.sa_handler != SIG_IGN) ::sigaction(SIGTSTP, &gSuspend, nullptr);
  std::cout << "Press any key to continue . . . " << std::flush;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gRaw);
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  // A stop that comes now waits until the terminal is as it was.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  ::sigaction(SIGTSTP, &previousSuspend, nullptr);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  for (std::size_t k = 0; k < std::size(kWaitSignals); ++k) {
    ::sigaction(kWaitSignals[k], &previous[k], nullptr);
  }
  std::cout << '\n' << std::flush;
}

#endif

}  // namespace

void waitForKey() { waitForKeyPress(); }

}  // namespace hexnote
