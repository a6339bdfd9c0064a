// How the engine cuts its work. The results are the same whatever it is: the tests cut the work as
// finely as it goes, to put every boundary everywhere, and run it on one thread or on several.
#ifndef HEXNOTE_ENGINE_TUNING_H_
#define HEXNOTE_ENGINE_TUNING_H_

#include <cstddef>
#include <cstdint>

namespace hexnote {

struct Tuning {
  // How many characters of text the input filter classifies at a time, where the processor can.
  enum class Filter : std::uint8_t {
    Fastest,   // 64, 32 or 16, as the processor allows
    Chunks32,  // 32, else 16
    Chunks16,  // 16, else one by one
    OneByOne,
  };

  std::size_t textBlock = std::size_t{256} << 10;  // text read at once by the main reader
  // Text read at once by each half of the size pass: larger blocks than the reader's, as it runs
  // ahead on its own, and fewer reads cost less; the two halves' together hold what one did. A
  // file's text is looked at twice as much at a time, through a mapping.
  std::size_t countBlock = std::size_t{512} << 10;
  std::uint64_t reach = std::uint64_t{1} << 20;  // bytes a candidate may need loaded ahead
  Filter filter = Filter::Fastest;
  bool threads = true;  // read, count, render, write and sync on threads of their own
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_TUNING_H_
