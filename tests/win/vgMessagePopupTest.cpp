#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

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
  // What of the popup, measured with the window's own fonts, stood out of its box or was cut.
  std::vector<std::string> Misfits;
};

// Measured by the popup window's canvas (the system's fonts, a CJK one for Chinese), each text
// fits its place and every place lies inside the box the style draws.
void CheckFits(TvgMessagePopup& APopup, std::vector<std::string>& AMisfits) {
  TvgScene& scene = *APopup.PopupScene();
  scene.Layout();
  auto* frame = dynamic_cast<TvgControl*>(APopup.FindName("MessageFrame"));
  TvgObject* background = frame ? frame->FindStyleResource("background") : nullptr;
  if (!background) {
    AMisfits.push_back("no box");
    return;
  }
  const TvgRect box = background->AsVisual()->AbsoluteRect();
  auto check = [&](const std::string& AName, const TvgRect& APlace, const std::string& AText, const TvgFont& AFont,
                   bool AWrap) {
    if (APlace.Left < box.Left || APlace.Top < box.Top || APlace.Right > box.Right || APlace.Bottom > box.Bottom)
      AMisfits.push_back(AName + " out of the box");
    const TvgSize s = scene.MeasureCanvas().MeasureText(AText, AFont, AWrap ? APlace.Width() : 0, AWrap);
    if (s.Width > APlace.Width() || s.Height > APlace.Height()) AMisfits.push_back(AName + " cut");
  };
  for (const char* name : {"MessageCaption", "MessageText"}) {
    auto* label = dynamic_cast<TvgLabel*>(APopup.FindName(name));
    if (!label) {
      AMisfits.push_back(std::string("no ") + name);
      continue;
    }
    check(name, label->AbsoluteRect(), label->Text(), label->Font(), label->WordWrap());
  }
  for (TvgMsgDlgBtn b : {vgMbYes, vgMbNo}) {
    TvgButton* button = APopup.Button(b);
    check(TvgMessagePopup::CaptionOf(b), button->AbsoluteRect(), button->Text(), button->Font(), false);
  }
}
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
  CheckFits(*popup, p.Misfits);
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
      // A long text in both scripts: it wraps, and the box holds it as the window draws it.
      result = TvgMessagePopup::Show("Warning!",
                                     "Discard the changes? If you select \"YES\",all the settings will be restore "
                                     "to default! 如果选择“是”，所有设置都将恢复为默认值！至少需要保留一个“单击”，"
                                     "否则系统将无法正常工作。",
                                     vgMsgWarning, {vgMbYes, vgMbNo}, nullptr, target, &scene);
      continue;
    }
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, timer);
  GProbe = nullptr;
  ASSERT_TRUE(opened);
  EXPECT_TRUE(probe.Clicked) << "the popup never showed its window";
  EXPECT_FALSE(probe.SceneEnabledWhileOpen);
  EXPECT_EQ(probe.Misfits, std::vector<std::string>{});
  EXPECT_EQ(result, mrNo);
  EXPECT_TRUE(scene.Enabled());
  EXPECT_EQ(root->ChildrenCount(), 2u) << "the popup is gone afterwards";
}

}  // namespace
