// Makes the benchmark's inputs: text hex dumps of a given size, written to standard output.
//   make_dump typical MEGABYTES      random bytes with narrow and wide strings, as "0xNN, " lines
//   make_dump packed MEGABYTES       the same bytes as the typical dump, digits only
//   make_dump adversarial MEGABYTES  long stretches that look like the start of a string for
//                                    millions of bytes before they fail, as "0xNN, " lines
// MEGABYTES is the size of the typical dump's text; all three describe the same number of bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15u;

std::uint32_t next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<std::uint32_t>(state);
}

std::vector<std::uint8_t> typicalBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(count + 1024);
  while (bytes.size() < count) {
    const std::uint32_t kind = next() % 8;
    const std::size_t length = 1 + next() % 40;
    if (kind == 0) {  // narrow string
      bytes.push_back(static_cast<std::uint8_t>(length));
      bytes.push_back(0);
      for (std::size_t k = 0; k < length; ++k)
        bytes.push_back(static_cast<std::uint8_t>(0x20 + next() % 95));
    } else if (kind == 1) {  // wide string
      for (const std::uint8_t b :
           {static_cast<std::uint8_t>(length), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}}) {
        bytes.push_back(b);
      }
      for (std::size_t k = 0; k < length; ++k) {
        bytes.push_back(static_cast<std::uint8_t>(0x20 + next() % 95));
        bytes.push_back(0);
      }
    } else {  // random data
      for (std::size_t k = 0; k < length * 4; ++k)
        bytes.push_back(static_cast<std::uint8_t>(next()));
    }
  }
  bytes.resize(count);
  return bytes;
}

// Candidates at nearly every position that are rejected only far ahead. In the first half, even
// bytes 00, odd bytes 20 and a 01 every 4 MiB: a wide count of about two million units stands over
// a run of blanks that ends only at the next 01. In the second half, 7e everywhere and a 01 every
// 30,000 bytes: a narrow count of 32,382 over a run of tildes that ends just short of it.
std::vector<std::uint8_t> adversarialBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  const std::size_t half = count / 2;
  for (std::size_t k = 0; k < half; ++k) bytes[k] = k % 2 == 0 ? 0x00 : 0x20;
  for (std::size_t k = (std::size_t{4} << 20) + 1; k < half; k += std::size_t{4} << 20) {
    bytes[k] = 0x01;
  }
  for (std::size_t k = half; k < count; ++k) bytes[k] = (k - half) % 30000 == 29999 ? 0x01 : 0x7E;
  return bytes;
}

void writeListingLike(const std::vector<std::uint8_t>& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string line;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    line += "0x";
    line += kHex[bytes[k] >> 4];
    line += kHex[bytes[k] & 15];
    line += ", ";
    if (k % 16 == 15 || k + 1 == bytes.size()) {
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
      line.clear();
    }
  }
}

void writePacked(const std::vector<std::uint8_t>& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string line;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    line += kHex[bytes[k] >> 4];
    line += kHex[bytes[k] & 15];
    if (k % 32 == 31 || k + 1 == bytes.size()) {
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
      line.clear();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_dump typical|packed|adversarial MEGABYTES\n");
    return 2;
  }
  const std::string kind = argv[1];
  // "0xNN, " is six characters a byte, plus a line feed every 16 bytes.
  const std::size_t count = static_cast<std::size_t>(std::atof(argv[2]) * 1e6 * 16 / 97);
  if (kind == "typical") {
    writeListingLike(typicalBytes(count));
  } else if (kind == "packed") {
    writePacked(typicalBytes(count));
  } else if (kind == "adversarial") {
    writeListingLike(adversarialBytes(count));
  } else {
    std::fprintf(stderr, "make_dump: unknown kind %s\n", kind.c_str());
    return 2;
  }
  return 0;
}
