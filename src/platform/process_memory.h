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

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_PROCESS_MEMORY_H_
