#include "cli/console.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace hexnote {
namespace {

// A terminal that takes the progress line's carriage return and erase-line escape.
bool progressTerminal() {
  const char* term = std::getenv("TERM");
  return isTerminal(2) && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

std::string promptFileName() {
  std::cout << "Filename: " << std::flush;
  std::string name;
  std::cin >> name;
  return name;
}

void reportFailure(const char* message) {
  std::cout << message << std::flush;
  waitForKey();
}

void reportOnStandardError(const std::string& message) { std::cerr << message << std::flush; }

namespace {

// Whether a character of a name would make what a terminal shows differ from what is there: a C1
// control (U+0080 to U+009F, which some terminals read as escapes), a character that turns the
// direction of the text around it (a name ending "\u202Etxt.exe" shows as "exe.txt"), or one that
// shows as nothing (zero-width spaces and joiners, the byte order mark).
bool misleading(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9f) || code == 0x061c || (code >= 0x200b && code <= 0x200f) ||
         (code >= 0x202a && code <= 0x202e) || (code >= 0x2060 && code <= 0x2064) ||
         (code >= 0x2066 && code <= 0x2069) || code == 0xfeff;
}

// Which bytes of a name a terminal could take for something else than a character: C0 controls and
// DEL, the characters above, and every byte that is not part of well-formed UTF-8. ls escapes the
// same controls and bytes.
std::vector<bool> unsafeBytes(const std::string& name) {
  std::vector<bool> unsafe(name.size(), false);
  for (std::size_t at = 0; at < name.size();) {
    const auto lead = static_cast<unsigned char>(name[at]);
    if (lead < 0x80) {
      unsafe[at] = lead < 0x20 || lead == 0x7f;
      ++at;
      continue;
    }
    const std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                               : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                              : 0;
    std::uint32_t code = length == 2 ? lead & 0x1fu : length == 3 ? lead & 0x0fu : lead & 0x07u;
    bool whole = length != 0 && at + length <= name.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[at + k]);
      whole = (next & 0xc0) == 0x80;
      code = code << 6 | (next & 0x3fu);
    }
    // The shortest form of a code point that is one, not a surrogate.
    whole = whole && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
            code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
    if (!whole) {
      unsafe[at] = true;
      ++at;
      continue;
    }
    for (std::size_t k = 0; k < length; ++k) unsafe[at + k] = misleading(code);
    at += length;
  }
  return unsafe;
}

}  // namespace

std::string quotedName(const std::string& name) {
  const std::vector<bool> unsafe = unsafeBytes(name);
  if (std::none_of(unsafe.begin(), unsafe.end(), [](bool bad) { return bad; })) return name;
  std::string quoted;
  bool inPlain = false;    // inside '...'
  bool inEscapes = false;  // inside $'...'
  for (std::size_t at = 0; at < name.size(); ++at) {
    const char ch = name[at];
    const auto c = static_cast<unsigned char>(ch);
    if (unsafe[at]) {
      if (inPlain) quoted += '\'';
      if (!inEscapes) quoted += "$'";
      inPlain = false;
      inEscapes = true;
      static const char kNamed[] = "abtnvfr";  // \a (7) to \r (13)
      if (c >= 7 && c <= 13) {
        quoted += '\\';
        quoted += kNamed[c - 7];
      } else {
        char octal[5];
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        quoted += octal;
      }
      continue;
    }
    if (inEscapes || (inPlain && ch == '\'')) quoted += '\'';
    inEscapes = false;
    if (ch == '\'') {  // outside both kinds of quotes, escaped
      quoted += "\\'";
      inPlain = false;
      continue;
    }
    if (!inPlain) quoted += '\'';
    inPlain = true;
    quoted += ch;
  }
  if (inPlain || inEscapes) quoted += '\'';
  return quoted;
}

ProgressLine::ProgressLine(bool wanted)
    : terminal_(wanted && progressTerminal()), start_(Clock::now()), last_(start_) {}

void ProgressLine::update(std::uint64_t done, std::uint64_t total) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) {
    return;
  }
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double megabytes = static_cast<double>(done) / 1e6;
  char line[160];
  if (total > 0) {
    std::snprintf(line, sizeof line, "\rhexnote: %3d%%  %.0f MB of %.0f MB  %.0f MB/s\x1b[K",
                  static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)),
                  megabytes, static_cast<double>(total) / 1e6, megabytes / seconds);
  } else {
    std::snprintf(line, sizeof line, "\rhexnote: %.0f MB read  %.0f MB/s\x1b[K", megabytes,
                  megabytes / seconds);
  }
  std::cerr << line << std::flush;
  shown_ = true;
}

void ProgressLine::erase() {
  if (!shown_) return;
  std::cerr << "\r\x1b[K" << std::flush;
  shown_ = false;
}

}  // namespace hexnote
