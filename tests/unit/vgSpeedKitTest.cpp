// The speed page's parts of the scene kit: track bars, expanders in a scroll box, buttons that
// repeat their click while held, the selection mark on a picture and the double-click test
// picture inside a list box. Everything goes through the scene's own mouse dispatch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "../fakes/FakeSceneHost.h"
#include "fakes/HeadlessWidgetSet.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgExpander.h"
#include "platform/vg/vgRaster.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgScrollBox.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgTrackBar.h"
#include "SceneFixture.h"

using namespace vg;

namespace {

// Presses, moves and releases of the left button, as the scene's window gives them.
struct SpeedKitFixture : kovra::test::SceneFixture {
  void Press(float AX, float AY, TvgShiftState AShift = 0) { Scene.MouseDown(mbLeft, AShift | ssLeft, AX, AY); }
  void Move(float AX, float AY, bool AHeld = true) { Scene.MouseMove(AHeld ? TvgShiftState{ssLeft} : TvgShiftState{0}, AX, AY); }
  void Release(float AX, float AY) { Scene.MouseUp(mbLeft, 0, AX, AY); }
};

// ---------------------------------------------------------------------------------------------
// Track bar

using TrackBarTest = SpeedKitFixture;

TEST_F(TrackBarTest, ValuesAreRoundedToTheStepAndKeptInRangeAndOnlyChangesAreReported) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float Min, Max, Frequency, Start, Set, Expected;
  } cases[] = {
      {0, 20, 1, 10, 10, 10},       // the same value: no change
      {0, 20, 1, 10, 13.4f, 13},    {0, 20, 1, 10, 13.5f, 14},  {0, 20, 1, 10, -3, 0},
      {0, 20, 1, 10, 25, 20},       {0, 20, 1, 10, nan, 10},     // not a number: ignored
      {200, 900, 100, 200, 550, 600},  // the stored default double-click time
      {200, 900, 100, 200, 549, 500},  {200, 900, 100, 200, 900, 900}, {200, 900, 100, 500, 100, 200},
      {200, 900, 100, 200, 2000, 900}, {200, 900, 100, 200, 240, 200},  // rounds back to where it was
      {-5, 5, 2, -5, 0.9f, 1},      // steps count from Min
      {0, 10, 4, 0, 10, 8},         // the range is no whole number of steps: the last step in it
      {0, 10, 0, 0, 3.3f, 3.3f},    // no step: any value of the range
  };
  for (const Case& c : cases) {
    auto* bar = Place<TvgTrackBar>(Root, 71, 19, 106, 12);
    int changes = 0;
    bar->SetMin(c.Min);
    bar->SetMax(c.Max);
    bar->SetFrequency(c.Frequency);
    bar->SetValue(c.Start);
    bar->OnChange = [&](TvgObject* ASender) {
      ++changes;
      EXPECT_EQ(static_cast<TvgTrackBar*>(ASender)->Value(), c.Expected);
    };
    bar->SetValue(c.Set);
    EXPECT_FLOAT_EQ(bar->Value(), c.Expected) << c.Min << ".." << c.Max << " step " << c.Frequency << " set " << c.Set;
    EXPECT_EQ(changes, bar->Value() != c.Start ? 1 : 0) << "set " << c.Set;
    Root->RemoveObject(bar);
  }
}

TEST_F(TrackBarTest, ANewRangeKeepsTheValueInsideWithoutReportingIt) {
  auto* bar = Place<TvgTrackBar>(Root, 71, 19, 106, 12);
  int changes = 0;
  bar->OnChange = [&](TvgObject*) { ++changes; };
  // The order a form sets its properties in: Min above the default Max first.
  bar->SetMin(200);
  bar->SetMax(900);
  bar->SetFrequency(100);
  EXPECT_EQ(bar->Value(), 200);
  bar->SetMax(100);  // below Min: the range shrinks to Min
  EXPECT_EQ(bar->Max(), 200);
  EXPECT_EQ(bar->Value(), 200);
  EXPECT_EQ(changes, 0);
}

