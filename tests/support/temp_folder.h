// A temporary folder for tests that run on real files: made before each test, removed after.
#ifndef HEXNOTE_TESTS_TEMP_FOLDER_H_
#define HEXNOTE_TESTS_TEMP_FOLDER_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace hexnote::test {

class TempFolder : public ::testing::Test {
 protected:
  using Path = std::filesystem::path;

  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("hexnote-test-" + std::to_string(std::random_device()()));
    std::filesystem::create_directory(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string readFile(const Path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void writeFile(const Path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  // Files in the folder other than `keep`.
  int othersThan(const Path& keep) const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      count += entry.path() != keep;
    }
    return count;
  }

  Path folder_;
};

}  // namespace hexnote::test

#endif  // HEXNOTE_TESTS_TEMP_FOLDER_H_
