/*
 * Turns a finished run's Result into words for the user. describe pairs a fixed sentence, picked
 * by outcome alone except when memory ran out, with a reason that draws on the error number, line
 * and stored text. The reason falls back on the sentence when nothing more specific applies.
 */
#include "engine/run_result.h"

#include <cstring>

namespace hexnote {
namespace {

const char* sentenceFor(const Result& result) {
  switch (result.outcome) {
    case Outcome::CannotOpen:
      return "Unable to open file.";
    case Outcome::ReadError:
    case Outcome::SpoolError:
      return "Unable to read file.";
    case Outcome::WriteError:
    case Outcome::OutputError:
      return "Unable to write file.";
    case Outcome::NoMemory:
      // RunStatus::result sets writing on a failure once beginWriting was called, so the same
      // shortage reads differently before and after output starts.
      return result.writing ? "Unable to write file." : "Unable to read file.";
    case Outcome::Changed:
      return "File changed while it was being read.";
    case Outcome::NotText:
      return "File is not a text hex dump.";
    case Outcome::LayoutError:
      return "Unable to read the dump's layout.";
    case Outcome::Done:
    case Outcome::Differs:
      break;
  }
  return "Unable to read file.";
}

// The order of the tests matters: the outcomes with wording of their own come before the general
// use of strerror.
std::string reasonFor(const Result& result, std::string_view making) {
  if (result.outcome == Outcome::LayoutError) {
    return (result.line != 0 ? "line " + std::to_string(result.line) + ": " : std::string()) +
           result.reason;
  }
  // kNotAFile is -1, not a system error number, so it must be caught before strerror could be
  // given it.
  if (result.error == Result::kNotAFile) return "Not a regular file";
  if (result.outcome == Outcome::NoMemory) {
    return "Not enough memory to make " + std::string(making);
  }
  if (result.outcome == Outcome::SpoolError) {
    // Standard input is kept in a temporary file as it is read, so that it can be read again.
    return std::string("Unable to keep standard input in the temporary folder") +
           (result.error > 0 ? std::string(": ") + std::strerror(result.error) : "");
  }
  // Binary data is the tool's finding, whatever the last system call left behind.
  if (result.error != 0 && result.outcome != Outcome::NotText) return std::strerror(result.error);
  return sentenceFor(result);
}

}  // namespace

ResultText describe(const Result& result, std::string_view making) {
  return {sentenceFor(result), reasonFor(result, making)};
}

const char* nameOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done:
      return "Done";
    case Outcome::CannotOpen:
      return "CannotOpen";
    case Outcome::ReadError:
      return "ReadError";
    case Outcome::WriteError:
      return "WriteError";
    case Outcome::OutputError:
      return "OutputError";
    case Outcome::SpoolError:
      return "SpoolError";
    case Outcome::NoMemory:
      return "NoMemory";
    case Outcome::Changed:
      return "Changed";
    case Outcome::Differs:
      return "Differs";
    case Outcome::NotText:
      return "NotText";
    case Outcome::LayoutError:
      return "LayoutError";
  }
  return "ReadError";
}

}  // namespace hexnote
