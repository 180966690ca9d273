#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "configurator/SingleKeyfrm.h"
#include "configurator/combofrm.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeHookLibrary.h"
#include "fakes/FakeSceneHost.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/vg/vgTextBox.h"
#include "shared/kxKeyCode.h"

namespace {

using namespace kovra;

constexpr uint32_t Up = kbdflags::Up;
constexpr uint32_t Ext = kbdflags::Extended;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t VK_LSHIFT = 0xA0, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4;

struct TKey {
  uint32_t VK;
  uint32_t Flags = 0;
};

// The user at the dialog: each turn of the modal loop that finds the queue empty runs the next
// step, then wakes the loop again. A dialog still open when the steps run out starves the
// loop, which ends the test's application rather than hanging it.
class KeyCaptureDialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    fakes::UseWidgetSet(&FWidgets);
    vcl::Application.Initialize();
    FMain = vcl::Application.CreateForm<vcl::TForm>();
    FMain->SetBounds(300, 200, 695, 534);
    FMain->Show();
    FEnv.Loader = &FLibrary;
    FEnv.Dialogs = &FDialogs;
    FEnv.Folder = "/opt/kovra/";
    FEnv.CreateSceneHost = [this](vg::TvgScene& AScene, vcl::TForm&) -> std::unique_ptr<vg::TvgSceneHost> {
      auto host = std::make_unique<fakes::TFakeSceneHost>(&AScene);
      FHost = host.get();
      return host;
    };
    FWidgets.OnIdle = [this] {
      if (FSteps.empty()) return;
      auto step = std::move(FSteps.front());
      FSteps.pop_front();
      TKeyCaptureForm* dialog = FrmSingleKey ? static_cast<TKeyCaptureForm*>(FrmSingleKey) : FrmCombo;
      ASSERT_NE(dialog, nullptr);
      dialog->vgScene1->Layout();
      step(*dialog);
      if (dialog == FrmSingleKey || dialog == FrmCombo) dialog->PostMessage(vcl::wm::Null);
    };
  }
  void TearDown() override {
    FWidgets.OnIdle = nullptr;
    vcl::Application.DestroyForms();
    fakes::UseWidgetSet(nullptr);
  }

  void Then(std::function<void(TKeyCaptureForm&)> AStep) { FSteps.push_back(std::move(AStep)); }
  void Keys(std::vector<TKey> AKeys) {
    Then([this, AKeys](TKeyCaptureForm&) {
      for (const TKey& k : AKeys) {
        TKBDLLHOOKSTRUCT e;
        e.vkCode = k.VK;
        e.flags = k.Flags;
        e.time = FTime += 200;
        FBlocked.push_back(FLibrary.SendKey(e));
      }
    });
  }
  using TPart = vg::TvgVisualObject* (*)(TKeyCaptureForm&);
  void Click(TPart APart) {
    Then([APart](TKeyCaptureForm& ADialog) { fakes::ClickAt(*ADialog.vgScene1, APart(ADialog)); });
  }
  std::string BoxText() {
    if (FrmSingleKey) return FrmSingleKey->TextSingle->Text();
    return FrmCombo ? FrmCombo->TextCombo->Text() : std::string("(closed)");
  }

  fakes::THeadlessWidgetSet FWidgets;
  fakes::TFakeHookLibrary FLibrary;
  fakes::TFakeDialogs FDialogs;
  TKeyCaptureEnv FEnv;
  vcl::TForm* FMain = nullptr;
  fakes::TFakeSceneHost* FHost = nullptr;
  std::deque<std::function<void(TKeyCaptureForm&)>> FSteps;
  std::vector<bool> FBlocked;
  uint32_t FTime = 1000;
};

vg::TvgVisualObject* OK(TKeyCaptureForm& D) { return D.Button1; }
vg::TvgVisualObject* Cancel(TKeyCaptureForm& D) { return D.Button2; }
vg::TvgVisualObject* CloseButton(TKeyCaptureForm& D) { return D.BtnClose; }