// A bar of the speed page: 0..20 on 106 pixels with a 10-pixel thumb, so a step is 4.8 pixels.
struct TrackBarDragTest : SpeedKitFixture {
  TvgTrackBar* Bar = nullptr;
  std::vector<float> Reported;
  static constexpr float kStep = 96.0f / 20;
  TrackBarDragTest() {
    auto* picture = Place<TvgImage>(Root, 71, 19, 106, 36);
    Bar = Place<TvgTrackBar>(picture, 0, 0, 106, 12, vaTop);
    Bar->SetMax(20);
    Bar->SetValue(10);
    Bar->OnChange = [this](TvgObject*) { Reported.push_back(Bar->Value()); };
    Scene.Layout();
  }
  // The scene point of the thumb's centre at a value.
  TvgPoint ThumbAt(float AValue) const {
    const TvgRect bar = Bar->AbsoluteRect();
    return {bar.Left + 5 + AValue * kStep, bar.Top + 6};
  }
};

TEST_F(TrackBarDragTest, DraggingWhileTrackingReportsEveryStepAndEndsOnTheLastOne) {
  const TvgPoint start = ThumbAt(10);
  Press(start.X, start.Y);
  EXPECT_EQ(Scene.Captured(), Bar);
  EXPECT_TRUE(Reported.empty()) << "pressing the thumb changes nothing";
  // A step at a time to the right, with a wobble inside a step that changes nothing.
  for (int i = 1; i <= 3; ++i) {
    Move(start.X + i * kStep, start.Y);
    Move(start.X + i * kStep + 1, start.Y + 1);
  }
  EXPECT_EQ(Reported, (std::vector<float>{11, 12, 13}));
  // Far past the end and off the bar: the capture keeps the drag going, at the end of the range.
  Move(start.X + 500, start.Y + 80);
  EXPECT_EQ(Bar->Value(), 20);
  Move(start.X - 2 * kStep, start.Y + 80);
  Release(start.X - 2 * kStep, start.Y + 80);
  EXPECT_EQ(Bar->Value(), 8);
  EXPECT_EQ(Reported, (std::vector<float>{11, 12, 13, 20, 8})) << "no report on release";
  EXPECT_EQ(Scene.Captured(), nullptr);
  EXPECT_FALSE(Bar->IsDragging());
  Move(start.X + 200, start.Y, false);
  EXPECT_EQ(Bar->Value(), 8) << "the drag ended with the release";
}

TEST_F(TrackBarDragTest, WithoutTrackingTheReportComesOnceOnRelease) {
  Bar->Tracking = false;
  const TvgPoint start = ThumbAt(10);
  Press(start.X, start.Y);
  for (int i = 1; i <= 4; ++i) Move(start.X + i * kStep, start.Y);
  EXPECT_EQ(Bar->Value(), 14) << "the thumb follows the pointer";
  EXPECT_TRUE(Reported.empty());
  Release(start.X + 4 * kStep, start.Y);
  EXPECT_EQ(Reported, (std::vector<float>{14}));
  // Dragged away and back: nothing changed, nothing reported.
  const TvgPoint now = ThumbAt(14);
  Press(now.X, now.Y);
  Move(now.X + 3 * kStep, now.Y);
  Move(now.X, now.Y);
  Release(now.X, now.Y);
  EXPECT_EQ(Reported.size(), 1u);
}

