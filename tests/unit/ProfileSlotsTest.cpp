// The five profiles and the programs they follow: value names, program names, the slots'
// program lists, which slot a program in front gets, and the selector's captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Text.h"
#include "shared/DMUnit.h"
#include "shared/kxProfileSlots.h"

namespace {

using namespace kovra;

constexpr size_t AreaChars = std::size(TGAMESETINFO{}.GameSetText);

// Puts AText into the area as it is, without SetSlotPrograms: what another program or an older
// version may have stored, terminator and all.
void StoreRaw(TGAMESETINFO& ASlot, const std::u16string& AText) {
  std::memset(ASlot.GameSetText, 0, sizeof ASlot.GameSetText);
  std::copy_n(AText.begin(), std::min(AText.size(), AreaChars), ASlot.GameSetText);
}

std::unique_ptr<TALLPROFILESETTINGINFO> Settings() { return std::make_unique<TALLPROFILESETTINGINFO>(); }

TEST(ProfileSlots, ValueNamesFollowTheFirstProfilesValue) {
  EXPECT_EQ(ProfileSlotValueName(0), ProfileValueName);
  EXPECT_EQ(ProfileSlotValueName(1), "KovraMultiTouchMouseProfile2.PFX");
  EXPECT_EQ(ProfileSlotValueName(4), "KovraMultiTouchMouseProfile5.PFX");
  EXPECT_EQ(ProfileSlotValueName(-1), "");
  EXPECT_EQ(ProfileSlotValueName(ProfileSlotCount), "");
}

TEST(ProfileSlots, ProgramFileNameIsTheLastPartWithoutBlanks) {
  const struct {
    const char* Path;
    const char* Name;
  } cases[] = {
      {"C:\\Games\\Shooter.exe", "Shooter.exe"},
      {"/usr/games/shooter", "shooter"},
      {"C:\\a/b\\c.exe", "c.exe"},
      {"  Shooter.exe \t", "Shooter.exe"},
      {"D:\\My Games\\ Racer 2.exe ", "Racer 2.exe"},
      {"C:\\Games\\", ""},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramFileName(c.Path), c.Name) << c.Path;
}

TEST(ProfileSlots, SameProgramComparesFileNamesWithoutCase) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"shooter.exe", "SHOOTER.EXE", true},
      {"C:\\Games\\Shooter.exe", "shooter.exe", true},
      {"D:/x/Shooter.Exe", "c:\\y\\SHOOTER.exe", true},
      {" shooter.exe", "shooter.exe ", true},
      {"shooter.exe", "shooter2.exe", false},
      {"shooter.exe", "shooter.ex", false},
      {"C:\\Games\\shooter.exe", "C:\\Games\\", false},
      {"", "", false},
      {"C:\\a\\", "C:\\b\\", false},
      // Letters beyond ASCII fold too.
      {"\xC3\x84PFEL.EXE", "\xC3\xA4pfel.exe", true},  // ÄPFEL / äpfel
      {"\xD0\x98\xD0\x93\xD0\xA0\xD0\x90.exe", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0.EXE", true},  // ИГРА / игра
      {"\xD0\x81.exe", "\xD1\x91.exe", true},                                                  // Ё / ё
      {"\xCE\xA3\xCE\x9A.exe", "\xCF\x83\xCE\xBA.exe", true},                                  // ΣΚ / σκ
      {"\xC5\x81\xC3\x93\x44\xC5\xB9.exe", "\xC5\x82\xC3\xB3\x64\xC5\xBA.exe", true},  // ŁÓDŹ / łódź
      {"\xC5\xB8.exe", "\xC3\xBF.exe", true},                                          // Ÿ / ÿ
      {"\xEF\xBC\xA7\xEF\xBC\xA1.exe", "\xEF\xBD\x87\xEF\xBD\x81.exe", true},          // ＧＡ / ｇａ
      {"\xC3\x84.exe", "a.exe", false},                                                // Ä is no A
      {"\xC3\x97.exe", "\xC3\xB7.exe", false},                                 // × and ÷ are no pair
      {"\xE6\xB8\xB8\xE6\x88\x8F.exe", "\xE6\xB8\xB8\xE6\x88\x8F.EXE", true},  // 游戏
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameProgram(c.A, c.B), c.Same) << c.A << " / " << c.B;
    EXPECT_EQ(SameProgram(c.B, c.A), c.Same) << c.B << " / " << c.A;
  }
}

