/*
 * Exercises vcl::TIniFile: content parsed from memory through SetContent or from a file, lookups
 * of strings, integers and sections, decoding of UTF-8 with or without its mark and of UTF-16 in
 * either byte order, and write-back through UpdateFile. Each test gets its own temporary directory
 * named after it, created in SetUp and removed in TearDown, so tests never see each other's files.
 * Bytes and Utf16 build raw inputs, and the last test feeds random bytes to look for crashes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/vcl/IniFiles.h"

namespace {

using namespace std::string_literals;

// Copies the characters as raw bytes, with no mark and no conversion.
std::vector<uint8_t> Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }

// Starts with the byte-order mark (FF FE for little-endian, FE FF for big-endian), then writes
// each code unit as two bytes; for example 'A' (0x41) becomes 41 00 in little-endian.
std::vector<uint8_t> Utf16(const std::u16string& AText, bool ALittleEndian) {
  std::vector<uint8_t> data = ALittleEndian ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
  for (char16_t c : AText) {
    const uint8_t lo = c & 0xFF, hi = c >> 8;
    data.push_back(ALittleEndian ? lo : hi);
    data.push_back(ALittleEndian ? hi : lo);
  }
  return data;
}

class IniFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The name of the running test makes the directory unique per test.
    FDir = std::filesystem::temp_directory_path() /
           ("kovra-ini-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::string Path(const char* AName) const { return (FDir / AName).string(); }
  std::filesystem::path FDir;
};

// Mixes CRLF, lone LF and lone CR line ends with a comment, a key before any section, a line
// without '=', a line with an empty key, an unclosed header, two keys that differ only in case,
// and a repeated section spelled in another case.
const char* const Sample =
    "; shipped beside the programs\r\n"
    "stray=before any section\r\n"
    "[DEVICE]\r\n"
    "  InfFileName = drv.inf  \r\n"
    "garbage line without equals\r\n"
    "=no key\r\n"
    "WHQL=1\n"
    "Quoted=\"  spaced  \"\n"
    "[devicelist\n"
    "[devicelist]\r"
    "id1=HID\\VID_0000&PID_0001\r"
    "ID1=second of the same key\n"
    "[Device]\n"
    "Later=from a repeated section\n"
    "WHQL=2\n";

TEST_F(IniFilesTest, ReadsWithTheSystemsRules) {
  // The file is never created; SetContent supplies the text instead.
  vcl::TIniFile ini(Path("none.ini"));
  ini.SetContent(Bytes(Sample));
  EXPECT_EQ(ini.ReadString("device", "inffilename", "x"), "drv.inf");      // case-insensitive, trimmed
  EXPECT_EQ(ini.ReadString("DEVICE", "Quoted", "x"), "  spaced  ");         // quotes keep inner blanks
  // The repeated [Device] merges into [DEVICE], so WHQL=1 and WHQL=2 share one section and the
  // first one is kept.
  EXPECT_EQ(ini.ReadInteger("DEVICE", "WHQL", 0), 1);                      // first of equal names wins
  EXPECT_EQ(ini.ReadString("DEVICE", "Later", "x"), "from a repeated section");
  EXPECT_EQ(ini.ReadString("DeviceList", "id1", "x"), "HID\\VID_0000&PID_0001");  // lone CR ends lines
  EXPECT_EQ(ini.ReadString("DEVICE", "stray", "dflt"), "dflt");             // before any section
  EXPECT_EQ(ini.ReadString("DEVICE", "garbage line without equals", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("missing", "id1", "dflt"), "dflt");
  EXPECT_FALSE(ini.SectionExists("nope"));
  EXPECT_TRUE(ini.ValueExists("DEVICELIST", "ID1"));

  // The list starts with "old" to show that ReadSection replaces the list rather than appending to
  // it.
  std::vector<std::string> keys{"old"};
  ini.ReadSection("device", keys);
  // Names come in first-seen order with their first spelling; the repeated WHQL appears only once
  // and the malformed lines not at all.
  EXPECT_EQ(keys, (std::vector<std::string>{"InfFileName", "WHQL", "Quoted", "Later"}));
  std::vector<std::string> values;
  ini.ReadSectionValues("devicelist", values);
  EXPECT_EQ(values, (std::vector<std::string>{"id1=HID\\VID_0000&PID_0001"}));
  ini.ReadSection("missing", keys);
  EXPECT_TRUE(keys.empty());
  std::vector<std::string> sections;
  ini.ReadSections(sections);
  // "[devicelist" has no closing bracket, so it is not a section; the repeated section keeps its
  // first spelling.
  EXPECT_EQ(sections, (std::vector<std::string>{"DEVICE", "devicelist"}));
}

TEST_F(IniFilesTest, IntegersFallBackOnAnythingThatIsNotANumber) {
  // Decimal with blanks, $-hex and 0x-hex are accepted, and $FFFFFFFF wraps to -1 in 32 bits;
  // anything out of range or with stray characters gives the default, so "$1FFFFFFFF" (33 bits)
  // gives 99.
  const std::pair<const char*, int32_t> cases[] = {
      {"42", 42},          {" -7 ", -7},       {"$1F", 31},       {"0x10", 16},     {"$FFFFFFFF", -1},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"2147483648", 99}, {"99999999999999999999", 99}, {"12abc", 99}, {"", 99}, {"-", 99}, {"0x", 99},
      {"$", 99},           {"1.5", 99},        {"$1FFFFFFFF", 99}};
  for (const auto& [text, expected] : cases) {
    vcl::TIniFile ini(Path("none.ini"));
    ini.SetContent(Bytes(std::string("[s]\nk=") + text + "\n"));
    EXPECT_EQ(ini.ReadInteger("s", "k", 99), expected) << text;
  }
}

TEST_F(IniFilesTest, ReadsEveryEncodingAndSurvivesBrokenInput) {
  const std::u16string text = u"[S]\r\nName=\u4E2D\u6587\r\n";
  const std::string utf8 = "[S]\r\nName=\xE4\xB8\xAD\xE6\x96\x87\r\n";
  // The same content in four encodings: plain UTF-8, UTF-8 after EF BB BF, and UTF-16 in both byte
  // orders; every one must read back as the same UTF-8 value.
  const std::vector<uint8_t> inputs[] = {Bytes(utf8), Bytes("\xEF\xBB\xBF" + utf8), Utf16(text, true),
                                         Utf16(text, false)};
  for (const auto& input : inputs) {
    vcl::TIniFile ini(Path("none.ini"));
    ini.SetContent(input);
    EXPECT_EQ(ini.ReadString("s", "name", ""), "\xE4\xB8\xAD\xE6\x96\x87");
  }

  // Truncated UTF-16, invalid UTF-8, zero bytes, a header without its bracket: read as far as valid.
  std::vector<uint8_t> odd = Utf16(u"[S]\nA=1\n", true);
  // One extra byte leaves the UTF-16 text with half a code unit at the end.
  odd.push_back(0x41);
  const std::vector<uint8_t> broken[] = {
      odd,
      Bytes("[S]\nA=1\xFF\xFE\x80\n["s),
      Bytes("[S]\nA=1\0junk\n\0\0\0"s),
      {0xFF},
      {0xFE, 0xFF, 0xD8},
      {}};
  for (const auto& input : broken) {
    vcl::TIniFile ini(Path("none.ini"));
    ini.SetContent(input);
    const std::string a = ini.ReadString("S", "A", "");
    // Either A is missing or its value starts with "1" (rfind at position 0 tests the prefix).
    EXPECT_TRUE(a.empty() || a.rfind("1", 0) == 0) << a;
    EXPECT_EQ(ini.ReadString("S", "missing", "d"), "d");
  }
}

TEST_F(IniFilesTest, MissingFileGivesDefaultsAndWritesCreateIt) {
  const std::string path = Path("new.ini");
  vcl::TIniFile ini(path);
  // A missing file reads as empty, so every lookup gives its default.
  EXPECT_EQ(ini.ReadString("DEVICE", "FileName", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("DEVICE", "WHQL", 3), 3);
  ini.WriteString("DEVICE", "FileName", "a.sys");
  ini.WriteInteger("DEVICE", "WHQL", 1);
  // The key is matched regardless of case; CR and LF in the value each become a blank, so the text
  // cannot start a new key line.
  ini.WriteString("device", "filename", "b.sys\r\nInjected=1");  // existing key, any case
  // UpdateFile creates the file that did not exist.
  ASSERT_TRUE(ini.UpdateFile());

  vcl::TIniFile again(path);
  EXPECT_EQ(again.ReadString("DEVICE", "FileName", ""), "b.sys  Injected=1");
  EXPECT_FALSE(again.ValueExists("DEVICE", "Injected"));
  EXPECT_EQ(again.ReadInteger("DEVICE", "WHQL", 0), 1);
}

TEST_F(IniFilesTest, UpdateKeepsCommentsOrderAndEncoding) {
  const std::string path = Path("keep.ini");
  const auto original = Utf16(u"; note\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", true);
  ASSERT_TRUE(os::WriteWholeFile(path, original.data(), original.size()));
  vcl::TIniFile ini(path);
  ini.WriteString("A", "z", "3");
  ini.WriteString("C", "w", "4");
  ASSERT_TRUE(ini.UpdateFile());
  const auto written = os::ReadWholeFile(path);
  ASSERT_TRUE(written);
  // The new key follows the last key of its section, before the blank line, and the new section
  // goes at the end; the comment, the line ends and the UTF-16 encoding all stay.
  EXPECT_EQ(*written, Utf16(u"; note\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n", true));
}

TEST_F(IniFilesTest, WrittenBackTextThatBeginsWithTheMarksCharacterReadsTheSame) {
  // Read, the blank keeps the character from being the mark; written back, the key line loses
  // the blank, and without care its first bytes read as the mark and "[y]" as a section.
  const std::string path = Path("mark.ini");
  const std::string text = " \xEF\xBB\xBF[y]=1\r\n[s]\r\nx=2\r\n";
  ASSERT_TRUE(os::WriteWholeFile(path, text.data(), text.size()));
  vcl::TIniFile ini(path);
  ASSERT_TRUE(ini.UpdateFile());
  vcl::TIniFile again(path);
  std::vector<std::string> sections;
  again.ReadSections(sections);
  // After the rewrite only [s] is a section, so the key line did not turn into a mark followed by
  // "[y]".
  EXPECT_EQ(sections, std::vector<std::string>{"s"});
  EXPECT_EQ(again.ReadString("s", "x", ""), "2");
}

TEST_F(IniFilesTest, RandomBytesNeverBreakTheReader) {
  // A fixed seed makes any failing round repeat on every run.
  std::mt19937 random(20261215);
  const uint8_t alphabet[] = {'[', ']', '=', ';', '\r', '\n', '"', ' ', 'a', 'S', 0, 0xFF, 0xFE, 0xEF, 0xBB, 0xBF, 0xD8, 0x80};
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> data(random() % 64);
    // Odd rounds draw from the alphabet of syntax and encoding bytes, even rounds use any byte;
    // each input has 0 to 63 bytes.
    for (auto& b : data) b = round % 2 ? alphabet[random() % sizeof alphabet] : static_cast<uint8_t>(random());
    vcl::TIniFile ini(Path("none.ini"));
    ini.SetContent(data);
    std::vector<std::string> names, values;
    ini.ReadSections(names);
    for (const auto& name : names) {
      ini.ReadSectionValues(name, values);
      // Every line returned as a section value contains '='.
      for (const auto& pair : values) EXPECT_NE(pair.find('='), std::string::npos);
    }
    ini.ReadInteger("S", "a", 0);
  }
}

}  // namespace
