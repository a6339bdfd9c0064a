#include "cli/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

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

std::string quotedName(const std::string& name) {
  const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
  if (std::none_of(name.begin(), name.end(), control)) return name;
  std::string quoted;
  bool inPlain = false;    // inside '...'
  bool inEscapes = false;  // inside $'...'
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (control(c)) {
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