TEST(ProfileSlots, SlotProgramsReadsTheStoredList) {
  const struct {
    std::u16string Stored;
    std::vector<std::string> Programs;
  } cases[] = {
      {u"", {}},
      {u"shooter.exe", {"shooter.exe"}},
      {u"shooter.exe;racer.exe", {"shooter.exe", "racer.exe"}},
      {u" shooter.exe ; ;;C:\\Games\\Racer.exe;", {"shooter.exe", "Racer.exe"}},
      {u"C:\\Games\\", {}},
      // The first naming of a program stays; later ones, whatever their case or folder, go.
      {u"Shooter.exe;SHOOTER.EXE;D:\\x\\shooter.exe;racer.exe", {"Shooter.exe", "racer.exe"}},
      // Nothing after the terminator counts.
      {std::u16string(u"shooter.exe") + u'\0' + u"racer.exe", {"shooter.exe"}},
      {u"\u0438\u0433\u0440\u0430.exe", {"\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0.exe"}},
  };
  auto settings = Settings();
  TGAMESETINFO& slot = settings->Allgameset[2];
  for (const auto& c : cases) {
    StoreRaw(slot, c.Stored);
    EXPECT_EQ(SlotPrograms(slot), c.Programs) << os::Utf16ToUtf8(c.Stored);
  }
}

TEST(ProfileSlots, AnAreaWithoutTerminatorIsReadToItsEnd) {
  auto settings = Settings();
  TGAMESETINFO& slot = settings->Allgameset[1];
  // Short names fill the whole area, the last one cut by its end: "n1000;n1001;...;n1<k>". The
  // cut one is shorter than the others and so no duplicate of one.
  std::u16string text;
  std::vector<std::string> names;
  for (int n = 1000; text.size() < AreaChars; ++n) {
    names.push_back("n" + std::to_string(n));
    text += os::Utf8ToUtf16(names.back() + ";");
  }
  text.resize(AreaChars);
  if (text.back() == u';') {
    text.back() = u'z';
    names.back() += "z";
  }
  names.back() = os::Utf16ToUtf8(text.substr(text.rfind(u';') + 1));
  StoreRaw(slot, text);
  slot.nGameSetFlag = 0x7F;  // the byte after the area is no character
  EXPECT_EQ(SlotPrograms(slot), names);
}

