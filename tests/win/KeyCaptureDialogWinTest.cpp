// The key capture dialogs as the configurator shows them: modal over a form, drawn in their own
// layered window, with the real hook library and real (injected) input. A timer of the test
// thread plays the user from inside the dialog's modal loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "configurator/SingleKeyfrm.h"
#include "configurator/combofrm.h"
#include "fakes/FakeDialogs.h"
#include "platform/os/Files.h"
#include "platform/os/win32/Win32Library.h"
#include "platform/vg/vgLang.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "shared/kxKeyCode.h"
#include "shared/kxLanguage.h"

namespace {

using namespace kovra;

class TCaptureOwnerForm : public vcl::TForm {
 public:
  using vcl::TForm::TForm;
  std::string ClassName() const override { return "TKovraCaptureOwnerForm"; }
};

// One step of the user: Ready says when the dialog is where the step can act, Act acts.
struct TUserStep {
  std::function<bool(TKeyCaptureForm&)> Ready;
  std::function<void(TKeyCaptureForm&)> Act;
};

std::vector<TUserStep> GSteps;
size_t GNextStep = 0;
DWORD GStarted = 0;
bool GTimedOut = false;

TKeyCaptureForm* OpenDialog() {
  return FrmSingleKey ? static_cast<TKeyCaptureForm*>(FrmSingleKey) : static_cast<TKeyCaptureForm*>(FrmCombo);
}

void CALLBACK UserTimer(HWND, UINT, UINT_PTR, DWORD) {
  TKeyCaptureForm* dialog = OpenDialog();
  if (!dialog) return;
  if (GetTickCount() - GStarted > 15000) {
    // A dialog that never gets where a step wants it ends as cancelled, and the test fails.
    GTimedOut = true;
    dialog->ModalResult = vcl::mrCancel;
    return;
  }
  if (GNextStep >= GSteps.size()) return;
  TUserStep& step = GSteps[GNextStep];
  if (step.Ready && !step.Ready(*dialog)) return;
  ++GNextStep;
  if (step.Act) step.Act(*dialog);
}

void InjectKey(WORD AVK, bool AUp) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = AVK;
  input.ki.dwFlags = AUp ? KEYEVENTF_KEYUP : 0;
  // As a keyboard sends them.
  if (AVK == VK_LWIN || AVK == VK_RWIN) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  SendInput(1, &input, sizeof input);
}

HWND WindowOf(vcl::TForm& AForm) { return reinterpret_cast<HWND>(AForm.Handle()); }

// The screen point of the centre of a part of the dialog's scene.
POINT ScreenPointOf(TKeyCaptureForm& ADialog, vg::TvgVisualObject* APart) {
  RECT window{};
  GetWindowRect(WindowOf(ADialog), &window);
  const vg::TvgPoint c = APart->AbsoluteRect().Center();
  return {window.left + static_cast<LONG>(c.X), window.top + static_cast<LONG>(c.Y)};
}

