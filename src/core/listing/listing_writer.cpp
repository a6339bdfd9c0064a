#include "core/listing/listing_writer.h"

#include <memory>

namespace hexnote {

bool ListingWriter::render(const ByteStretch& bytes, std::uint64_t from, std::uint64_t to,
                           const std::vector<FoundString>& strings) {
  // The characters of a string that runs on past the bytes at hand, for its annotation.
  std::unique_ptr<BytesAhead> ahead;
  const ListingFormat::ReadBeyond beyond = [&](std::uint64_t first, std::uint64_t stride,
                                               std::size_t count, char* out) -> std::size_t {
    if (!bytes.resume) return 0;
    if (!ahead) ahead = bytes.resume->readOn();
    return ahead->values(first, stride, count, out);
  };
  return format_.render(bytes, from, to, strings, out_, beyond);
}

}  // namespace hexnote
