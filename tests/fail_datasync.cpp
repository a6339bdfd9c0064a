// Preloaded into the tool by the fault tests (LD_PRELOAD): every fdatasync fails with EIO, as on a
// disk that could not take the data. A sync made while the listing is still being written must
// fail the run, even though the sync that follows it may then succeed.
#include <unistd.h>

#include <cerrno>

extern "C" int fdatasync(int) {
  errno = EIO;
  return -1;
}
