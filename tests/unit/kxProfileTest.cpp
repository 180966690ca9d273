/*
 * Tests TkxProfile, which keeps one memory stream and copies it to and from a binary registry
 * value or a file. A fake registry and a per-test temp directory stand in for the system. The
 * value is named by FileName under RootKey and KeyPath, and the file lives under FilePath. Each
 * test fills the stream with Write, runs a load or save, then checks the stream bytes and the
 * fake's state. Before-handlers may veto an operation or swap the stream, and after-handlers run
 * only when the operation succeeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "fakes/FakeRegistry.h"
#include "platform/os/Files.h"
#include "platform/os/Types.h"
#include "shared/kxProfile.h"
#include "shared/pubunit_kovra.h"

namespace {

using kovra::TkxProfile;
using os::TRootKey;

constexpr TRootKey HKCU = TRootKey::CurrentUser;
const std::string Key = "software\\KovraTest";
const std::string Name = "Image.bin";

// Each byte is the low 8 bits of one mt19937 draw. A given seed always rebuilds the same bytes, so
// a test can recompute its expected image, and different seeds keep the images in one test apart.
std::vector<uint8_t> Pattern(size_t ACount, uint32_t ASeed) {
  std::mt19937 gen(ASeed);
  std::vector<uint8_t> bytes(ACount);
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  return bytes;
}

// Copies the whole stream whatever its position. An empty stream returns an empty vector without
// touching Memory().
std::vector<uint8_t> StreamBytes(TkxProfile& AProfile) {
  auto& s = AProfile.Stream();
  if (s.Size() == 0) return {};
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size());
}

class KxProfileTest : public ::testing::Test {
 protected:
  KxProfileTest() {
    Profile.SetRootKey(HKCU);
    Profile.SetKeyPath(Key);
    Profile.SetFileName(Name);
  }
  fakes::FakeRegistry Reg;
  // Declared after Reg because members are built in declaration order, and the profile takes Reg
  // at construction.
  TkxProfile Profile{nullptr, Reg};
};

// Every byte of the record travels from the struct into the stream, then into the registry value,
// then into a second profile. The second profile holds zeros before its load, so a match proves
// the load replaced them.
TEST_F(KxProfileTest, ProfileImageRoundTripsByteForByteIncludingPaddingAndUnusedBlocks) {
  // Every byte of the record set, padding and unused blocks included.
  const auto bytes = Pattern(sizeof(kovra::TMouseProfileInfoEx), 7);
  kovra::TMouseProfileInfoEx in;
  std::memcpy(&in, bytes.data(), sizeof in);
  ASSERT_EQ(Profile.Write(&in, sizeof in), static_cast<int>(sizeof in));
  ASSERT_TRUE(Profile.SaveStreamToRegistry());

  // GetValue yields an empty result when nothing is stored, so it is asserted before it is
  // dereferenced.
  const auto stored = Reg.GetValue(HKCU, Key, Name);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Type, os::TRegValueType::Binary);
  EXPECT_EQ(stored->Data, bytes);

  TkxProfile other(nullptr, Reg);
  other.SetRootKey(HKCU);
  other.SetKeyPath(Key);
  other.SetFileName(Name);
  kovra::TMouseProfileInfoEx zero{};
  other.Write(&zero, sizeof zero);
  ASSERT_TRUE(other.LoadStreamFromRegistry());
  kovra::TMouseProfileInfoEx out{};
  ASSERT_EQ(other.Read(&out, sizeof out), static_cast<int>(sizeof out));
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

// With no stored value, the load reports false and keeps the 20 written bytes. It still creates
// the key and fires no after-event.
TEST_F(KxProfileTest, MissingValueLeavesStreamAsWrittenAndCreatesTheKey) {
  const auto image = Pattern(20, 1);
  Profile.Write(image.data(), 20);
  int after = 0;
  Profile.OnAfterLoadFromRegistry = [&](vcl::TMemoryStream&) { ++after; };
  EXPECT_FALSE(Profile.LoadStreamFromRegistry());
  EXPECT_EQ(StreamBytes(Profile), image);
  EXPECT_TRUE(Reg.KeyExists(HKCU, Key));
  EXPECT_EQ(after, 0);
}

// The stream is pre-filled with a zero record before each load, and the load then leaves exactly
// the stored size. For example, 0 stays 0 and Record+50 stays Record+50, so loading neither pads
// nor truncates.
TEST_F(KxProfileTest, StoredValueOfAnySizeIsTakenAsItIs) {
  constexpr size_t Record = sizeof(kovra::TMouseProfileInfoEx);
  for (size_t stored : {size_t{0}, size_t{100}, Record, Record + 50}) {
    SCOPED_TRACE(stored);
    const auto value = Pattern(stored, static_cast<uint32_t>(stored));
    Reg.SetBinary(HKCU, Key, Name, value);
    std::vector<uint8_t> zero(Record, 0);
    Profile.Write(zero.data(), static_cast<int>(Record));
    ASSERT_TRUE(Profile.LoadStreamFromRegistry());
    EXPECT_EQ(StreamBytes(Profile), value);

    // A Read of the record's size fills only the stored part and leaves the rest as it was.
    std::vector<uint8_t> buffer(Record, 0xAA);
    // Read copies min(stored, Record) bytes. With 100 stored, 100 bytes arrive and the rest of the
    // 0xAA buffer is untouched.
    const size_t got = static_cast<size_t>(Profile.Read(buffer.data(), static_cast<int>(Record)));
    EXPECT_EQ(got, std::min(stored, Record));
    EXPECT_TRUE(std::equal(value.begin(), value.begin() + got, buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + got, buffer.end(), [](uint8_t b) { return b == 0xAA; }));

    // Writing the record back restores its size without cutting off extra stored bytes.
    const auto record = Pattern(Record, 99);
    // Write starts at offset 0. With 100 stored, the stream grows to Record. With Record+50
    // stored, it keeps Record+50 and its last 50 bytes survive.
    Profile.Write(record.data(), static_cast<int>(Record));
    const auto now = StreamBytes(Profile);
    ASSERT_EQ(now.size(), std::max(stored, Record));
    EXPECT_TRUE(std::equal(record.begin(), record.end(), now.begin()));
    if (stored > Record) {
      EXPECT_TRUE(std::equal(value.begin() + Record, value.end(), now.begin() + Record));
    }
  }
}

// Writing 20 bytes and then 10 leaves size 20, with only the first 10 replaced. A negative count
// transfers nothing and returns 0.
TEST_F(KxProfileTest, WriteOverwritesFromTheStartAndNeverShrinks) {
  const auto twenty = Pattern(20, 2);
  const auto ten = Pattern(10, 3);
  EXPECT_EQ(Profile.Write(twenty.data(), 20), 20);
  EXPECT_EQ(Profile.Write(ten.data(), 10), 10);
  EXPECT_EQ(Profile.Size(), 20);
  auto expect = twenty;
  std::copy(ten.begin(), ten.end(), expect.begin());
  EXPECT_EQ(StreamBytes(Profile), expect);
  EXPECT_EQ(Profile.Write(nullptr, -5), 0);
  EXPECT_EQ(Profile.Read(nullptr, -5), 0);
}

// SetSize truncates or extends the stream and rewinds it. Size() is a separate setting, so it
// stays 8 after a load brings 100 bytes.
TEST_F(KxProfileTest, SizePropertyResizesAndRewinds) {
  Profile.Write("abcdef", 6);
  Profile.SetSize(3);
  EXPECT_EQ(Profile.Stream().Size(), 3);
  EXPECT_EQ(Profile.Stream().Position(), 0);
  Profile.SetSize(8);
  EXPECT_EQ(Profile.Stream().Size(), 8);
  // Loading does not change Size.
  Reg.SetBinary(HKCU, Key, Name, Pattern(100, 4));
  ASSERT_TRUE(Profile.LoadStreamFromRegistry());
  EXPECT_EQ(Profile.Size(), 8);
  EXPECT_EQ(Profile.Stream().Size(), 100);
}

// Each case gets its own fake registry, preloaded at exactly that target, so a failed load cannot
// come from a missing value. An OpenCount of 0 shows the target was rejected before any key was
// opened.
TEST_F(KxProfileTest, UnusableTargetFailsBeforeAnyRegistryAccess) {
  struct Case {
    const char* What;
    TRootKey Root;
    std::string KeyPath, FileName;
  };
  const Case cases[] = {
      {"root 0", TRootKey::None, Key, Name},
      {"classes root", TRootKey::ClassesRoot, Key, Name},
      {"users", TRootKey::Users, Key, Name},
      {"empty key", HKCU, "", Name},
      {"empty name", HKCU, Key, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fakes::FakeRegistry reg;
    reg.SetBinary(c.Root, c.KeyPath, c.FileName, {1, 2, 3});
    TkxProfile p(nullptr, reg);
    p.SetRootKey(c.Root);
    p.SetKeyPath(c.KeyPath);
    p.SetFileName(c.FileName);
    p.Write("xy", 2);
    EXPECT_FALSE(p.LoadStreamFromRegistry());
    EXPECT_FALSE(p.SaveStreamToRegistry());
    EXPECT_EQ(reg.OpenCount, 0);
    EXPECT_EQ(StreamBytes(p), (std::vector<uint8_t>{'x', 'y'}));
  }
  // HKLM is a supported root.
  Profile.SetRootKey(TRootKey::LocalMachine);
  EXPECT_TRUE(Profile.SaveStreamToRegistry());
  EXPECT_TRUE(Reg.GetValue(TRootKey::LocalMachine, Key, Name));
}

// A key that cannot be opened makes both directions fail, and the stream keeps its bytes.
TEST_F(KxProfileTest, KeyThatCannotBeOpenedFails) {
  Reg.FailOpen = true;
  Profile.Write("ab", 2);
  EXPECT_FALSE(Profile.LoadStreamFromRegistry());
  EXPECT_FALSE(Profile.SaveStreamToRegistry());
  EXPECT_EQ(StreamBytes(Profile), (std::vector<uint8_t>{'a', 'b'}));
}

// A value of any non-binary type, None included, throws ERegistryError. The stream keeps its 8
// bytes.
TEST_F(KxProfileTest, ValueOfAnotherTypeIsAnErrorAndLeavesTheStream) {
  for (auto type : {os::TRegValueType::String, os::TRegValueType::DWord, os::TRegValueType::None}) {
    SCOPED_TRACE(static_cast<int>(type));
    Reg.SetValue(HKCU, Key, Name, type, {1, 0, 0, 0});
    Profile.Write("abcdefgh", 8);
    EXPECT_THROW(Profile.LoadStreamFromRegistry(), os::ERegistryError);
    EXPECT_EQ(StreamBytes(Profile), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  }
}

// A failed registry write throws rather than returning false, and the after-event does not run.
TEST_F(KxProfileTest, FailedWriteIsAnErrorNotSuccess) {
  Reg.FailWrite = true;
  bool after = false;
  Profile.OnAfterSaveToRegistry = [&](vcl::TMemoryStream&) { after = true; };
  Profile.Write("ab", 2);
  EXPECT_THROW(Profile.SaveStreamToRegistry(), os::ERegistryError);
  EXPECT_FALSE(after);
}

// The directory name combines the run's random seed with the test name. Any leftover from an
// earlier run is removed before it is created. Dir ends in PathDelim, so file names can be
// appended directly.
class KxProfileFileTest : public KxProfileTest {
 protected:
  KxProfileFileTest() {
    Dir = (std::filesystem::temp_directory_path() /
           ("kxprofile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string() +
          os::PathDelim;
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directory(Dir);
  }
  ~KxProfileFileTest() override { std::filesystem::remove_all(Dir); }
  std::string Dir;
};

// Member pointers choose each operation's before and after event fields, so one loop body checks
// all six operations in turn.
TEST_F(KxProfileFileTest, BeforeEventThatStopsPreventsAccessAndAfterEvent) {
  struct Op {
    const char* What;
    kovra::TkxProfileEvent TkxProfile::*Before;
    kovra::TkxProfileEvent2 TkxProfile::*After;
    std::function<bool(TkxProfile&)> Run;
  };
  const std::string file = Dir + "f.bin";
  const Op ops[] = {
      {"load registry", &TkxProfile::OnBeforeLoadFromRegistry, &TkxProfile::OnAfterLoadFromRegistry,
       [](TkxProfile& p) { return p.LoadStreamFromRegistry(); }},
      {"save registry", &TkxProfile::OnBeforeSaveToRegistry, &TkxProfile::OnAfterSaveToRegistry,
       [](TkxProfile& p) { return p.SaveStreamToRegistry(); }},
      {"load file", &TkxProfile::OnBeforeLoadFromFile, &TkxProfile::OnAfterLoadFromFile,
       [](TkxProfile& p) { return p.LoadStreamFromFile(); }},
      {"load file path", &TkxProfile::OnBeforeLoadFromFile, &TkxProfile::OnAfterLoadFromFile,
       [file](TkxProfile& p) { return p.LoadStreamFromFile(file); }},
      {"save file", &TkxProfile::OnBeforeSaveToFile, &TkxProfile::OnAfterSaveToFile,
       [](TkxProfile& p) { return p.SaveStreamToFile(); }},
      {"save file path", &TkxProfile::OnBeforeSaveToFile, &TkxProfile::OnAfterSaveToFile,
       [file](TkxProfile& p) { return p.SaveStreamToFile(p.FilePath() + "other.bin"); }},
  };
  for (const auto& op : ops) {
    SCOPED_TRACE(op.What);
    // FileName names both the registry value and the file.
    fakes::FakeRegistry reg;
    // Both stores are seeded with known bytes, so the veto half can prove neither was touched.
    reg.SetBinary(HKCU, Key, "f.bin", {9, 9, 9});
    ASSERT_TRUE(os::WriteWholeFile(file, "\x07\x07", 2));
    TkxProfile p(nullptr, reg);
    p.SetRootKey(HKCU);
    p.SetKeyPath(Key);
    p.SetFileName("f.bin");
    p.SetFilePath(Dir);
    p.Write("ab", 2);

    int before = 0, after = 0;
    // Without a veto the operation goes through and the after-event fires.
    p.*op.Before = [&](std::unique_ptr<vcl::TMemoryStream>& s, bool& go) {
      ++before;
      EXPECT_TRUE(go);
      EXPECT_EQ(s.get(), &p.Stream());
    };
    p.*op.After = [&](vcl::TMemoryStream& s) {
      ++after;
      EXPECT_EQ(&s, &p.Stream());
    };
    EXPECT_TRUE(op.Run(p));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    // With a veto nothing is touched.
    p.Write("ab", 2);
    p.SetSize(2);
    std::filesystem::remove(Dir + "other.bin");
    ASSERT_TRUE(os::WriteWholeFile(file, "\x07\x07", 2));
    reg.SetBinary(HKCU, Key, "f.bin", {9, 9, 9});
    const int opens = reg.OpenCount;
    p.*op.Before = [&](std::unique_ptr<vcl::TMemoryStream>&, bool& go) { go = false; };
    EXPECT_FALSE(op.Run(p));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(reg.OpenCount, opens);
    EXPECT_EQ(reg.GetValue(HKCU, Key, "f.bin")->Data, (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(os::ReadWholeFile(file), (std::vector<uint8_t>{7, 7}));
    EXPECT_FALSE(os::FileExists(Dir + "other.bin"));
    EXPECT_EQ(StreamBytes(p), (std::vector<uint8_t>{'a', 'b'}));
  }
}

// Replacing the stream in a save handler makes the new bytes the ones saved.
TEST_F(KxProfileTest, HandlersMayReplaceTheStream) {
  Profile.Write("old", 3);
  Profile.OnBeforeSaveToRegistry = [](std::unique_ptr<vcl::TMemoryStream>& s, bool&) {
    s = std::make_unique<vcl::TMemoryStream>();
    s->Write("new!", 4);
  };
  ASSERT_TRUE(Profile.SaveStreamToRegistry());
  EXPECT_EQ(Reg.GetValue(HKCU, Key, Name)->Data, (std::vector<uint8_t>{'n', 'e', 'w', '!'}));

  // A handler that hands back no stream at all leaves an empty one, not a crash.
  Profile.OnBeforeSaveToRegistry = [](std::unique_ptr<vcl::TMemoryStream>& s, bool&) { s.reset(); };
  ASSERT_TRUE(Profile.SaveStreamToRegistry());
  EXPECT_TRUE(Reg.GetValue(HKCU, Key, Name)->Data.empty());

  Profile.OnRestoreToDefault = [](std::unique_ptr<vcl::TMemoryStream>& s) {
    s = std::make_unique<vcl::TMemoryStream>();
    s->Write("def", 3);
  };
  // RestoreToDefault lets its handler install the default stream.
  Profile.RestoreToDefault();
  EXPECT_EQ(StreamBytes(Profile), (std::vector<uint8_t>{'d', 'e', 'f'}));
}

// A path without a delimiter gets one appended. A missing directory or an empty string is ignored,
// and the previous FilePath is kept.
TEST_F(KxProfileFileTest, FilePathTakesOnlyExistingDirectoriesAndKeepsATrailingDelimiter) {
  const std::string noDelim = Dir.substr(0, Dir.size() - 1);
  Profile.SetFilePath(noDelim);
  EXPECT_EQ(Profile.FilePath(), Dir);
  Profile.SetFilePath(Dir + "missing");
  EXPECT_EQ(Profile.FilePath(), Dir);
  Profile.SetFilePath("");
  EXPECT_EQ(Profile.FilePath(), Dir);
}

// PreSaveStreamToFile creates at most one missing directory level. On success, it splits the path
// into FilePath and FileName for the later SaveStreamToFile.
TEST_F(KxProfileFileTest, FileRoundTrip) {
  const auto image = Pattern(sizeof(kovra::TALLPROFILESETTINGINFO), 11);
  Profile.Write(image.data(), static_cast<int>(image.size()));

  // One missing level is created; two are not.
  EXPECT_FALSE(Profile.PreSaveStreamToFile(Dir + "a" + os::PathDelim + "b" + os::PathDelim + "x.gpx"));
  ASSERT_TRUE(Profile.PreSaveStreamToFile(Dir + "sub" + os::PathDelim + "x.gpx"));
  EXPECT_EQ(Profile.FilePath(), Dir + "sub" + os::PathDelim);
  EXPECT_EQ(Profile.FileName(), "x.gpx");
  ASSERT_TRUE(Profile.SaveStreamToFile());
  EXPECT_EQ(os::ReadWholeFile(Dir + "sub" + os::PathDelim + "x.gpx"), image);

  // A new profile has no FilePath, so the load fails. A missing file also fails and keeps "zz" in
  // the stream.
  TkxProfile other(nullptr, Reg);
  other.Write("zz", 2);
  EXPECT_FALSE(other.LoadStreamFromFile());  // no FilePath
  other.SetFilePath(Dir + "sub");
  other.SetFileName("missing.gpx");
  EXPECT_FALSE(other.LoadStreamFromFile());
  EXPECT_EQ(StreamBytes(other), (std::vector<uint8_t>{'z', 'z'}));
  other.SetFileName("x.gpx");
  ASSERT_TRUE(other.LoadStreamFromFile());
  EXPECT_EQ(StreamBytes(other), image);

  // The path forms leave FilePath and FileName alone.
  TkxProfile third(nullptr, Reg);
  third.Write("q", 1);
  EXPECT_FALSE(third.SaveStreamToFile(Dir + "n1" + os::PathDelim + "n2" + os::PathDelim + "y.bin"));
  ASSERT_TRUE(third.SaveStreamToFile(Dir + "n1" + os::PathDelim + "y.bin"));
  EXPECT_FALSE(third.LoadStreamFromFile(Dir + "nothing.bin"));
  ASSERT_TRUE(third.LoadStreamFromFile(Dir + "sub" + os::PathDelim + "x.gpx"));
  EXPECT_EQ(StreamBytes(third), image);
  EXPECT_EQ(third.FilePath(), "");
  EXPECT_EQ(third.FileName(), "");

  // An empty file loads as an empty stream.
  ASSERT_TRUE(os::WriteWholeFile(Dir + "empty.bin", "", 0));
  ASSERT_TRUE(third.LoadStreamFromFile(Dir + "empty.bin"));
  EXPECT_EQ(third.Stream().Size(), 0);
}

}  // namespace
