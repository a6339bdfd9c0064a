// The whole run in process: annotateFile on real files in a temporary folder, including runs in
// which an allocation fails, on whichever thread it falls.
#include "engine/hexnote.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>

#include "support/temp_folder.h"
#include "support/test_support.h"

namespace {

// When armed, the allocation that brings this to 0 fails, whichever thread makes it.
std::atomic<long> gAllocationsLeft{-1};

void* allocate(std::size_t size) {
  long left = gAllocationsLeft.load(std::memory_order_relaxed);
  while (left > 0 && !gAllocationsLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 1) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

// GCC cannot see that these replace the global functions, whose storage comes from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The library's temporary buffers come from these, and go back through the ones below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace hexnote {
namespace {

namespace fs = std::filesystem;

using AnnotateFile = test::TempFolder;

// A dump of a few blocks, with strings of both kinds.
std::string sampleDump() {
  std::mt19937 random(8);
  std::string text;
  for (int line = 0; line < 20000; ++line) {
    text += line % 7 == 0 ? "05 00 68 65 6c 6c 6f 02 00 00 00 41 00 42 00" : "";
    for (int k = 0; k < 8; ++k)
      text += "0123456789abcdef"[random() % 16], text += "07f"[k % 3], text += ' ';
    text += '\n';
  }
  return text;
}

TEST_F(AnnotateFile, RewritesTheFileAsItsListing) {
  const std::string dump = sampleDump();
  const fs::path file = folder_ / "dump.txt";
  writeFile(file, dump);
  EXPECT_EQ(Dump::openFile(file.string()).rewrite().outcome, Outcome::Done);
  EXPECT_EQ(readFile(file), test::referenceListing(dump));
  EXPECT_EQ(othersThan(file), 0);
}

TEST_F(AnnotateFile, WhatCannotBeOpenedIsLeftAlone) {
  EXPECT_EQ(Dump::openFile((folder_ / "missing.txt").string()).rewrite().outcome,
            Outcome::CannotOpen);
  EXPECT_EQ(Dump::openFile(folder_.string()).rewrite().outcome, Outcome::CannotOpen);
  EXPECT_EQ(othersThan(""), 0);
}

// Whichever allocation fails, on whichever thread, the run ends in an error with the file as it
// was and nothing left beside it, or completes as if nothing had happened: never a crash, a
// hang, or a thread left running.
TEST_F(AnnotateFile, AFailedAllocationAnywhereLeavesTheFileAsItWas) {
  const std::string dump = sampleDump();
  const std::string listing = test::referenceListing(dump);
  const fs::path file = folder_ / "dump.txt";
  const std::string name = file.string();
  int failures = 0;
  for (long failAt = 1; failAt <= 400; ++failAt) {
    writeFile(file, dump);
    gAllocationsLeft = failAt;
    const Outcome outcome = Dump::openFile(name).rewrite().outcome;
    gAllocationsLeft = -1;
    if (outcome == Outcome::Done) {
      ASSERT_EQ(readFile(file), listing) << failAt;
    } else {
      ++failures;
      ASSERT_EQ(outcome, Outcome::NoMemory) << failAt;
      ASSERT_EQ(readFile(file), dump) << failAt;
    }
    ASSERT_EQ(othersThan(file), 0) << failAt;
  }
  EXPECT_GT(failures, 20);  // the allocations of a run were reached, not only those after it
}

// A report of `query` on the file `name`, with the allocation numbered `failAt` failing (-1: none).
struct StringsRun {
  Outcome outcome = Outcome::ReadError;
  std::string report;
  std::string format = "?";  // the format chosen, where the shapes were chosen
};

StringsRun stringsOf(const std::string& name, const StringQuery& query, long failAt) {
  StringsRun run;
  run.report.reserve(1 << 20);  // nothing the test does in the run allocates
  const OutputSink sink = [&run](std::string_view block) {
    run.report.append(block);
    return true;
  };
  gAllocationsLeft = failAt;
  Dump dump = Dump::openFile(name);
  run.outcome = dump.strings(query, sink).outcome;
  gAllocationsLeft = -1;
  if (dump.facts().chosen) run.format = dump.facts().chosen->format;
  return run;
}

// Fails each of the first 300 allocations of the report in turn: the run then ends out of memory,
// with nothing reported after the failure (the start of the whole run's report), or as the whole
// run does. The whole run.
StringsRun expectEachFailureEndsTheRun(const std::string& name, const StringQuery& query) {
  const StringsRun whole = stringsOf(name, query, -1);
  EXPECT_EQ(whole.outcome, Outcome::Done);
  int failures = 0;
  for (long failAt = 1; failAt <= 300; ++failAt) {
    const StringsRun run = stringsOf(name, query, failAt);
    const bool sound = run.outcome == Outcome::Done
                           ? run.report == whole.report && run.format == whole.format
                           : run.outcome == Outcome::NoMemory &&
                                 whole.report.compare(0, run.report.size(), run.report) == 0;
    if (!sound) {
      ADD_FAILURE() << "allocation " << failAt << " failing: " << describe(run.outcome).reason;
      break;
    }
    failures += run.outcome == Outcome::NoMemory;
  }
  EXPECT_GT(failures, 20);  // the allocations of a run were reached, not only those after it
  return whole;
}

// The same for the report of every shape, whose searches share the walk's thread and another: a
// failure on either thread ends the run as out of memory, with nothing more reported after it.
TEST_F(AnnotateFile, AFailedAllocationInTheSearchOfEveryShape) {
  const fs::path file = folder_ / "dump.txt";
  writeFile(file, sampleDump());
  StringQuery query;
  query.shapes = allShapes();
  expectEachFailureEndsTheRun(file.string(), query);
}

// The same with the shapes chosen for the dump: the survey and the report after it each fail as a
// run does, and the format chosen is the one a whole run chooses.
TEST_F(AnnotateFile, AFailedAllocationWhileTheShapesAreChosen) {
  // A pickle's strings, each behind its tag and memo byte, among lines of random pairs.
  std::string text = sampleDump();
  for (int k = 0; k < 300; ++k) {
    text += std::string("8c 06 70 6c 61 79 3") + static_cast<char>('0' + k / 10 % 10) + " 3" +
            static_cast<char>('0' + k % 10) + " 94\n";
  }
  const fs::path file = folder_ / "pickled.txt";
  writeFile(file, text);
  StringQuery query;
  query.chooseShapes = true;
  query.minCount = 2;
  const StringsRun whole = expectEachFailureEndsTheRun(file.string(), query);
  EXPECT_EQ(whole.format, "pickle");
  EXPECT_NE(whole.report.find("u8:utf8\t6\tplay10"), std::string::npos);
}

}  // namespace
}  // namespace hexnote
