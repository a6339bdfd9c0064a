// The bytes of a binary file read as they are, for the window and the walk: no hex text between
// them and the search. The listing still shows each byte as the pair `xxd -p` would write for it.
#ifndef HEXNOTE_ENGINE_RAW_BYTES_H_
#define HEXNOTE_ENGINE_RAW_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/dump/dump_source.h"
#include "engine/run_status.h"
#include "engine/text_bytes.h"
#include "platform/text_source.h"

namespace hexnote {

class RawBytes : public DumpSource {
 public:
  // Reads the bytes in blocks of `blockSize` (what reads ahead and what finds the size, through
  // their own readers); `size`, when known (a file's), is how many there are. `progress`, when
  // given, is told after each block how far the reading is.
  RawBytes(const TextReaders& bytes, std::optional<std::uint64_t> size, std::size_t blockSize,
           RunStatus& status, ProgressReport progress = {});

  bool next(std::string* digits, std::string& values, PairCase& letters) override;
  bool ended() const override { return ended_; }
  std::uint64_t textRead() const override { return offset_; }
  std::shared_ptr<const ReadOnPoint> endPoint() const override;
  DumpExtent extentPast(std::uint64_t index) override;
  bool sound() const override { return !status_.failed(); }

 private:
  TextReaders bytes_;
  std::optional<std::uint64_t> size_;
  std::size_t blockSize_;
  RunStatus& status_;
  ProgressReport progress_;
  std::uint64_t offset_ = 0;  // bytes taken
  bool ended_ = false;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_RAW_BYTES_H_
