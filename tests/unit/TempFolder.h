#pragma once
// A private, empty folder for one test, removed with everything in it when the test ends.
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/os/Types.h"

namespace kovra::test {

class TempFolder {
 public:
  // The process id and a counter keep parallel test programs and fixtures apart.
  explicit TempFolder(const std::string& APrefix = "kovra-test-") {
    static std::atomic<int> counter{0};
    FPath = std::filesystem::temp_directory_path() /
            (APrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(FPath);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // With the separator at the end, ready for a file name.
  std::string Folder() const { return FPath.string() + ::os::PathDelim; }
  std::string File(const std::string& AName) const { return Folder() + AName; }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(FPath)) out.push_back(e.path().filename().string());
    return out;
  }

 private:
  std::filesystem::path FPath;
};

// A folder named after the running test and emptied, with "/" at the end; left behind for a
// look after a failure until the test's tear-down removes it.
inline std::string FreshFolderForThisTest(const std::string& APrefix) {
  const std::string folder =
      (std::filesystem::temp_directory_path() /
       (APrefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
          .string() +
      "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace kovra::test