TEST_F(TrackBarDragTest, APressOnTheTrackBringsTheThumbThereAndTheKeysStep) {
  const TvgPoint end = ThumbAt(20), zero = ThumbAt(0);
  Press(end.X + 3, end.Y);  // right of the last step's centre, still on the bar
  EXPECT_EQ(Bar->Value(), 20);
  Move(end.X - kStep, end.Y);
  Release(end.X - kStep, end.Y);
  EXPECT_EQ(Reported, (std::vector<float>{20, 19})) << "held where it landed, the thumb drags on";
  Press(zero.X + 2 * kStep + 1, zero.Y);
  Release(zero.X + 2 * kStep + 1, zero.Y);
  EXPECT_EQ(Bar->Value(), 2);
  // The press gave it the focus.
  struct Key {
    uint16_t Code;
    float Expected;
  } keys[] = {{vgKeyRight, 3}, {vgKeyLeft, 2}, {vgKeyEnd, 20}, {vgKeyUp, 19}, {vgKeyHome, 0}, {vgKeyLeft, 0}};
  for (const Key& k : keys) {
    uint16_t key = k.Code;
    char32_t ch = 0;
    Scene.KeyDown(key, ch, 0);
    EXPECT_EQ(Bar->Value(), k.Expected) << k.Code;
  }
}

TEST_F(TrackBarDragTest, AStyleWithAThumbIsMovedInsteadOfDrawing) {
  TvgResources skin;
  auto style = std::make_unique<TvgLayout>();
  style->StyleName = "speedtrack";
  auto* track = style->Add<TvgRectangle>();
  track->StyleName = "track";
  track->SetAlign(vaClient);
  auto* knob = style->Add<TvgRectangle>();
  knob->StyleName = "thumb";
  skin.AddStyle(std::move(style));
  Scene.SetStyle(&skin);
  Bar->SetResource("speedtrack");
  Scene.Layout();
  auto* thumb = dynamic_cast<TvgVisualObject*>(Bar->FindStyleResource("thumb"));
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->BoundsRect(), Bar->ThumbRect());
  const TvgPoint start = ThumbAt(10);
  Press(start.X, start.Y);
  Move(start.X + 5 * kStep, start.Y);
  Release(start.X + 5 * kStep, start.Y);
  EXPECT_EQ(Bar->Value(), 15);
  EXPECT_EQ(thumb->BoundsRect(), Bar->ThumbRect());
  EXPECT_EQ(Scene.ObjectAtPoint(start), Bar) << "the style's parts take no input of their own";
}

// ---------------------------------------------------------------------------------------------
// Expanders in a scroll box

// The advanced settings: a 432 x 177 box holding two pages aligned at the top.
struct ExpanderTest : SpeedKitFixture {
  TvgScrollBox* Box = nullptr;
  TvgExpander* Speed = nullptr;
  TvgExpander* Pointer = nullptr;
  TvgTrackBar* Inside = nullptr;
  ExpanderTest() {
    Box = Place<TvgScrollBox>(Root, 8, 20, 432, 177);
    Speed = Place<TvgExpander>(Box->Content(), 0, 0, 432, 157, vaTop);
    Speed->SetText("Speed");
    Speed->SetPadding({0, 15, 0, 0});
    Speed->SetContentHeight(132);
    Pointer = Place<TvgExpander>(Box->Content(), 0, 157, 432, 100, vaTop);
    Pointer->SetText("Pointer Style");
    Pointer->SetContentHeight(75);
    Inside = Place<TvgTrackBar>(Speed->Content(), 71, 19, 106, 12);
    Scene.Layout();
  }
  void ClickHeader(TvgExpander* AExpander, float AX = 40) {
    Box->ScrollInView(AExpander);  // as the user scrolls to a page below the view
    const TvgRect r = AExpander->AbsoluteRect();
    Press(r.Left + AX, r.Top + 10);
    Release(r.Left + AX, r.Top + 10);
    Scene.Layout();
  }
};

