#include "platform/worker_thread.h"

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace hexnote {

std::thread startWorker(std::function<void()> body) {
#ifdef _WIN32
  return std::thread(std::move(body));
#else
  // A new thread starts with its creator's mask: block them around the start, so that there is no
  // moment at which the new thread could take one.
  sigset_t asynchronous;
  sigemptyset(&asynchronous);
  for (const int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGALRM, SIGUSR1, SIGUSR2, SIGWINCH}) {
    sigaddset(&asynchronous, signal);
  }
  sigset_t saved;
  ::pthread_sigmask(SIG_BLOCK, &asynchronous, &saved);
  try {
    std::thread thread(std::move(body));
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return thread;
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    throw;
  }
#endif
}

}  // namespace hexnote
