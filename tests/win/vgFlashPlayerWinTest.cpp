// The double-click test movie in a real window: the player's timer runs on the system's timers,
// the frames reach the window's GDI+ canvas, and a stopped, hidden player leaves the window's
// ground. With KOVRA_CAPTURE_SHOTS set to a folder, the window stays up on the last frame until
// "<folder>/movie.done" appears (a screen shot taken from outside), announced by
// "<folder>/movie.ready".
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgFlashPlayer.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "WinTestWindow.h"

using namespace vg;

namespace {

using kovra::test::PumpUntil;

constexpr TvgColor kGround = 0xFF101418;

class VgFlashPlayerWinTest : public kovra::test::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenForm("TKovraMovieProbeForm", vcl::TBorderStyle::Sizeable, 60, 60, 260, 200));
    Form->SetCaption("Movie probe");
    Root = Scene.CreateRoot<TvgBackground>();
    Root->Fill = TvgBrush::Solid(kGround);
    // As on the speed page, and twice that size beside it.
    Small = Root->Add<TvgFlashPlayer>();
    Small->SetBounds(10, 10, 65, 59);
    Large = Root->Add<TvgFlashPlayer>();
    Large->SetBounds(90, 10, 130, 118);
    for (TvgFlashPlayer* p : {Small, Large}) {
      p->HitTest = false;
      p->Skin = "ClearOverAll";
      p->SetLoop(false);
    }
    ShowScene();
  }
  uint32_t CanvasPixel(float AX, float AY) {
    Window->PaintNow();
    return Window->Canvas().Pixel(static_cast<int>(AX), static_cast<int>(AY));
  }
  void PlayToTheEnd() {
    const std::string movie = os::ProgramFolder() + "images\\DBTest.swf";
    for (TvgFlashPlayer* p : {Small, Large}) {
      p->SetVisible(true);
      p->SetMovie(movie);
      ASSERT_TRUE(p->HasMovie()) << movie;
      p->Play();
    }
    ASSERT_TRUE(PumpUntil([&] { return !Small->IsPlaying() && !Large->IsPlaying(); }));
  }

  TvgFlashPlayer* Small = nullptr;
  TvgFlashPlayer* Large = nullptr;
};

TEST_F(VgFlashPlayerWinTest, PlaysOnTheSystemTimersIntoTheWindowAndHidesOnStop) {
  PlayToTheEnd();
  EXPECT_EQ(Small->CurrentFrame(), Small->FrameCount() - 1);
  // The last frame in both sizes: the green disc above the check mark.
  for (TvgFlashPlayer* p : {Small, Large}) {
    const TvgRect r = p->AbsoluteRect();
    const uint32_t disc = CanvasPixel(r.Left + r.Width() * 33.5f / 65, r.Top + r.Height() * 20.5f / 59);
    EXPECT_GT((disc >> 8) & 0xFF, 120u) << p->Width();
    EXPECT_LT((disc >> 16) & 0xFF, 80u) << p->Width();
  }

  // As the speed page ends a test.
  Small->StopPlay();
  Small->SetVisible(false);
  const TvgRect r = Small->AbsoluteRect();
  EXPECT_EQ(CanvasPixel(r.Left + 33, r.Top + 20) | 0xFF000000u, kGround);
}

TEST_F(VgFlashPlayerWinTest, StaysUpForScreenShots) {
  const std::string name = kovra::test::ScreenShotName("movie");
  if (name.empty()) GTEST_SKIP() << "KOVRA_CAPTURE_SHOTS not set";
  PlayToTheEnd();
  Window->PaintNow();
  EXPECT_TRUE(kovra::test::HoldForScreenShot(name));
}

}  // namespace
