/*
 * Tests vcl::TMemoryStream: positioned reads and writes, gap filling, seeking from each origin,
 * resizing with SetSize, and saving to or loading from files. Content copies a stream's bytes into
 * a vector so each test can compare whole contents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Types.h"
#include "platform/vcl/Classes.h"

namespace {

using vcl::TMemoryStream;

// Checks Size() first, so an empty stream, whose Memory() is null as the first test shows, gives
// an empty vector without pointer arithmetic on null.
std::vector<uint8_t> Content(const TMemoryStream& AStream) {
  return AStream.Size() ? std::vector<uint8_t>(AStream.Memory(), AStream.Memory() + AStream.Size())
                        : std::vector<uint8_t>();
}

TEST(MemoryStreamTest, ReadsAndWritesAtThePosition) {
  TMemoryStream s;
  EXPECT_EQ(s.Memory(), nullptr);
  EXPECT_EQ(s.Write("abcd", 4), 4);
  EXPECT_EQ(s.Position(), 4);
  s.SetPosition(2);
  EXPECT_EQ(s.Write("XYZ", 3), 3);  // overwrites two bytes, grows by one
  EXPECT_EQ(Content(s), (std::vector<uint8_t>{'a', 'b', 'X', 'Y', 'Z'}));

  char buf[8] = {};
  s.SetPosition(3);
  EXPECT_EQ(s.Read(buf, 8), 2);  // only what is there
  EXPECT_EQ(s.Read(buf, 8), 0);  // at the end
  s.SetPosition(100);
  EXPECT_EQ(s.Read(buf, 8), 0);  // past the end
  EXPECT_EQ(s.Read(buf, -1), 0);

  // Writing past the end fills the gap with zeros.
  s.SetPosition(7);
  s.Write("!", 1);
  EXPECT_EQ(Content(s), (std::vector<uint8_t>{'a', 'b', 'X', 'Y', 'Z', 0, 0, '!'}));

  // The size is 8 here, so -2 from the end gives 6; one more from the current position gives 7.
  EXPECT_EQ(s.Seek(-2, vcl::TSeekOrigin::soEnd), 6);
  EXPECT_EQ(s.Seek(1, vcl::TSeekOrigin::soCurrent), 7);
  // From 7, -50 would go negative; the position stops at 0.
  EXPECT_EQ(s.Seek(-50, vcl::TSeekOrigin::soCurrent), 0);
}

TEST(MemoryStreamTest, SetSizeGrowsWithZerosAndPullsThePositionIn) {
  TMemoryStream s;
  s.Write("abcdef", 6);
  // The position was 6; shrinking to 3 pulls it back to 3.
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  s.SetSize(5);
  EXPECT_EQ(Content(s), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0}));
  EXPECT_THROW(s.SetSize(-1), vcl::EStreamError);
  EXPECT_EQ(s.Size(), 5);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStreamTest, FilesInAndOut) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / "kxstream-test").string() + os::PathDelim;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  TMemoryStream s;
  s.Write("data", 4);
  s.SaveToFile(dir + "a.bin");
  TMemoryStream t;
  t.Write("old content", 11);
  t.LoadFromFile(dir + "a.bin");
  EXPECT_EQ(Content(t), (std::vector<uint8_t>{'d', 'a', 't', 'a'}));
  EXPECT_EQ(t.Position(), 0);

  EXPECT_THROW(t.LoadFromFile(dir + "missing.bin"), vcl::EStreamError);
  EXPECT_EQ(t.Size(), 4);  // a failed load leaves the stream as it was
  EXPECT_THROW(s.SaveToFile(dir + "no" + os::PathDelim + "such.bin"), vcl::EStreamError);
  std::filesystem::remove_all(dir);
}

}  // namespace