void InjectMouse(DWORD AFlags, POINT APoint = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = AFlags;
  if (AFlags & MOUSEEVENTF_ABSOLUTE) {
    input.mi.dx = static_cast<LONG>(APoint.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>(APoint.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
  }
  SendInput(1, &input, sizeof input);
}

std::string BoxText(TKeyCaptureForm& ADialog) {
  if (auto* single = dynamic_cast<TFrmSingleKey*>(&ADialog)) return single->TextSingle->Text();
  if (auto* combo = dynamic_cast<TFrmCombo*>(&ADialog)) return combo->TextCombo->Text();
  return {};
}

// The dialog is up, drawn, and has the keyboard.
bool Shown(TKeyCaptureForm& ADialog) {
  const HWND window = WindowOf(ADialog);
  if (!IsWindowVisible(window)) return false;
  if (GetForegroundWindow() != window) SetForegroundWindow(window);
  return GetForegroundWindow() == window && ADialog.Active();
}

class KeyCaptureDialogWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vg::InitGdiPlus());
    vcl::Application.Initialize();
    // The hook tests' full-screen window stays above everything; it would take the clicks.
    FHookWindow = FindWindowW(L"KovraHookTestWindow", nullptr);
    if (FHookWindow) ShowWindow(FHookWindow, SW_HIDE);
    FOwner = vcl::MakeForm<TCaptureOwnerForm>(nullptr);
    FOwner->BorderStyle = vcl::TBorderStyle::None;
    // Smaller than the dialogs, so OK lies outside it: Wine routes injected clicks by its own
    // order of windows, which can keep the owner above a dialog the screen shows on top.
    FOwner->SetBounds(400, 300, 200, 100);
    FOwner->Show();
    // The owner's activation comes through the X server a little later; a dialog shown before
    // it arrives would be put under the owner again.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 300;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(10);
    }
    FEnv.Loader = &os::Win32LibraryLoader();
    FEnv.Dialogs = &FDialogs;
    FEnv.Folder = os::ProgramFolder();
    FEnv.CreateSceneHost = &PlatformKeyCaptureSceneHost;
    GSteps.clear();
    GNextStep = 0;
    GTimedOut = false;
    GStarted = GetTickCount();
    FTimer = SetTimer(nullptr, 0, 50, &UserTimer);
  }
  void TearDown() override {
    KillTimer(nullptr, FTimer);
    FOwner.reset();
    if (FHookWindow) ShowWindow(FHookWindow, SW_SHOWNA);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  void Keys(std::vector<std::pair<WORD, bool>> AKeys, std::function<bool(TKeyCaptureForm&)> AReady = Shown) {
    GSteps.push_back({std::move(AReady), [AKeys](TKeyCaptureForm&) {
                        for (auto [vk, up] : AKeys) InjectKey(vk, up);
                      }});
  }
  // The pointer goes to OK first, and presses once the dialog has seen it there (the button is
  // hot), as a user's click would.
  void ClickOKWhenShowing(std::string AText) {
    GSteps.push_back({[AText](TKeyCaptureForm& D) { return BoxText(D) == AText; },
                      [](TKeyCaptureForm& D) {
                        const POINT p = ScreenPointOf(D, D.Button1);
                        SetCursorPos(p.x, p.y);
                        InjectMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, p);
                      }});
    GSteps.push_back({[](TKeyCaptureForm& D) {
                        POINT p{};
                        GetCursorPos(&p);
                        return D.Button1->IsMouseOver() && WindowFromPoint(p) == WindowOf(D);
                      },
                      [](TKeyCaptureForm&) {
                        InjectMouse(MOUSEEVENTF_LEFTDOWN);
                        InjectMouse(MOUSEEVENTF_LEFTUP);
                      }});
  }

  fakes::TFakeDialogs FDialogs;
  TKeyCaptureEnv FEnv;
  vcl::TFormPtr<TCaptureOwnerForm> FOwner;
  HWND FHookWindow = nullptr;
  UINT_PTR FTimer = 0;
};

TEST_F(KeyCaptureDialogWinTest, SingleKeyDialogTakesAPressedKeyAndOK) {
  Keys({{'A', false}, {'A', true}});
  ClickOKWhenShowing("A");
  TSINGLEKEYINFO key{0x70, 0};
  EXPECT_EQ(RunSingleKeyDialog(FOwner.get(), key, FEnv), 1);
  EXPECT_FALSE(GTimedOut) << "steps done: " << GNextStep;
  EXPECT_TRUE(FDialogs.Shown.empty()) << "the hook library is beside the program";
  EXPECT_EQ(key.nKeyValue1, 65);
  EXPECT_EQ(key.nKey1Extended, 0);
  EXPECT_TRUE(IsWindowEnabled(WindowOf(*FOwner)));
}

// Return goes to the dialog's window as a key message too: it is captured like any other key
// and neither clicks OK nor closes the dialog.
TEST_F(KeyCaptureDialogWinTest, ReturnIsCapturedNotAClickOnOK) {
  Keys({{VK_RETURN, false}, {VK_RETURN, true}});
  GSteps.push_back({[](TKeyCaptureForm& D) { return BoxText(D) == "ENTER"; }, nullptr});
  // Time for the key messages to arrive behind the hook's report.
  GSteps.push_back({[](TKeyCaptureForm&) {
                      static DWORD since = GetTickCount();
                      return GetTickCount() - since > 300;
                    },
                    [](TKeyCaptureForm& D) { EXPECT_EQ(D.ModalResult, vcl::mrNone); }});
  Keys({{VK_SPACE, false}, {VK_SPACE, true}});
  ClickOKWhenShowing("SPACEBAR");
  TSINGLEKEYINFO key{};
  EXPECT_EQ(RunSingleKeyDialog(FOwner.get(), key, FEnv), 1);
  EXPECT_FALSE(GTimedOut) << "steps done: " << GNextStep;
  EXPECT_EQ(key.nKeyValue1, VK_SPACE);
}

TEST_F(KeyCaptureDialogWinTest, ComboDialogTakesCtrlC) {
  Keys({{VK_LCONTROL, false}, {'C', false}, {'C', true}, {VK_LCONTROL, true}});
  ClickOKWhenShowing("Ctrl+C");
  TCOMBOKEYINFO combo{};
  EXPECT_EQ(RunComboKeyDialog(FOwner.get(), combo, FEnv), 1);
  EXPECT_FALSE(GTimedOut) << "steps done: " << GNextStep;
  EXPECT_EQ(combo.nModifier, 2);
  EXPECT_EQ(combo.nKeyValue1, 67);
  EXPECT_EQ(combo.nKeyValue2, 0);
}

// What reaches the system, seen by a hook of the system's own chain installed before the
// dialog's: the hook library's hook comes first, and what it swallows never gets here.
std::vector<std::pair<DWORD, bool>> GReachedSystem;