TEST_F(ExpanderTest, TheHeaderFoldsThePageAndTheBoxFollows) {
  EXPECT_EQ(Speed->BoundsRect(), TvgRect::FromSize(0, 15, Box->ViewportSize().Width, 157));
  EXPECT_EQ(Pointer->Y(), 172);
  EXPECT_EQ(Box->ContentSize().Height, 272);
  EXPECT_TRUE(Box->VScrollBar()->Visible());
  EXPECT_EQ(Scene.ObjectAtPoint(Inside->AbsoluteRect().Center()), Inside);

  struct Step {
    TvgExpander* Clicked;
    bool SpeedOpen, PointerOpen;
    float PointerY, ContentHeight;
  } steps[] = {
      {Speed, false, true, 40, 140},    // fits now: no bar
      {Pointer, false, false, 40, 65},
      {Speed, true, false, 172, 197},
      {Pointer, true, true, 172, 272},
  };
  int changes = 0;
  Speed->OnExpandedChanged = [&](TvgObject*) { ++changes; };
  for (const Step& s : steps) {
    ClickHeader(s.Clicked);
    EXPECT_EQ(Speed->IsExpanded(), s.SpeedOpen);
    EXPECT_EQ(Pointer->IsExpanded(), s.PointerOpen);
    EXPECT_EQ(Speed->Height(), s.SpeedOpen ? 157 : 25);
    EXPECT_EQ(Pointer->Y(), s.PointerY);
    EXPECT_EQ(Box->ContentSize().Height, s.ContentHeight);
    EXPECT_EQ(Box->VScrollBar()->Visible(), s.ContentHeight > 177);
    // A folded page's controls can be neither seen nor hit.
    EXPECT_EQ(Scene.ObjectAtPoint(Inside->AbsoluteRect().Center()) == Inside, s.SpeedOpen);
  }
  EXPECT_EQ(changes, 2);
}

TEST_F(ExpanderTest, OnlyAClickOnTheHeaderFoldsIt) {
  const TvgRect r = Speed->AbsoluteRect();
  // On the page below the header, and a press on the header released on the page.
  Press(r.Left + 300, r.Top + 100);
  Release(r.Left + 300, r.Top + 100);
  Press(r.Left + 40, r.Top + 10);
  Release(r.Left + 40, r.Top + 60);
  EXPECT_TRUE(Speed->IsExpanded());
  // Folded from code the same way.
  Speed->SetIsExpanded(false);
  Scene.Layout();
  EXPECT_EQ(Pointer->Y(), 40);
  Speed->SetContentHeight(50);
  EXPECT_EQ(Speed->Height(), 25) << "a folded page keeps to its header";
  Speed->SetIsExpanded(true);
  EXPECT_EQ(Speed->Height(), 75);
}

// ---------------------------------------------------------------------------------------------
// Repeat click

struct RepeatClickTest : SpeedKitFixture {
  fakes::THeadlessWidgetSet& Timers = fakes::HeadlessWidgetSet();
  size_t TimersBefore = Timers.ActiveTimers();
  TvgBitmapStateButton* Button = nullptr;
  int Clicks = 0;
  RepeatClickTest() {
    Button = Place<TvgBitmapStateButton>(Root, 36, 20, 25, 30);
    Button->RepeatClick = true;
    Button->OnClick = [this](TvgObject*) { ++Clicks; };
  }
  void Wait(uint32_t AMilliseconds) {
    // In ticks of 10 ms, as a timer cannot fire more than once per turn of the loop.
    for (uint32_t t = 0; t < AMilliseconds; t += 10) {
      Timers.AdvanceTime(std::min<uint32_t>(10, AMilliseconds - t));
      vcl::Application.ProcessMessages();
    }
  }
};

TEST_F(RepeatClickTest, ClicksOnPressThenRepeatsWhileHeldOnTheButton) {
  const TvgPoint c = Button->AbsoluteRect().Center();
  Move(c.X, c.Y, false);
  Press(c.X, c.Y);
  EXPECT_EQ(Clicks, 1);
  Wait(490);
  EXPECT_EQ(Clicks, 1) << "the first repeat waits";
  Wait(10);
  EXPECT_EQ(Clicks, 2);
  Wait(300);
  EXPECT_EQ(Clicks, 5) << "then one every 100 ms";
  // Off the button the repeats pause; back on it they go on.
  Move(c.X + 100, c.Y);
  Wait(500);
  EXPECT_EQ(Clicks, 5);
  Move(c.X, c.Y);
  Wait(200);
  EXPECT_EQ(Clicks, 7);
  Release(c.X, c.Y);
  EXPECT_EQ(Clicks, 7) << "the release adds no click";
  Wait(1000);
  EXPECT_EQ(Clicks, 7);
  EXPECT_EQ(Timers.ActiveTimers(), TimersBefore);
  EXPECT_EQ(Button->State(), vgStateHot);
}

