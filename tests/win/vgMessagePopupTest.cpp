#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>

#include "platform/vg/vgControls.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "WinInput.h"

using namespace vg;
using kovra::test::ClickScreen;

namespace {

// What the timer saw while the popup was open, and whether it has clicked yet.
struct TModalProbe {
  TvgScene* MainScene = nullptr;
  TvgMsgDlgBtn Press = vgMbNo;
  bool Clicked = false;
  bool SceneEnabledWhileOpen = true;
  int Ticks = 0;
};
TModalProbe* GProbe = nullptr;


// Runs inside the popup's modal loop: waits until the popup's window is up, then clicks the
// chosen button once.
void CALLBACK ModalTimer(HWND, UINT, UINT_PTR, DWORD) {
  TModalProbe& p = *GProbe;
  TvgMessagePopup* popup = nullptr;
  for (size_t i = 0; i < p.MainScene->Root()->ChildrenCount(); ++i)
    if (auto* m = dynamic_cast<TvgMessagePopup*>(p.MainScene->Root()->Child(i))) popup = m;
  if (!popup || !popup->IsOpen() || !popup->PopupScene()->Host()) return;
  // A click that never arrives must not hang the test program: give up after 10 s.
  if (++p.Ticks > 200) {
    popup->SetIsOpen(false);
    return;
  }
  if (p.Clicked) return;
  p.SceneEnabledWhileOpen = p.MainScene->Enabled();
  const TvgRect r = popup->Button(p.Press)->AbsoluteRect();
  ClickScreen(popup->PopupScene()->Host()->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
  p.Clicked = true;
}

TEST(VgMessagePopupTest, DisablesTheSceneUntilAButtonIsClickedAndReturnsItsResult) {
  TvgScene scene;
  scene.SetSize(400, 300);
  auto* root = scene.CreateRoot<TvgBackground>();
  auto* back = root->Add<TvgRectangle>();
  back->SetAlign(vaClient);
  back->Fill = TvgBrush::Solid(0xFF303840);
  auto* target = root->Add<TvgLabel>();
  target->SetBounds(-1, 30, 400, 15);

  TvgWindowOptions options;
  options.ClassName = "TvgMessagePopupTestWindow";
  options.X = 100;
  options.Y = 100;
  options.Width = 400;
  options.Height = 300;
  TvgSceneWindow window(scene, options);
  window.Show();
  SetForegroundWindow(window.Handle());

  // No, not the first button: the result is the clicked button's, not a default. Each window
  // shown costs seconds under Wine, so one case it is.
  TModalProbe probe;
  probe.MainScene = &scene;
  probe.Press = vgMbNo;
  GProbe = &probe;
  // Opened from a posted message, as a handler of the form's would.
  constexpr UINT OpenMessage = WM_APP + 0x51;
  PostMessageW(window.Handle(), OpenMessage, 0, 0);
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, ModalTimer);
  int result = -1;
  bool opened = false;
  const ULONGLONG end = GetTickCount64() + 20000;
  MSG msg;
  while (!opened && GetTickCount64() < end && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == OpenMessage && msg.hwnd == window.Handle()) {
      opened = true;
      result = TvgMessagePopup::Show("Warning", "Discard the changes?", vgMsgWarning, {vgMbYes, vgMbNo},
                                     nullptr, target, &scene);
      continue;
    }
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, timer);
  GProbe = nullptr;
  ASSERT_TRUE(opened);
  EXPECT_TRUE(probe.Clicked) << "the popup never showed its window";
  EXPECT_FALSE(probe.SceneEnabledWhileOpen);
  EXPECT_EQ(result, mrNo);
  EXPECT_TRUE(scene.Enabled());
  EXPECT_EQ(root->ChildrenCount(), 2u) << "the popup is gone afterwards";
}

}  // namespace
