#include "platform/process_memory.h"

#include <cstdlib>  // which C library, for the test below
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hexnote {
namespace {

void* reserve = nullptr;

// Called by operator new when the system has no more memory: gives the reserve back for the
// exception to be made in, and fails the allocation.
void giveUpReserve() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

void allocateFromOneArena() {
#if defined(M_ARENA_MAX)
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace hexnote

namespace hexnote {

bool keepMemoryForFailures() {
  // Enough for the exception and a message's strings.
  constexpr std::size_t kReserve = std::size_t{16} << 10;
  reserve = std::malloc(kReserve);
  if (reserve == nullptr) return false;
  std::set_new_handler(giveUpReserve);
  return true;
}

}  // namespace hexnote