// ---- The single key -------------------------------------------------------------------------

TEST_F(KeyCaptureDialogTest, SingleKeyDialogCapturesTheKeyTheUserMeans) {
  const struct {
    const char* Name;
    std::vector<TKey> Keys;
    uint16_t Key, Extended;
  } cases[] = {
      {"a key pressed and released", {{'A'}, {'A', Up}}, 'A', 0},
      {"the last of two keys", {{'A'}, {'A', Up}, {'B'}, {'B', Up}}, 'B', 0},
      {"Shift held over A: A, whatever is let go last", {{VK_LSHIFT}, {'A'}, {'A', Up}, {VK_LSHIFT, Up}}, 'A', 0},
      {"Shift let go before A", {{VK_LSHIFT}, {'A'}, {VK_LSHIFT, Up}, {'A', Up}}, 'A', 0},
      {"Shift alone", {{VK_LSHIFT}, {VK_LSHIFT}, {VK_LSHIFT, Up}}, VK_LSHIFT, 0},
      {"right Ctrl alone keeps its extended flag", {{VK_RCONTROL, Ext}, {VK_RCONTROL, Ext | Up}}, VK_RCONTROL, 1},
      {"Ctrl with Shift, no key: the last let go", {{VK_LCONTROL}, {VK_LSHIFT}, {VK_LSHIFT, Up}, {VK_LCONTROL, Up}},
       VK_LCONTROL, 0},
      {"a modifier alone after a key", {{'A'}, {'A', Up}, {VK_LMENU}, {VK_LMENU, Up}}, VK_LMENU, 0},
      {"Space", {{' '}, {' ', Up}}, ' ', 0},
      {"Return", {{0x0D}, {0x0D, Up}}, 0x0D, 0},
      {"keypad Enter", {{0x0D, Ext}, {0x0D, Ext | Up}}, 0x0D, 1},
      {"releases of keys held before the dialog", {{0x0D, Up}, {VK_LSHIFT, Up}}, 0x70, 0},
      {"no virtual key", {{0}, {300}, {300, Up}}, 0x70, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Keys(c.Keys);
    Then([&](TKeyCaptureForm&) {
      EXPECT_EQ(BoxText(), GetKeyDescription(c.Key, c.Extended));
      // The dialog's own keys reach the dialog: nothing is taken from the system.
      for (bool blocked : FBlocked) EXPECT_FALSE(blocked);
    });
    Click(OK);
    TSINGLEKEYINFO key{0x70, 0};
    EXPECT_EQ(RunSingleKeyDialog(FMain, key, FEnv), 1);
    EXPECT_EQ(key.nKeyValue1, c.Key);
    EXPECT_EQ(key.nKey1Extended, c.Extended);
    EXPECT_FALSE(FWidgets.Starved);
    EXPECT_TRUE(FSteps.empty());
    FBlocked.clear();
  }
}

// Keys typed in the dialog are the user's answer, never a command to it: a button pressed and
// let go beside it (which would give it the focus) does not click on Space or Return, and no key
// message reaches the window's own handling.
TEST_F(KeyCaptureDialogTest, SpaceAndReturnAreCapturedNotTakenByAButton) {
  for (bool combo : {false, true}) {
    SCOPED_TRACE(combo ? "combination" : "single key");
    Then([](TKeyCaptureForm& D) {
      const vg::TvgPoint c = D.Button1->AbsoluteRect().Center();
      D.vgScene1->MouseMove(0, c.X, c.Y);
      D.vgScene1->MouseDown(vg::mbLeft, vg::ssLeft, c.X, c.Y);
      D.vgScene1->MouseMove(vg::ssLeft, 2, 2);
      D.vgScene1->MouseUp(vg::mbLeft, 0, 2, 2);
      for (uint16_t vk : {uint16_t{0x0D}, uint16_t{0x20}}) {
        uint16_t key = vk;
        char32_t ch = vk;
        D.vgScene1->KeyDown(key, ch, 0);
        D.Perform(WM_KEYDOWN, vk);
      }
      D.Perform(WM_SYSKEYDOWN, 0x73);  // Alt+F4 is a key to capture too
      EXPECT_EQ(D.ModalResult, vcl::mrNone);
    });
    Keys({{0x20}, {0x20, Up}});
    Then([&](TKeyCaptureForm& D) {
      EXPECT_EQ(D.ModalResult, vcl::mrNone);
      EXPECT_EQ(BoxText(), GetKeyDescription(0x20, 0));
    });
    Click(OK);
    if (combo) {
      TCOMBOKEYINFO key{};
      EXPECT_EQ(RunComboKeyDialog(FMain, key, FEnv), 1);
      EXPECT_EQ(key.nKeyValue1, 0x20);
    } else {
      TSINGLEKEYINFO key{};
      EXPECT_EQ(RunSingleKeyDialog(FMain, key, FEnv), 1);
      EXPECT_EQ(key.nKeyValue1, 0x20);
    }
    EXPECT_TRUE(FSteps.empty());
  }
}

// ---- The combination ------------------------------------------------------------------------

TEST_F(KeyCaptureDialogTest, ComboDialogShowsTheStoredCombinationAndCapturesANewOne) {
  const struct {
    const char* Name;
    TCOMBOKEYINFO Start;
    std::string StartText;
    std::vector<TKey> Keys;
    TCOMBOKEYINFO Result;
    std::string Text;
  } cases[] = {
      {"Ctrl+C", {}, "", {{VK_LCONTROL}, {'C'}, {'C', Up}, {VK_LCONTROL, Up}}, {'C', 0, 0, 0, 2}, "Ctrl+C"},
      {"the stored one spelled as the profile spells it",
       {'A', 0, 'B', 0, 15},
       "Alt+Ctrl+Shift+WIN+A+B",
       {{VK_LSHIFT}, {VK_RCONTROL, Ext}, {0x2E, Ext}},
       {0x2E, 1, 0, 0, 6},
       "Ctrl+Shift+" + GetKeyDescription(0x2E, 1)},
      {"nothing pressed keeps the start", {'Z', 0, 0, 0, 1}, "Alt+Z", {{VK_LMENU}, {VK_LMENU, Up}}, {'Z', 0, 0, 0, 1},
       "Alt+Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Then([&](TKeyCaptureForm&) { EXPECT_EQ(BoxText(), c.StartText); });
    Keys(c.Keys);
    Then([&](TKeyCaptureForm&) {
      EXPECT_EQ(BoxText(), c.Text);
      // Key presses are taken from the system while the dialog records; modifiers and releases
      // pass.
      for (size_t i = 0; i < c.Keys.size(); ++i) {
        const bool modifier = TSingleKeyCapture::IsModifier(static_cast<int32_t>(c.Keys[i].VK));
        EXPECT_EQ(FBlocked[i], !modifier && !(c.Keys[i].Flags & Up)) << i;
      }
    });
    Click(OK);
    TCOMBOKEYINFO combo = c.Start;
    EXPECT_EQ(RunComboKeyDialog(FMain, combo, FEnv), 1);
    EXPECT_EQ(std::vector<int>({combo.nKeyValue1, combo.nKey1Extended, combo.nKeyValue2, combo.nKey2Extended,
                                combo.nModifier}),
              std::vector<int>({c.Result.nKeyValue1, c.Result.nKey1Extended, c.Result.nKeyValue2,
                                c.Result.nKey2Extended, c.Result.nModifier}));
    EXPECT_TRUE(FSteps.empty());
    FBlocked.clear();
  }
}

// While another window is active a dialog neither records nor swallows: the user typing there
// keeps every key. Back in the dialog, recording starts afresh.
TEST_F(KeyCaptureDialogTest, RecordingPausesWhileTheDialogIsNotActive) {
  for (bool combo : {false, true}) {
    SCOPED_TRACE(combo ? "combination" : "single key");
    Keys({{'A'}, {'A', Up}});
    Then([](TKeyCaptureForm& D) { D.Perform(WM_ACTIVATE, 0); });
    Keys({{VK_LCONTROL}, {'X'}, {'X', Up}});
    Then([&](TKeyCaptureForm& D) {
      EXPECT_FALSE(D.Active());
      EXPECT_EQ(BoxText(), combo ? "A" : GetKeyDescription('A', 0));
      for (size_t i = 2; i < FBlocked.size(); ++i) EXPECT_FALSE(FBlocked[i]) << i;
      D.Perform(WM_ACTIVATE, 2);  // activated by a click
    });
    Keys({{'C'}, {'C', Up}});
    Then([&](TKeyCaptureForm&) {
      EXPECT_EQ(BoxText(), combo ? "C" : GetKeyDescription('C', 0));
      if (combo) {
        EXPECT_TRUE(FBlocked[5]);
      }
    });
    Click(OK);
    if (combo) {
      TCOMBOKEYINFO key{};
      EXPECT_EQ(RunComboKeyDialog(FMain, key, FEnv), 1);
      EXPECT_EQ(key.nKeyValue1, 'C');
      EXPECT_EQ(key.nModifier, 0);
    } else {
      TSINGLEKEYINFO key{};
      EXPECT_EQ(RunSingleKeyDialog(FMain, key, FEnv), 1);
      EXPECT_EQ(key.nKeyValue1, 'C');
    }
    EXPECT_TRUE(FSteps.empty());
    FBlocked.clear();
  }
}

// The Windows key is a key to capture like any other, and the system must not see it alone (it
// would open its start menu): while a dialog records, the Windows keys go to the dialog only, and
// no key is left held in the system.
TEST_F(KeyCaptureDialogTest, WindowsKeyIsCapturedWithoutReachingTheSystem) {
  constexpr uint32_t VK_LWIN = 0x5B;
  for (bool combo : {false, true}) {
    SCOPED_TRACE(combo ? "combination" : "single key");
    const std::vector<TKey> keys =
        combo ? std::vector<TKey>{{VK_LWIN, Ext}, {'E'}, {'E', Up}, {VK_LWIN, Ext | Up}}
              : std::vector<TKey>{{VK_LWIN, Ext}, {VK_LWIN, Ext | Up}};
    Keys(keys);
    Then([&](TKeyCaptureForm&) {
      EXPECT_EQ(BoxText(), combo ? "Win+E" : GetKeyDescription(VK_LWIN, 1));
      std::set<uint32_t> heldBySystem;
      for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].VK == VK_LWIN) {
          EXPECT_TRUE(FBlocked[i]) << i;
        }
        if (FBlocked[i]) continue;
        if (keys[i].Flags & Up)
          heldBySystem.erase(keys[i].VK);
        else
          heldBySystem.insert(keys[i].VK);
      }
      EXPECT_TRUE(heldBySystem.empty());
    });
    Click(OK);
    if (combo) {
      TCOMBOKEYINFO key{};
      EXPECT_EQ(RunComboKeyDialog(FMain, key, FEnv), 1);
      EXPECT_EQ(key.nKeyValue1, 'E');
      EXPECT_EQ(key.nModifier, 8);
    } else {
      TSINGLEKEYINFO key{};
      EXPECT_EQ(RunSingleKeyDialog(FMain, key, FEnv), 1);
      EXPECT_EQ(key.nKeyValue1, VK_LWIN);
      EXPECT_EQ(key.nKey1Extended, 1);
    }
    EXPECT_TRUE(FSteps.empty());
    FBlocked.clear();
  }
}

