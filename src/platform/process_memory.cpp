#include "platform/process_memory.h"

#include <cstdlib>  // which C library, for the test below
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hexnote {

void allocateFromOneArena() {
#if defined(M_ARENA_MAX)
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace hexnote
