// A scene on a form of the framework: it takes the form's messages through the form's hook
// (the window procedure stays the form's), a message popup over it runs the application's one
// modal loop with the form disabled, and the popup's window has the keyboard.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>

#include "platform/os/Screen.h"
#include "platform/os/win32/Win32Services.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "WinInput.h"
#include "WinTestWindow.h"

using namespace vg;
using kovra::test::ClickScreen;

namespace {

// Each test shows the scene its own way; what is left in the queue at the end is dropped unread.
class VgSceneFormTest : public kovra::test::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenForm("TKovraSceneProbeForm", vcl::TBorderStyle::None, 80, 80, 300, 200));
    Scene.SetSize(300, 200);
    Root = Scene.CreateRoot<TvgBackground>();
    auto* back = Root->Add<TvgRectangle>();
    back->SetAlign(vaClient);
    back->Fill = TvgBrush::Solid(0xFF303840);
  }
  void TearDown() override {
    Form.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(VgSceneFormTest, TakesTheFormsMessagesThroughItsHook) {
  auto* ok = Root->Add<TvgButton>();
  ok->SetBounds(20, 20, 80, 24);
  ok->ModalResult = mrOk;
  int clicks = 0;
  ok->OnClick = [&](TvgObject*) { ++clicks; };
  int closes = 0;
  Form->OnClose = [&](vcl::TComponent*, vcl::TCloseAction& AAction) {
    ++closes;
    AAction = vcl::TCloseAction::None;
  };
  const LONG_PTR procedure = GetWindowLongPtrW(Handle(), GWLP_WNDPROC);
  {
    // The handle, as the programs pass it: the form behind it is found.
    TvgSceneWindow window(Scene, Handle());
    EXPECT_EQ(GetWindowLongPtrW(Handle(), GWLP_WNDPROC), procedure) << "no subclass";
    EXPECT_EQ(Scene.Form(), Form.get());
    SendMessageW(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
    SendMessageW(Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Form->ModalResult, vcl::mrOk) << "the scene's modal result is the form's";
    SendMessageW(Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 1) << "what the scene leaves goes on to the form";
  }
  // Gone with the scene window: the form's messages reach the scene no more.
  SendMessageW(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
  SendMessageW(Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Scene.Host(), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(Handle(), GWLP_WNDPROC), procedure);
}

// What the timer saw while the popup was open.
struct TKeyProbe {
  TvgScene* Scene = nullptr;
  HWND Form = nullptr;
  bool Pressed = false;
  bool FormEnabledWhileOpen = true;
  bool PopupActive = false;
  int Ticks = 0;
};
TKeyProbe* GKeyProbe = nullptr;


void CALLBACK KeyTimer(HWND, UINT, UINT_PTR, DWORD) {
  TKeyProbe& p = *GKeyProbe;
  TvgMessagePopup* popup = nullptr;
  for (size_t i = 0; i < p.Scene->Root()->ChildrenCount(); ++i)
    if (auto* m = dynamic_cast<TvgMessagePopup*>(p.Scene->Root()->Child(i))) popup = m;
  if (!popup || !popup->IsOpen()) return;
  // A key that never arrives must not hang the test program: give up after 10 s.
  if (++p.Ticks > 200) {
    popup->SetIsOpen(false);
    return;
  }
  if (p.Pressed) return;
  auto* window = dynamic_cast<TvgSceneWindow*>(popup->PopupScene()->Host());
  p.PopupActive = window && GetActiveWindow() == window->Handle();
  p.FormEnabledWhileOpen = IsWindowEnabled(p.Form) != FALSE;
  // A real key through the system's input queue: it goes to the window with the keyboard.
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = VK_RETURN;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
  p.Pressed = true;
}

// The user clicks a button that asks a question, then answers it from the keyboard.
TEST_F(VgSceneFormTest, MessagePopupRunsTheModalLoopAndAnswersReturn) {
  auto* target = Root->Add<TvgLabel>();
  target->SetBounds(0, 30, 300, 15);
  auto* ask = Root->Add<TvgButton>();
  ask->SetBounds(20, 60, 80, 24);
  int result = -1;
  ask->OnClick = [&](TvgObject*) {
    result = TvgMessagePopup::Show("Question", "Apply the changes?", vgMsgConfirmation, {vgMbYes, vgMbNo}, nullptr,
                                   target, &Scene);
  };
  TvgSceneWindow window(Scene, *Form);
  Form->Show();
  Form->SetForeground();

  TKeyProbe probe;
  probe.Scene = &Scene;
  probe.Form = Handle();
  GKeyProbe = &probe;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, KeyTimer);
  ClickScreen(window.ClientToScreen(ask->AbsoluteRect().Center()));
  const ULONGLONG end = GetTickCount64() + 20000;
  while (result == -1 && GetTickCount64() < end && !vcl::Application.Terminated()) vcl::Application.HandleMessage();
  KillTimer(nullptr, timer);
  GKeyProbe = nullptr;
  EXPECT_TRUE(probe.Pressed) << "the popup never showed its window";
  EXPECT_TRUE(probe.PopupActive) << "the popup's window has the keyboard";
  EXPECT_FALSE(probe.FormEnabledWhileOpen) << "the modal loop disables the form";
  EXPECT_EQ(result, mrYes) << "Return presses the first button";
  EXPECT_TRUE(IsWindowEnabled(Handle()));
  EXPECT_TRUE(Scene.Enabled());
  Form->Hide();
}

// The hint comes on the application's timer in a window of its own, and a press takes it away.
TEST_F(VgSceneFormTest, HintOpensItsWindowAfterThePause) {
  auto* apply = Root->Add<TvgButton>();
  apply->SetBounds(20, 20, 80, 24);
  apply->Hint = "Stores the profile";
  TvgSceneWindow window(Scene, *Form);
  Form->Show();
  const ULONGLONG start = GetTickCount64();
  SendMessageW(Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
  // A timer of our own keeps the loop turning while it waits.
  const UINT_PTR ticker = SetTimer(nullptr, 0, 20, nullptr);
  while (!Scene.HintPopup() && GetTickCount64() - start < 5000) vcl::Application.HandleMessage();
  KillTimer(nullptr, ticker);
  const ULONGLONG waited = GetTickCount64() - start;
  ASSERT_NE(Scene.HintPopup(), nullptr);
  EXPECT_GE(waited, 450u) << "not before the pause";
  auto* hint = dynamic_cast<TvgSceneWindow*>(Scene.HintPopup()->PopupScene()->Host());
  ASSERT_NE(hint, nullptr);
  const HWND hintWindow = hint->Handle();
  EXPECT_TRUE(IsWindowVisible(hintWindow));
  SendMessageW(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
  SendMessageW(Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
  EXPECT_EQ(Scene.HintPopup(), nullptr);
  EXPECT_FALSE(IsWindow(hintWindow) && IsWindowVisible(hintWindow));
  Form->Hide();
}

// Opened against an object near the screen's corner, the popup's window stays in the work
// area; moved and resized while open, the window follows.
TEST_F(VgSceneFormTest, PopupWindowStaysInTheWorkAreaAndFollowsItsBounds) {
  const os::TRect area = os::Win32Screen().WorkAreaAt({0, 0});
  ASSERT_GT(area.Width(), 0);
  Form->SetBounds(area.Right - 150, area.Bottom - 100, 300, 200);
  TvgSceneWindow window(Scene, *Form);
  auto* target = Root->Add<TvgButton>();
  target->SetBounds(10, 60, 80, 24);
  auto* popup = target->Add<TvgPopup>();
  popup->SetSize(160, 120);
  popup->StaysOpen = true;
  popup->Add<TvgRectangle>()->SetAlign(vaClient);
  popup->Popup();
  ASSERT_TRUE(popup->IsOpen());
  auto* host = dynamic_cast<TvgSceneWindow*>(popup->PopupScene()->Host());
  ASSERT_NE(host, nullptr);
  RECT r{};
  GetWindowRect(host->Handle(), &r);
  EXPECT_LE(r.right, area.Right);
  EXPECT_LE(r.bottom, area.Bottom);
  EXPECT_EQ(r.right - r.left, 160);

  popup->SetScreenRect(TvgRect::FromSize(area.Left + 30, area.Top + 40, 220, 90));
  GetWindowRect(host->Handle(), &r);
  EXPECT_EQ(r.left, area.Left + 30);
  EXPECT_EQ(r.top, area.Top + 40);
  EXPECT_EQ(r.right - r.left, 220);
  EXPECT_EQ(r.bottom - r.top, 90);
  EXPECT_EQ(host->Canvas().Width(), 220) << "the scene is drawn at the new size";
  popup->SetIsOpen(false);
}

}  // namespace
