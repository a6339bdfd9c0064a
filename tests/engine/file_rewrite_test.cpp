// The rewrite in place, in process, with another program acting on the file at a moment the test
// chooses: the file is left as that program left it, and the run says so.
#include "engine/file_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/input_file.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

namespace hexnote {
namespace {

namespace fs = std::filesystem;

// Another text that, before its first read, does what the test wants done at that moment.
class ActingText : public TextSource {
 public:
  ActingText(TextSource& text, std::function<void()> act) : text_(text), act_(std::move(act)) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (act_) std::exchange(act_, nullptr)();
    return text_.readAt(offset, buffer, size);
  }

 private:
  TextSource& text_;
  std::function<void()> act_;
};

using FileRewrite = test::TempFolder;

TEST_F(FileRewrite, AFileReplacedBeforeTheNewFileIsMadeIsLeftAsItIs) {
  const fs::path file = folder_ / "dump.txt";
  const fs::path other = folder_ / "other.txt";
  for (const bool onThreads : {true, false}) {
    writeFile(file, "05 00 68 65 6c 6c 6f\n");
    InputFile input;
    ASSERT_TRUE(input.open(file.string()));
    // The dump is read before the new file is made: another program replaces it meanwhile.
    ActingText acting(input.text(), [&] {
      writeFile(other, "41 42\n");
      fs::rename(other, file);
    });
    RunStatus status(onThreads);
    rewriteFile(file.string(), input,
                test::pipelineOf(TextReaders::of(acting), 22, test::fine(4096, onThreads)), status);
    EXPECT_EQ(status.result().outcome, Outcome::Changed);
    EXPECT_EQ(readFile(file), "41 42\n");
    EXPECT_EQ(othersThan(file), 0);
  }
}

}  // namespace
}  // namespace hexnote