TEST_F(RepeatClickTest, EndsWithTheHoldHoweverItEnds) {
  const TvgPoint c = Button->AbsoluteRect().Center();
  struct Case {
    const char* What;
    std::function<void()> End;
  } cases[] = {
      {"released off the button", [&] { Release(c.X + 100, c.Y); }},
      {"capture lost", [&] { Scene.CancelMode(); }},
      {"button disabled", [&] { Button->SetEnabled(false); }},
      {"scene disabled", [&] { Scene.SetEnabled(false); }},
  };
  for (const Case& k : cases) {
    Button->SetEnabled(true);
    Scene.SetEnabled(true);
    Clicks = 0;
    Move(c.X, c.Y, false);
    Press(c.X, c.Y);
    Wait(600);
    ASSERT_EQ(Clicks, 3) << k.What;
    k.End();
    Wait(1000);
    EXPECT_EQ(Clicks, 3) << k.What;
    EXPECT_EQ(Timers.ActiveTimers(), TimersBefore) << k.What;
    Release(c.X, c.Y);
  }
  // A button that does not repeat clicks once, on release, however long it is held.
  Button->SetEnabled(true);
  Scene.SetEnabled(true);
  Button->RepeatClick = false;
  Clicks = 0;
  Move(c.X, c.Y, false);
  Press(c.X, c.Y);
  Wait(1000);
  EXPECT_EQ(Clicks, 0);
  Release(c.X, c.Y);
  EXPECT_EQ(Clicks, 1);
  // Held when it goes away: its timer goes with it.
  Button->RepeatClick = true;
  Press(c.X, c.Y);
  Root->RemoveObject(Button);
  Wait(1000);
  EXPECT_EQ(Timers.ActiveTimers(), TimersBefore);
}

// ---------------------------------------------------------------------------------------------
// The pointer-style mark and the double-click picture

// Paints with the kit's rasteriser onto a picture, so a test can look at pixels.
class TRasterCanvas : public TvgNullCanvas {
 public:
  explicit TRasterCanvas(int AWidth, int AHeight) : Picture(AWidth, AHeight) { Picture.Clear(vgColorNull); }
  TvgBitmap Picture;

  void PushClip(const TvgRect& ARect) override { FClips.push_back(FClips.empty() ? ARect : FClips.back().Intersect(ARect)); }
  void PopClip() override { FClips.pop_back(); }
  void ClearRect(const TvgRect& ARect) override { TvgRaster::Clear(Surface(), Clip(), ARect); }
  void FillRect(const TvgRect& ARect, float ARX, float ARY, const TvgBrush& ABrush, float AOpacity) override {
    FRaster.FillBox(Surface(), Clip(), ARect, ARX, ARY, true, ABrush, ARect, AOpacity);
  }
  void DrawBitmap(const TvgBitmap& ABitmap, const TvgRect&, const TvgRect& ADest, float AOpacity) override {
    const TvgRect c = Clip();
    TvgRaster::Blit(Surface(), {int(c.Left), int(c.Top), int(c.Right), int(c.Bottom)}, ABitmap, int(ADest.Left),
                    int(ADest.Top), AOpacity);
  }

 private:
  TvgSurface Surface() { return TvgSurface::Of(Picture); }
  TvgRect Clip() const {
    return FClips.empty() ? TvgRect{0, 0, float(Picture.Width()), float(Picture.Height())} : FClips.back();
  }
  TvgRaster FRaster;
  std::vector<TvgRect> FClips;
};

using PointerStripTest = SpeedKitFixture;