LRESULT CALLBACK SystemSideHook(int ACode, WPARAM AMessage, LPARAM AData) {
  if (ACode == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(AData);
    GReachedSystem.push_back({key->vkCode, (key->flags & LLKHF_UP) != 0});
  }
  return CallNextHookEx(nullptr, ACode, AMessage, AData);
}

// A Windows key the system saw alone would open its start menu: while a dialog records, the
// Windows key is the dialog's, press and release, and the system is left holding nothing.
TEST_F(KeyCaptureDialogWinTest, WindowsKeyIsCapturedAndNeverReachesTheSystem) {
  for (bool combo : {false, true}) {
    SCOPED_TRACE(combo ? "combination" : "single key");
    GSteps.clear();
    GNextStep = 0;
    GStarted = GetTickCount();
    GReachedSystem.clear();
    const HHOOK systemSide = SetWindowsHookExW(WH_KEYBOARD_LL, &SystemSideHook, GetModuleHandleW(nullptr), 0);
    ASSERT_NE(systemSide, nullptr);
    if (combo) {
      Keys({{VK_LWIN, false}, {'E', false}, {'E', true}, {VK_LWIN, true}});
      ClickOKWhenShowing("Win+E");
    } else {
      Keys({{VK_LWIN, false}, {VK_LWIN, true}});
      ClickOKWhenShowing(GetKeyDescription(VK_LWIN, 1));
    }
    TCOMBOKEYINFO pair{};
    TSINGLEKEYINFO single{};
    const int result =
        combo ? RunComboKeyDialog(FOwner.get(), pair, FEnv) : RunSingleKeyDialog(FOwner.get(), single, FEnv);
    UnhookWindowsHookEx(systemSide);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(GTimedOut) << "steps done: " << GNextStep;
    for (auto [vk, up] : GReachedSystem)
      EXPECT_NE(vk, static_cast<DWORD>(VK_LWIN)) << (up ? "release" : "press");
    EXPECT_EQ(GetAsyncKeyState(VK_LWIN) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState('E') & 0x8000, 0);
    if (combo) {
      // The hook that watches sees what passes: the release of E, whose press was swallowed.
      EXPECT_NE(std::find(GReachedSystem.begin(), GReachedSystem.end(), std::pair<DWORD, bool>{'E', true}),
                GReachedSystem.end());
      EXPECT_EQ(pair.nModifier, 8);
      EXPECT_EQ(pair.nKeyValue1, 'E');
    } else {
      EXPECT_EQ(single.nKeyValue1, VK_LWIN);
    }
  }
}

// For a look at the finished dialogs: with KOVRA_CAPTURE_SHOTS set to a folder, each dialog
// stays up in English and in Simplified Chinese until a file "<name>.done" appears there
// (a screen shot taken from outside), announced by "<name>.ready".
TEST_F(KeyCaptureDialogWinTest, ShowsTheDialogsForScreenShots) {
  const char* folder = std::getenv("KOVRA_CAPTURE_SHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "KOVRA_CAPTURE_SHOTS not set";
  vg::TvgLang lang;
  ASSERT_TRUE(lang.LoadFromFile(os::ProgramFolder() + kxLanguageFileName));
  for (const char* language : {"0409", "0804"}) {
    lang.SetLang(language);
    for (bool combo : {false, true}) {
      const std::string name = std::string(folder) + "/" + (combo ? "combo-" : "single-") + language;
      GSteps.clear();
      GNextStep = 0;
      GStarted = GetTickCount();
      Keys(combo ? std::vector<std::pair<WORD, bool>>{{VK_LCONTROL, false}, {VK_LSHIFT, false}, {'S', false},
                                                       {'S', true}, {VK_LSHIFT, true}, {VK_LCONTROL, true}}
                 : std::vector<std::pair<WORD, bool>>{{VK_F5, false}, {VK_F5, true}});
      GSteps.push_back({[](TKeyCaptureForm& D) { return !BoxText(D).empty(); },
                        [name](TKeyCaptureForm& D) {
                          D.vgScene1->InvalidateAll();
                          std::filesystem::remove(name + ".done");
                          FILE* f = std::fopen((name + ".ready").c_str(), "w");
                          if (f) std::fclose(f);
                        }});
      GSteps.push_back({[name](TKeyCaptureForm&) {
                          GStarted = GetTickCount();  // the outside may take its time
                          return std::filesystem::exists(name + ".done");
                        },
                        [](TKeyCaptureForm& D) { D.ModalResult = vcl::mrCancel; }});
      TSINGLEKEYINFO single{};
      TCOMBOKEYINFO pair{};
      if (combo)
        RunComboKeyDialog(FOwner.get(), pair, FEnv);
      else
        RunSingleKeyDialog(FOwner.get(), single, FEnv);
      EXPECT_EQ(GNextStep, GSteps.size()) << name;
    }
  }
  lang.SetLang("en");
}

}  // namespace
