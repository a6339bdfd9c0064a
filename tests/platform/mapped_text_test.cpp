// A file looked at through a mapping: what it holds, a file cut short while mapped read as zeros
// and told, never a crash, and a fault that is not in a view still the fault it always was.
#include "platform/mapped_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "support/temp_folder.h"

namespace hexnote {
namespace {

class MappedTextTest : public test::TempFolder {
 protected:
  // Opens a file of `text`; closed after the test.
  int fileOf(const std::string& text) {
    const Path path = folder_ / "text";
    writeFile(path, text);
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    return fd_;
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    TempFolder::TearDown();
  }

 private:
  int fd_ = -1;
};

std::string lines(std::size_t size) {
  std::string text;
  for (int k = 0; text.size() < size; ++k) text += std::to_string(k) + " 0x41,\n";
  text.resize(size);
  return text;
}

// From any offset, on or off a page boundary, a view holds the file's characters, and a view
// mapped in place of another holds the new ones.
TEST_F(MappedTextTest, HoldsTheFileFromAnyOffset) {
  ASSERT_TRUE(MappedText::available());
  const std::string text = lines(50000);
  const int fd = fileOf(text);
  MappedText view;
  for (const std::uint64_t from : {0u, 1u, 4095u, 4096u, 4097u, 12345u, 49999u}) {
    const std::size_t size = std::min<std::size_t>(9000, text.size() - from);
    const char* at = view.map(fd, from, size);
    ASSERT_NE(at, nullptr) << from;
    EXPECT_EQ(std::string(at, size), text.substr(from, size)) << from;
    EXPECT_FALSE(view.cut());
  }
}

// Cut short while mapped, the file's pages past its new end read as zeros where the system would
// end the process, and the view says so; the pages still in the file keep their text.
TEST_F(MappedTextTest, TellsAFileCutShortInsteadOfCrashing) {
  const std::string text = lines(40000);
  const int fd = fileOf(text);
  MappedText view;
  const char* at = view.map(fd, 100, 30000);
  ASSERT_NE(at, nullptr);
  ASSERT_EQ(::ftruncate(fd, 8192), 0);
  std::string seen(at, 30000);
  EXPECT_TRUE(view.cut());
  EXPECT_EQ(seen.substr(0, 8092), text.substr(100, 8092));
  EXPECT_EQ(seen.find_first_not_of('\0', 8092), std::string::npos);
  // Mapped afresh, a view starts untold; one wholly past the end is cut as soon as looked at.
  ASSERT_NE(view.map(fd, 0, 4000), nullptr);
  EXPECT_FALSE(view.cut());
  at = view.map(fd, 20000, 10000);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at[9999], '\0');
  EXPECT_TRUE(view.cut());
}

// The handler takes only the views' faults: any other still ends the process as before.
TEST_F(MappedTextTest, LeavesOtherFaultsAlone) {
  const int fd = fileOf(lines(20000));
  MappedText view;
  ASSERT_NE(view.map(fd, 0, 100), nullptr);  // the handler is in place
  void* other = ::mmap(nullptr, 16384, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(other, MAP_FAILED);
  ASSERT_EQ(::ftruncate(fd, 0), 0);
  EXPECT_DEATH(
      {
        const volatile char* far = static_cast<const char*>(other) + 12000;
        static_cast<void>(*far);
      },
      "");
  ::munmap(other, 16384);
  // Nor does it take a bus error that another process sends: that still ends the process.
  EXPECT_DEATH(::kill(::getpid(), SIGBUS), "");
}

}  // namespace
}  // namespace hexnote
