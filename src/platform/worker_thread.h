// Starting the engine's threads. The signals that end a run (an interrupt, a termination request)
// are handled on the main thread alone: its handlers read what the main thread sets, and a handler
// on another thread could read it half written.
#ifndef HEXNOTE_PLATFORM_WORKER_THREAD_H_
#define HEXNOTE_PLATFORM_WORKER_THREAD_H_

#include <functional>
#include <thread>

namespace hexnote {

// Starts `body` on a thread of its own that never takes the process's asynchronous signals.
// Throws what std::thread throws when no thread can be had.
std::thread startWorker(std::function<void()> body);

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_WORKER_THREAD_H_