TEST_F(PointerStripTest, TheSelectionMarkShowsGreenAroundTheChosenPicture) {
  Scene.Transparency = true;
  // The strip: pictures 50 wide side by side; a cursor picture is mostly transparent.
  auto* strip = Place<TvgScrollBox>(Root, 64, 10, 301, 52);
  std::vector<TvgImage*> pictures;
  for (int n = 0; n < 3; ++n) {
    auto* picture = Place<TvgImage>(strip->Content(), float(n) * 50 + 1, 0, 50, 52, vaLeft);
    picture->Bitmap.SetSize(32, 32);
    picture->Bitmap.Clear(vgColorNull);
    for (int y = 0; y < 20; ++y) picture->Bitmap.SetPixel(0, y, 0xFFFFFFFF);  // the arrow's edge
    picture->WrapMode = vgImageOriginal;
    pictures.push_back(picture);
  }
  TRasterCanvas first(695, 534);
  Scene.Paint(first);

  auto* mark = pictures[1]->Add<TvgShadowEffect>();
  mark->ShadowColor = 0xFF27F90E;
  mark->Opacity = 1;
  const TvgRect chosen = pictures[1]->AbsoluteRect();
  EXPECT_GT(Scene.InvalidBounds().Right, chosen.Right + 2) << "the mark's repaint reaches past the picture";
  TRasterCanvas marked(695, 534);
  Scene.InvalidateAll();
  Scene.Paint(marked);
  auto green = [](const TvgBitmap& APicture, float AX, float AY) {
    const uint32_t p = APicture.Pixel(int(AX), int(AY));
    return ((p >> 24) & 0xFF) >= 128 && ((p >> 8) & 0xFF) >= 128 && ((p >> 16) & 0xFF) < 80;
  };
  // Behind the transparent picture, and spilling past its right edge onto the next one.
  EXPECT_TRUE(green(marked.Picture, chosen.Left + 25, chosen.Top + 25));
  EXPECT_TRUE(green(marked.Picture, chosen.Right + 1, chosen.Top + 25));
  EXPECT_FALSE(green(first.Picture, chosen.Left + 25, chosen.Top + 25));
  EXPECT_FALSE(green(marked.Picture, pictures[0]->AbsoluteRect().Left + 25, chosen.Top + 25))
      << "only the chosen picture is marked";

  // Moved to another picture: both places are repainted.
  Scene.Paint(marked);
  auto moved = pictures[1]->RemoveObject(mark);
  pictures[2]->AddObject(std::move(moved));
  EXPECT_TRUE(Scene.InvalidBounds().Intersects(chosen));
  EXPECT_TRUE(Scene.InvalidBounds().Intersects(pictures[2]->AbsoluteRect()));
}

TEST_F(PointerStripTest, ADoubleClickOnTheTestPictureReachesItThroughItsListItem) {
  auto* list = Place<TvgListBox>(Root, 295, 65, 104, 59);
  list->ScrollBarSize = 0;
  auto* item = Place<TvgListBoxItem>(list->Content(), 0, 0, 102, 100);
  item->HitTest = false;
  auto* picture = Place<TvgImage>(item, 0, -50, 102, 172);
  int doubles = 0, listDoubles = 0;
  picture->OnDblClick = [&](TvgObject*) { ++doubles; };
  list->OnDblClick = [&](TvgObject*) { ++listDoubles; };
  Scene.Layout();
  const TvgPoint at = list->AbsoluteRect().Center();
  ASSERT_EQ(Scene.ObjectAtPoint(at), picture);
  Press(at.X, at.Y);
  Release(at.X, at.Y);
  Press(at.X, at.Y, ssDouble);
  Release(at.X, at.Y);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(listDoubles, 0);
  // A second double click within the animation plays it again.
  Press(at.X, at.Y);
  Release(at.X, at.Y);
  Press(at.X, at.Y, ssDouble);
  Release(at.X, at.Y);
  EXPECT_EQ(doubles, 2);
}

}  // namespace
