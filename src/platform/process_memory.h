// How the process takes its memory, set once by a program that runs alone in it.
#ifndef HEXNOTE_PLATFORM_PROCESS_MEMORY_H_
#define HEXNOTE_PLATFORM_PROCESS_MEMORY_H_

namespace hexnote {

// Makes every thread allocate from one arena of the C library's. glibc otherwise gives a thread
// that allocates while another does an arena of its own, reserving 64 MiB of address space for it:
// under a limit on address space (ulimit -v), whether a run had the memory it needed then depended
// on which threads happened to allocate at the same moment. The engine's threads allocate little
// once started, so sharing costs nothing measurable.
void allocateFromOneArena();

// Keeps a little memory back for the moment an allocation fails. The C++ runtime allocates the
// exception that reports a failure, and falls back on a pool of its own that it makes at start-up;
// under a limit so tight that even that pool could not be made, the report itself would fail and
// the process abort. The first allocation that fails gives the reserve up, so that the failure is
// a message and a status. False when not even the reserve could be had: then nothing that may fail
// can be told, and the program must end at once, saying so without allocating.
bool keepMemoryForFailures();

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_PROCESS_MEMORY_H_
