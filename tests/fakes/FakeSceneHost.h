#pragma once
// A window for a scene without a window: records what the scene asked of it, places itself
// at a fixed screen origin, opens popups as further fakes and runs modal loops by calling a
// scripted action with the popup's scene (the application's own loop is the framework's to
// test; here the user acts at once).
#include <functional>
#include <memory>
#include <vector>

#include "platform/vg/vgScene.h"

namespace fakes {

class TFakeSceneHost : public vg::TvgSceneHost {
 public:
  explicit TFakeSceneHost(vg::TvgScene* AScene = nullptr, vg::TvgPoint AOrigin = {100, 200})
      : Scene(AScene), Origin(AOrigin) {
    if (Scene) Scene->SetHost(this);
  }
  ~TFakeSceneHost() override {
    if (Scene && Scene->Host() == this) Scene->SetHost(nullptr);
  }

  vg::TvgScene* Scene;
  vg::TvgPoint Origin;
  vg::TvgPoint Cursor{0, 0};
  vg::TvgRect ScreenRect;
  int InvalidateCalls = 0;
  int DragCalls = 0;
  bool Captured = false;
  bool Hidden = false;
  bool FocusTaken = false;
  // Every popup host created, the last one last (shared with the popups' own fakes).
  std::shared_ptr<std::vector<TFakeSceneHost*>> Popups = std::make_shared<std::vector<TFakeSceneHost*>>();
  // What the user does while a modal loop runs; called once per turn of the loop with the
  // scene of the window the loop serves.
  std::shared_ptr<std::function<void(vg::TvgScene&)>> ModalAction =
      std::make_shared<std::function<void(vg::TvgScene&)>>();
  int ModalTurns = 0;

  void InvalidateScene() override { ++InvalidateCalls; }
  void BeginWindowDrag() override { ++DragCalls; }
  void SetMouseCapture(bool ACapture) override { Captured = ACapture; }
  vg::TvgCanvas* MeasureCanvas() override { return nullptr; }
  vg::TvgPoint ClientToScreen(vg::TvgPoint APoint) override { return {APoint.X + Origin.X, APoint.Y + Origin.Y}; }
  vg::TvgPoint CursorPos() override { return Cursor; }
  std::unique_ptr<vg::TvgSceneHost> CreatePopupHost(vg::TvgScene& AScene, const vg::TvgRect& AScreenRect) override {
    auto host = std::make_unique<TFakeSceneHost>(&AScene, vg::TvgPoint{AScreenRect.Left, AScreenRect.Top});
    host->ScreenRect = AScreenRect;
    host->Popups = Popups;
    host->ModalAction = ModalAction;
    Popups->push_back(host.get());
    return host;
  }
  void RunModal(const std::function<bool()>& ADone) override {
    TakeFocus();
    // A loop that never ends is a failing test, not a hanging one.
    for (int turn = 0; turn < 100 && !ADone(); ++turn) {
      ++ModalTurns;
      if (*ModalAction && Scene) (*ModalAction)(*Scene);
    }
  }
  void Hide() override { Hidden = true; }
  void SetScreenBounds(const vg::TvgRect& AScreenRect) override {
    ScreenRect = AScreenRect;
    Origin = {AScreenRect.Left, AScreenRect.Top};
    if (Scene) Scene->SetSize(AScreenRect.Width(), AScreenRect.Height());
  }
  void TakeFocus() override { FocusTaken = true; }
};

// Clicks the centre of an object of a scene, as the pointer would.
inline void ClickAt(vg::TvgScene& AScene, vg::TvgVisualObject* AObject, vg::TvgShiftState AShift = 0) {
  vg::TvgPoint c = AObject->AbsoluteRect().Center();
  AScene.MouseMove(0, c.X, c.Y);
  AScene.MouseDown(vg::mbLeft, AShift | vg::ssLeft, c.X, c.Y);
  AScene.MouseUp(vg::mbLeft, AShift, c.X, c.Y);
}

}  // namespace fakes