TEST(ProfileSlots, SetSlotProgramsWritesFileNamesAndReadsBack) {
  auto settings = Settings();
  TGAMESETINFO& slot = settings->Allgameset[3];
  std::fill(std::begin(slot.GameSetText), std::end(slot.GameSetText), u'#');  // old contents
  slot.nGameSetState = 7;
  slot.nGameSetFlag = 9;
  ASSERT_TRUE(SetSlotPrograms(slot, {"C:\\Games\\Shooter.exe", " \xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0.exe",
                                     "Racer.EXE", "D:\\shooter.EXE"}));
  const std::u16string expected = u"Shooter.exe;\u0438\u0433\u0440\u0430.exe;Racer.EXE";
  EXPECT_EQ(std::u16string(os::FixedText(slot.GameSetText, AreaChars)), expected);
  EXPECT_TRUE(std::all_of(slot.GameSetText + expected.size(), std::end(slot.GameSetText), [](char16_t c) {
    return c == 0;
  })) << "the rest of the area keeps old text";
  EXPECT_EQ(slot.nGameSetState, 7);
  EXPECT_EQ(slot.nGameSetFlag, 9);
  EXPECT_EQ(SlotPrograms(slot),
            (std::vector<std::string>{"Shooter.exe", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0.exe", "Racer.EXE"}));

  ASSERT_TRUE(SetSlotPrograms(slot, {}));
  EXPECT_TRUE(std::all_of(std::begin(slot.GameSetText), std::end(slot.GameSetText),
                          [](char16_t c) { return c == 0; }));
}

TEST(ProfileSlots, SetSlotProgramsRefusesWhatCannotBeStoredAndKeepsTheSlot) {
  // The area holds AreaChars - 1 units of text and its terminator. A character beyond the
  // basic plane takes two units (and four bytes): the limit counts units.
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::string fits = std::string(AreaChars - 3, 'x') + emoji;
  const std::string tooLong = std::string(AreaChars - 2, 'x') + emoji;
  const struct {
    const char* Why;
    std::vector<std::string> Programs;
    bool Stored;
  } cases[] = {
      {"a name with the separator", {"shooter.exe", "a;b.exe"}, false},
      {"an empty name", {"shooter.exe", ""}, false},
      {"blanks only", {"   "}, false},
      {"a folder", {"C:\\Games\\"}, false},
      {"a zero inside a name", {std::string("a\0b.exe", 7)}, false},
      {"one unit too many", {std::string(AreaChars, 'x')}, false},
      {"the text without its terminator fits, with it not", {tooLong}, false},
      {"exactly full", {fits}, true},
      {"exactly full in two names", {std::string(1000, 'a'), std::string(AreaChars - 1 - 1001, 'b')}, true},
      {"two names one unit too long", {std::string(1000, 'a'), std::string(AreaChars - 1001, 'b')}, false},
  };
  for (const auto& c : cases) {
    auto settings = Settings();
    TGAMESETINFO& slot = settings->Allgameset[1];
    StoreRaw(slot, u"old.exe");
    slot.nGameSetState = 1;
    const TGAMESETINFO before = slot;
    EXPECT_EQ(SetSlotPrograms(slot, c.Programs), c.Stored) << c.Why;
    if (!c.Stored) {
      EXPECT_EQ(std::memcmp(&before, &slot, sizeof slot), 0) << c.Why << ": the slot changed";
    } else {
      EXPECT_EQ(SlotPrograms(slot).size(), c.Programs.size()) << c.Why;
      EXPECT_EQ(slot.GameSetText[AreaChars - 1], 0) << c.Why;
    }
  }
}

// Slot 1 (index 0) is for every program the others do not name; it is never looked up.
class ProgramSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Set(0, 1, {"desktop.exe"});
    Set(1, 1, {"Shooter.exe", "Racer.exe"});
    Set(2, 0, {"Chess.exe", "Editor.exe"});
    Set(3, 1, {"racer.exe", "editor.exe", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0.exe"});
    Set(4, 2, {"Paint.exe"});  // a state other than 1 is off as well
  }
  void Set(int ASlot, uint16_t AState, const std::vector<std::string>& APrograms) {
    FSettings->Allgameset[ASlot].nGameSetState = AState;
    ASSERT_TRUE(SetSlotPrograms(FSettings->Allgameset[ASlot], APrograms));
  }
  std::unique_ptr<TALLPROFILESETTINGINFO> FSettings = Settings();
};

TEST_F(ProgramSlotTest, TheFirstEnabledSlotNamingTheProgramIsChosen) {
  const struct {
    const char* Path;
    int Slot;
  } cases[] = {
      {"C:\\Games\\SHOOTER.EXE", 1},
      {"shooter.exe", 1},
      {"racer.exe", 1},                                 // named by slots 2 and 4: the first
      {"D:\\Tools\\Editor.exe", 3},                     // slot 3 names it first, but is off
      {"C:\\\xD0\x98\xD0\x93\xD0\xA0\xD0\x90.EXE", 3},  // ИГРА.EXE
      {"chess.exe", 0},                                 // only an enabled slot counts
      {"paint.exe", 0},
      {"desktop.exe", 0},
      {"unknown.exe", 0},
      {"Shooter", 0},
      {"", 0},
      {"C:\\Games\\", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SlotForProgram(*FSettings, c.Path), c.Slot) << c.Path;

  // Switched on, the slot that names it first wins.
  FSettings->Allgameset[2].nGameSetState = 1;
  EXPECT_EQ(SlotForProgram(*FSettings, "editor.exe"), 2);
  FSettings->Allgameset[1].nGameSetState = 0;
  EXPECT_EQ(SlotForProgram(*FSettings, "racer.exe"), 3);
}

TEST_F(ProgramSlotTest, EmptyAndFullListsMatchWhatTheyHold) {
  ASSERT_TRUE(SetSlotPrograms(FSettings->Allgameset[3], {}));
  EXPECT_EQ(SlotForProgram(*FSettings, "editor.exe"), 0);

  // A full area with no terminator: its last name, cut by the end of the area, still counts.
  std::u16string text;
  for (int n = 0; text.size() < AreaChars; ++n) text += os::Utf8ToUtf16("tool" + std::to_string(n) + ".exe;");
  text.resize(AreaChars - 9);
  text += u";last.exe";
  StoreRaw(FSettings->Allgameset[4], text);
  FSettings->Allgameset[4].nGameSetState = 1;
  EXPECT_EQ(SlotForProgram(*FSettings, "C:\\x\\LAST.exe"), 4);
  EXPECT_EQ(SlotForProgram(*FSettings, "tool7.exe"), 4);
  EXPECT_EQ(SlotForProgram(*FSettings, "tool.exe"), 0);
}

TEST(ProfileSlots, CaptionIsTheFirstProgramOrTheNumberedText) {
  auto settings = Settings();
  StoreRaw(settings->Allgameset[1], u" C:\\Games\\Shooter.EXE ;racer.exe");
  StoreRaw(settings->Allgameset[2], u"game.exe.exe");
  StoreRaw(settings->Allgameset[3], u"tool");
  StoreRaw(settings->Allgameset[4], u".exe;other.exe");
  const auto english = [](const std::string& AText) { return AText; };
  EXPECT_EQ(SlotCaption(*settings, 0, english), "Profile 1");
  EXPECT_EQ(SlotCaption(*settings, 1, english), "Shooter");
  EXPECT_EQ(SlotCaption(*settings, 2, english), "game.exe");
  EXPECT_EQ(SlotCaption(*settings, 3, english), "tool");
  EXPECT_EQ(SlotCaption(*settings, 4, english), "Profile 5");  // nothing left of the name
  EXPECT_EQ(SlotCaption(*settings, 5, english), "");
  EXPECT_EQ(SlotCaption(*settings, -1, english), "");

  StoreRaw(settings->Allgameset[4], u"");
  const struct {
    const char* Translation;
    const char* Caption;
  } translations[] = {
      {"\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6 %d",
       "\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6 5"},
      {"%d. Profil", "5. Profil"},
      {"%s %d %n %d", "%s 5 %n %d"},  // only the number is put in; nothing else is a format
      {"Profile", "Profile 5"},       // no place for the number: the English text
      {"", "Profile 5"},
  };
  for (const auto& t : translations) {
    const auto translate = [&](const std::string& AText) {
      EXPECT_EQ(AText, ProfileSlotCaptionText);
      return std::string(t.Translation);
    };
    EXPECT_EQ(SlotCaption(*settings, 4, translate), t.Caption) << t.Translation;
  }
  EXPECT_EQ(SlotCaption(*settings, 4, nullptr), "Profile 5");
}

}  // namespace
