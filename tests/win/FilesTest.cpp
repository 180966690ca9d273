/*
 * Checks the Win32 file helpers: the program folder is this executable's folder and ends in a
 * backslash, and a file under a folder with a non-ASCII UTF-8 name is written and read back byte
 * for byte.
 */
#include <gtest/gtest.h>

#include "platform/os/Files.h"

namespace {

TEST(Win32FilesTest, ProgramFolderIsTheFolderOfThisExecutable) {
  const std::string folder = os::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_TRUE(os::FileExists(folder + "kovra_win_tests.exe")) << folder;
}

TEST(Win32FilesTest, WritesAndReadsUnicodeNamedFiles) {
  const std::string dir = os::ProgramFolder() + "files-\xE6\xB5\x8B\xE8\xAF\x95";
  ASSERT_TRUE(os::CreateDir(dir));
  const std::string file = dir + "\\image.bin";
  const uint8_t bytes[] = {0, 1, 2, 255};
  ASSERT_TRUE(os::WriteWholeFile(file, bytes, sizeof bytes));
  const auto back = os::ReadWholeFile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, std::vector<uint8_t>(bytes, bytes + 4));
}

}  // namespace
