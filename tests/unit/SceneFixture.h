#pragma once
// A scene with a fake window, at the configurator's size unless a test needs another, and a
// way to place a child at its bounds and alignment in one line.
#include <gtest/gtest.h>

#include "../fakes/FakeSceneHost.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

namespace kovra::test {

// The scene is declared first so the host goes first.
struct SceneFixture : ::testing::Test {
  vg::TvgScene Scene;
  ::fakes::TFakeSceneHost Host{&Scene};
  vg::TvgBackground* Root = Scene.CreateRoot<vg::TvgBackground>();

  explicit SceneFixture(float AWidth = 695, float AHeight = 534) { Scene.SetSize(AWidth, AHeight); }

  template <class T>
  T* Place(vg::TvgObject* AParent, float AX, float AY, float AW, float AH, vg::TvgAlign AAlign = vg::vaNone) {
    T* o = AParent->Add<T>();
    o->SetBounds(AX, AY, AW, AH);
    o->SetAlign(AAlign);
    return o;
  }
};

}  // namespace kovra::test