// ---- Results --------------------------------------------------------------------------------

TEST_F(KeyCaptureDialogTest, OnlyOKHandsTheKeyBack) {
  const struct {
    const char* Name;
    std::function<void(KeyCaptureDialogTest&)> End;
    int Result;
  } cases[] = {
      {"OK", [](KeyCaptureDialogTest& T) { T.Click(OK); }, 1},
      {"Cancel", [](KeyCaptureDialogTest& T) { T.Click(Cancel); }, 2},
      {"close button", [](KeyCaptureDialogTest& T) { T.Click(CloseButton); }, 2},
      {"closed from outside", [](KeyCaptureDialogTest& T) { T.Then([](TKeyCaptureForm& D) { D.Close(); }); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (bool combo : {false, true}) {
      Keys({{VK_LCONTROL}, {'K'}, {'K', Up}, {VK_LCONTROL, Up}});
      c.End(*this);
      TSINGLEKEYINFO single{'Q', 0};
      TCOMBOKEYINFO pair{'Q', 0, 'R', 0, 4};
      const int result = combo ? RunComboKeyDialog(FMain, pair, FEnv) : RunSingleKeyDialog(FMain, single, FEnv);
      EXPECT_EQ(result, c.Result) << combo;
      const bool taken = c.Result == 1;
      EXPECT_EQ(single.nKeyValue1, !combo && taken ? 'K' : 'Q') << combo;
      EXPECT_EQ(pair.nKeyValue1, combo && taken ? 'K' : 'Q') << combo;
      EXPECT_EQ(pair.nModifier, combo && taken ? 2 : 4) << combo;
      EXPECT_EQ(pair.nKeyValue2, combo && taken ? 0 : 'R') << combo;
      // The recorder goes with the dialog: nothing is left hooked.
      EXPECT_EQ(FLibrary.KeyboardCallback, nullptr);
      EXPECT_EQ(FrmSingleKey, nullptr);
      EXPECT_EQ(FrmCombo, nullptr);
      EXPECT_TRUE(FSteps.empty());
      FBlocked.clear();
    }
  }
}

// The dialog sits modally over its owner: centred on it, the owner disabled while it is shown
// and enabled again afterwards; the recorder runs exactly while it is shown.
TEST_F(KeyCaptureDialogTest, ShownModallyAndCentredOverItsOwner) {
  Then([&](TKeyCaptureForm& D) {
    EXPECT_EQ(D.ClassName(), "TFrmSingleKey");
    EXPECT_EQ(&D, FrmSingleKey);
    EXPECT_TRUE(D.FCreateByOther);
    EXPECT_EQ(D.Bounds(), (vcl::TBounds{300 + (695 - 470) / 2, 200 + (534 - 197) / 2, 470, 197}));
    EXPECT_FALSE(FWidgets.Window(FMain->Handle())->Enabled);
    EXPECT_TRUE(FWidgets.Window(D.Handle())->Visible);
    EXPECT_TRUE(D.Layered);
    EXPECT_EQ(D.BorderStyle, vcl::TBorderStyle::None);
    EXPECT_NE(FLibrary.KeyboardCallback, nullptr);
    EXPECT_EQ(FHost->Scene, D.vgScene1);
  });
  Click(Cancel);
  TSINGLEKEYINFO key{};
  EXPECT_EQ(RunSingleKeyDialog(FMain, key, FEnv), 2);
  EXPECT_TRUE(FWidgets.Window(FMain->Handle())->Enabled);
  EXPECT_EQ(FLibrary.LoadedPaths, std::vector<std::string>{"/opt/kovra/kxHook.dll"});
  EXPECT_TRUE(FSteps.empty());
}

// Without the hook library the dialog tells so once, shows the starting key and hands it back
// unchanged on OK.
TEST_F(KeyCaptureDialogTest, WithoutTheHookLibraryOKKeepsTheStartingKey) {
  FLibrary.Present = false;
  Keys({{'A'}, {'A', Up}});
  Then([&](TKeyCaptureForm&) { EXPECT_EQ(BoxText(), "F1"); });
  Click(OK);
  TSINGLEKEYINFO key{0x70, 0};
  EXPECT_EQ(RunSingleKeyDialog(FMain, key, FEnv), 1);
  EXPECT_EQ(key.nKeyValue1, 0x70);
  ASSERT_EQ(FDialogs.Shown.size(), 1u);
  EXPECT_EQ(FDialogs.Shown[0].Text, "kxHook.dll can not be found!");
  EXPECT_TRUE(FSteps.empty());
}

// The dialogs' own texts are shown in the active language, and the shipped translations have
// every one of them; the captured key is shown as it is.
TEST_F(KeyCaptureDialogTest, TextsAreShownThroughTheTranslation) {
  std::set<std::string> asked;
  vg::SetSceneTranslator([&](const std::string& AText) {
    asked.insert(AText);
    return "<" + AText + ">";
  });
  for (bool combo : {false, true}) {
    Keys({{'A'}, {'A', Up}});
    Then([&](TKeyCaptureForm& D) {
      // What the scene draws: every text element's text as it is shown.
      std::vector<std::string> texts;
      std::function<void(vg::TvgObject*)> walk = [&](vg::TvgObject* AObject) {
        if (auto* text = dynamic_cast<vg::TvgText*>(AObject); text && text->AbsoluteVisible())
          texts.push_back(text->DisplayText());
        for (size_t i = 0; i < AObject->ChildrenCount(); ++i) walk(AObject->Child(i));
      };
      walk(D.Root1);
      const std::string prompt = std::string("<") + (combo ? ComboKeyPrompt : SingleKeyPrompt) + ">";
      for (const std::string& expected : {prompt, std::string("<OK>"), std::string("<Cancel>"), std::string("A")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    });
    Click(Cancel);
    TSINGLEKEYINFO single{};
    TCOMBOKEYINFO pair{};
    combo ? RunComboKeyDialog(FMain, pair, FEnv) : RunSingleKeyDialog(FMain, single, FEnv);
    EXPECT_TRUE(FSteps.empty());
  }
  vg::SetSceneTranslator(nullptr);

  std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/translations.txt", std::ios::binary);
  std::map<std::string, std::set<std::string>> shipped;  // original -> languages
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[')
      current = line.substr(1, line.rfind(']') - 1);
    else
      shipped[current].insert(line.substr(0, line.find('=')));
  }
  EXPECT_GE(asked.size(), 3u);
  for (const std::string& text : asked)
    EXPECT_EQ(shipped[text], (std::set<std::string>{"0404", "0804"})) << text;
}

// ---- The text box ---------------------------------------------------------------------------

TEST(vgTextBoxTest, ShowsItsTextInItsOwnLookAndIgnoresKeys) {
  vg::TvgScene scene;
  scene.SetSize(200, 40);
  auto* root = scene.CreateRoot<vg::TvgBackground>();
  auto* box = root->Add<vg::TvgTextBox>();
  box->SetBounds(10, 10, 150, 24);
  box->SetText("CTRL");
  box->CanFocus = true;
  box->SetFocus();
  uint16_t key = 'X';
  char32_t ch = 'x';
  scene.KeyDown(key, ch, 0);
  EXPECT_EQ(box->Text(), "CTRL");
  EXPECT_TRUE(box->ReadOnly);
  scene.Layout();
  EXPECT_NE(box->FindStyleResource("background"), nullptr);
  ASSERT_NE(box->TextObject(), nullptr);
  // A captured key is data: it is shown as it is, never through the translation.
  vg::SetSceneTranslator([](const std::string&) { return std::string("translated"); });
  EXPECT_EQ(box->TextObject()->DisplayText(), "CTRL");
  vg::SetSceneTranslator(nullptr);
}

}  // namespace
