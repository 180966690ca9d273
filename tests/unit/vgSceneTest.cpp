/*
 * Drives TvgScene through SceneFixture, whose Root, Scene and fake Host the tests fill with
 * objects by Place and then feed with layout, mouse, key, paint and timer calls. Layout, hit
 * testing, input routing with capture and focus, hints, repaint regions, style copies, translation
 * and popups are each judged by visible results. Those results are bounds, logs of handler calls,
 * recorded canvas ops, and the fake host's counters and popup windows. A popup shown modally runs
 * the test's Host.ModalAction while open, so checks on the popup scene happen inside that callback
 * and the returned result is checked after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../fakes/FakeSceneHost.h"
#include "../fakes/RecordingCanvas.h"
#include "platform/os/Screen.h"
#include "platform/vcl/Forms.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgLang.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "SceneFixture.h"

using namespace vg;

namespace {

using kovra::test::SceneFixture;

using SceneLayoutTest = SceneFixture;

// The configurator's frame: padding of an aligned child, margins, and the order of siblings.
TEST_F(SceneLayoutTest, AlignsTheWindowFrameLikeAForm) {
  // The expected rectangles imply a 695 × 534 root. Inner's padding of 37, 30, 38, 38 places inner
  // at 37, 30 and leaves it 620 × 466, so here padding spaces a child from its parent's edges.
  auto* back = Place<TvgRectangle>(Root, 0, 0, 10, 10, vaClient);
  auto* inner = Place<TvgRectangle>(back, 0, 0, 10, 10, vaClient);
  inner->SetPadding({37, 30, 38, 38});
  // Left-aligned siblings stack in order: left takes 0..161 and split takes 161..166. Right, the
  // client, takes the remaining 620 − 166 = 454.
  auto* left = Place<TvgLayout>(inner, 0, 0, 161, 10, vaLeft);
  auto* split = Place<TvgLayout>(inner, 200, 0, 5, 10, vaLeft);
  auto* right = Place<TvgLayout>(inner, 0, 0, 10, 10, vaClient);
  auto* top = Place<TvgLayout>(right, 0, 0, 10, 28, vaTop);
  auto* bottom = Place<TvgLayout>(right, 0, 0, 10, 39, vaBottom);
  auto* client = Place<TvgLayout>(right, 0, 0, 10, 10, vaClient);
  // Right-aligned siblings keep their order from right to left by their places.
  auto* close = Place<TvgLayout>(top, 400, 0, 36, 23, vaRight);
  // A right-aligned child takes its row's height less its top and bottom padding. So close is 28 −
  // 5 = 23 high, and it ends 5 short of the 454 edge at 449, which puts its left at 413.
  close->SetPadding({0, 0, 5, 5});
  auto* minimize = Place<TvgLayout>(top, 300, 0, 31, 23, vaRight);
  minimize->SetPadding({0, 0, 0, 5});
  // Language ends 30 short of minimize's left edge at 382, so it spans 262..352, and it is 28 − 5
  // − 5 = 18 high at top 5.
  auto* language = Place<TvgPopupBox>(top, 100, 0, 90, 18, vaRight);
  language->SetPadding({0, 5, 30, 5});
  // Restore Defaults, Apply, Discard from left to right.
  auto* cancel = Place<TvgLayout>(bottom, 400, 0, 100, 39, vaRight);
  // In the 454-wide bottom row, cancel ends at 454 − 10 = 444 and starts at 344. Ok fills 244..344
  // and restore fills 111..244.
  auto* ok = Place<TvgLayout>(bottom, 200, 0, 100, 39, vaRight);
  auto* restore = Place<TvgLayout>(bottom, 0, 0, 133, 39, vaRight);
  cancel->SetPadding({0, 0, 10, 0});
  Scene.Layout();

  struct Case {
    TvgVisualObject* Object;
    TvgRect Expected;
  } cases[] = {
      {inner, TvgRect::FromSize(37, 30, 620, 466)},
      {left, TvgRect::FromSize(0, 0, 161, 466)},
      {split, TvgRect::FromSize(161, 0, 5, 466)},
      {right, TvgRect::FromSize(166, 0, 454, 466)},
      {top, TvgRect::FromSize(0, 0, 454, 28)},
      {bottom, TvgRect::FromSize(0, 427, 454, 39)},
      {client, TvgRect::FromSize(0, 28, 454, 399)},
      {close, TvgRect::FromSize(413, 0, 36, 23)},
      {minimize, TvgRect::FromSize(382, 0, 31, 23)},
      {language, TvgRect::FromSize(262, 5, 90, 18)},
      {cancel, TvgRect::FromSize(344, 0, 100, 39)},
      {ok, TvgRect::FromSize(244, 0, 100, 39)},
      {restore, TvgRect::FromSize(111, 0, 133, 39)},
  };
  for (auto& c : cases) EXPECT_EQ(c.Object->BoundsRect(), c.Expected) << c.Object->ClassName();
  // Absolute x adds the offsets of the parents: 37 for inner, 166 for right and 413 inside top.
  EXPECT_EQ(close->AbsoluteRect(), TvgRect::FromSize(37 + 166 + 413, 30, 36, 23));

  // A hidden child gives its room back; margins shrink the room of every child.
  restore->SetVisible(false);
  // Bottom's left margin of 4 moves nothing that is aligned right. Right's left margin of 10
  // narrows top and client to 444 and moves them to x 10.
  bottom->SetMargins({4, 0, 0, 0});
  Scene.Layout();
  EXPECT_EQ(cancel->BoundsRect(), TvgRect::FromSize(344, 0, 100, 39));
  right->SetMargins({10, 0, 0, 0});
  Scene.Layout();
  EXPECT_EQ(top->BoundsRect(), TvgRect::FromSize(10, 0, 444, 28));
  EXPECT_EQ(client->BoundsRect(), TvgRect::FromSize(10, 28, 444, 399));
}

using SceneHitTest = SceneFixture;

TEST_F(SceneHitTest, FindsTheTopmostVisibleHitTestableObject) {
  // Absolute spans: under covers 10..110 and over 60..160 across, and fadedChild covers 310..330
  // by 20..40. Clip covers 300..350 by 200..250 and clipped covers 340..380, so only 340..350 of
  // clipped lies inside its parent.
  auto* panel = Place<TvgRectangle>(Root, 10, 10, 200, 100);
  panel->HitTest = false;
  auto* under = Place<TvgRectangle>(panel, 0, 0, 100, 100);
  auto* over = Place<TvgRectangle>(panel, 50, 0, 100, 100);
  auto* faded = Place<TvgRectangle>(Root, 300, 10, 100, 100);
  auto* fadedChild = Place<TvgRectangle>(faded, 10, 10, 20, 20);
  auto* clip = Place<TvgRectangle>(Root, 300, 200, 50, 50);
  clip->ClipChildren = true;
  clip->HitTest = false;
  auto* clipped = Place<TvgRectangle>(clip, 40, 0, 40, 40);
  auto* button = Place<TvgButton>(Root, 10, 300, 80, 24);

  struct Case {
    TvgPoint At;
    TvgVisualObject* Expected;
    const char* Why;
  } cases[] = {
      {{20, 20}, under, "only the lower sibling here"},
      {{70, 20}, over, "the later sibling lies on top"},
      {{205, 20}, nullptr, "no hit test on the panel itself"},
      {{315, 25}, fadedChild, "visible child"},
      {{345, 210}, clipped, "the part of a clipped child inside its parent"},
      {{360, 210}, nullptr, "the part of a clipped child outside its parent"},
      {{50, 310}, button, "a control, never its style's parts"},
      {{600, 500}, nullptr, "the root does not count when it has no hit test"},
  };
  // The root stops taking hits before any lookup, so points over empty space find nothing.
  Root->HitTest = false;
  for (auto& c : cases) EXPECT_EQ(Scene.ObjectAtPoint(c.At), c.Expected) << c.Why;

  faded->SetOpacity(0);
  EXPECT_EQ(Scene.ObjectAtPoint({315, 25}), nullptr) << "a transparent parent hides its children from input";
  // At half opacity, with its child hidden, the point falls through to faded itself, which still
  // takes hits.
  faded->SetOpacity(0.5f);
  fadedChild->SetVisible(false);
  EXPECT_EQ(Scene.ObjectAtPoint({315, 25}), faded);
  over->SetVisible(false);
  EXPECT_EQ(Scene.ObjectAtPoint({70, 20}), under);
}

using SceneInputTest = SceneFixture;

TEST_F(SceneInputTest, RoutesHoverPressCaptureAndClick) {
  Root->HitTest = false;
  auto* a = Place<TvgButton>(Root, 10, 10, 80, 24);
  auto* b = Place<TvgButton>(Root, 200, 10, 80, 24);
  std::vector<std::string> log;
  a->OnMouseEnter = [&](TvgObject*) { log.push_back("enter a"); };
  a->OnMouseLeave = [&](TvgObject*) { log.push_back("leave a"); };
  a->OnClick = [&](TvgObject*) { log.push_back("click a"); };
  a->OnMouseMove = [&](TvgObject*, TvgShiftState, float x, float) { log.push_back("move a " + std::to_string(int(x))); };
  b->OnClick = [&](TvgObject*) { log.push_back("click b"); };
  b->OnMouseEnter = [&](TvgObject*) { log.push_back("enter b"); };

  // Handlers get coordinates relative to the object: 20 in the scene is 10 inside a, which starts
  // at 10.
  Scene.MouseMove(0, 20, 20);
  Scene.MouseDown(mbLeft, ssLeft, 20, 20);
  EXPECT_TRUE(Host.Captured);
  EXPECT_TRUE(a->IsPressing());
  // Dragging off the pressed button keeps its capture; it is no longer hovered, and b is not.
  Scene.MouseMove(ssLeft, 220, 20);
  EXPECT_FALSE(a->IsMouseOver());
  EXPECT_FALSE(b->IsMouseOver());
  Scene.MouseUp(mbLeft, 0, 220, 20);  // released off it: no click
  EXPECT_FALSE(Host.Captured);
  // Releasing the capture works out hover again, so b is entered only now and not during the drag.
  EXPECT_TRUE(b->IsMouseOver());
  fakes::ClickAt(Scene, a);
  // The last three entries come from ClickAt, which enters a and moves to local 40, half of a's 80
  // width, before the click. No leave of b appears because b has no OnMouseLeave handler.
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "move a 10", "leave a", "move a 210", "enter b", "enter a",
                                           "move a 40", "click a"}));
  EXPECT_EQ(Scene.Focused(), a);
  EXPECT_EQ(Host.DragCalls, 0);
}

TEST_F(SceneInputTest, DragsTheWindowOnlyFromEmptyAreas) {
  // Back fills the root and takes no hits, so presses on empty parts of the window fall through to
  // the frame, which starts a drag.
  auto* back = Place<TvgRectangle>(Root, 0, 0, 10, 10, vaClient);
  back->HitTest = false;
  Root->HitTest = false;
  auto* label = Place<TvgLabel>(back, 10, 100, 100, 20);
  auto* button = Place<TvgButton>(back, 10, 10, 80, 24);
  auto* disabled = Place<TvgButton>(back, 200, 10, 80, 24);
  disabled->SetEnabled(false);
  int disabledClicks = 0;
  disabled->OnClick = [&](TvgObject*) { ++disabledClicks; };

  struct Case {
    TvgPoint At;
    TvgMouseButton Button;
    int Drags;
  } cases[] = {
      {{400, 400}, mbLeft, 1},   // the frame
      {{20, 105}, mbLeft, 1},    // a label takes no input
      {{20, 20}, mbLeft, 0},     // a control
      {{210, 20}, mbLeft, 0},    // a disabled control swallows the press
      {{400, 400}, mbRight, 0},  // only the left button moves windows
  };
  for (auto& c : cases) {
    // Each case starts from zero drags and makes a full press and release at one point.
    Host.DragCalls = 0;
    Scene.MouseDown(c.Button, 0, c.At.X, c.At.Y);
    Scene.MouseUp(c.Button, 0, c.At.X, c.At.Y);
    EXPECT_EQ(Host.DragCalls, c.Drags) << c.At.X << "," << c.At.Y;
  }
  EXPECT_EQ(disabledClicks, 0);
  (void)label;
  (void)button;

  Host.DragCalls = 0;
  // With the scene disabled, even a press on the frame starts no drag.
  Scene.SetEnabled(false);
  Scene.MouseDown(mbLeft, 0, 400, 400);
  EXPECT_EQ(Host.DragCalls, 0) << "a disabled scene takes no input at all";
}

TEST_F(SceneInputTest, KeysGoToTheFocusedControlAndHandlersCanSwallowThem) {
  auto* box = Place<TvgPopupBox>(Root, 10, 10, 90, 18);
  box->SetItems({"English", "简体中文", "繁體中文"});
  int changes = 0;
  box->OnChange = [&](TvgObject*) { ++changes; };
  box->SetFocus();
  // KeyDown takes the key and the character by reference, so a handler may zero them to stop
  // further handling.
  uint16_t key = vgKeyDown;
  char32_t ch = 0;
  // Down moves the box to item 0 and fires OnChange once.
  Scene.KeyDown(key, ch, 0);
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(changes, 1);

  // The language box's handler zeroes every key, so nothing changes the language.
  box->OnKeyDown = [](TvgObject*, uint16_t& k, char32_t& c, TvgShiftState) { k = 0, c = 0; };
  // Keys that would move, open or confirm the box are all zeroed by the handler before the box can
  // act on them.
  for (uint16_t k : {vgKeyDown, vgKeyUp, vgKeyReturn, vgKeySpace}) {
    key = k;
    Scene.KeyDown(key, ch, 0);
  }
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(box->IsOpen());

  auto* button = Place<TvgButton>(Root, 10, 100, 80, 24);
  int clicks = 0;
  button->OnClick = [&](TvgObject*) { ++clicks; };
  button->SetFocus();
  key = vgKeyReturn;
  // Return on a focused button counts as a click.
  Scene.KeyDown(key, ch, 0);
  EXPECT_EQ(clicks, 1);
}

// Clicks are not the controls' alone: a shape, a picture or a layout gets OnClick and
// OnDblClick under the same rules as a button.
TEST_F(SceneInputTest, AnyObjectTakesClicksAndDoubleClicks) {
  auto* shape = Place<TvgRectangle>(Root, 10, 10, 100, 60);
  auto* decoration = Place<TvgRectangle>(shape, 0, 0, 20, 20);
  decoration->HitTest = false;  // the shape below takes its clicks
  int clicks = 0, doubles = 0, decorationClicks = 0;
  shape->OnClick = [&](TvgObject*) { ++clicks; };
  shape->OnDblClick = [&](TvgObject*) { ++doubles; };
  decoration->OnClick = [&](TvgObject*) { ++decorationClicks; };
  // Each case resets the counters and runs one gesture. The shape spans 10..110 by 10..70, so 50,
  // 40 lies inside it and 300, 300 outside.
  struct Case {
    const char* What;
    std::function<void()> Act;
    int Clicks, Doubles;
  } cases[] = {
      {"press and release inside", [&] { fakes::ClickAt(Scene, shape); }, 1, 0},
      {"on a part that takes no input", [&] { fakes::ClickAt(Scene, decoration); }, 1, 0},
      {"released outside",
       [&] {
         Scene.MouseDown(mbLeft, ssLeft, 50, 40);
         Scene.MouseUp(mbLeft, 0, 300, 300);
       },
       0, 0},
      {"the capture lost before the release",
       [&] {
         Scene.MouseDown(mbLeft, ssLeft, 50, 40);
         // CancelMode drops the capture, so the release that follows is no click.
         Scene.CancelMode();
         Scene.MouseUp(mbLeft, 0, 50, 40);
       },
       0, 0},
      {"the right button",
       [&] {
         Scene.MouseDown(mbRight, ssRight, 50, 40);
         Scene.MouseUp(mbRight, 0, 50, 40);
       },
       0, 0},
      {"a double click",
       [&] {
         fakes::ClickAt(Scene, shape);
         // The second press carries ssDouble: it still counts as a click and adds one double
         // click.
         fakes::ClickAt(Scene, shape, ssDouble);
       },
       2, 1},
  };
  for (const Case& c : cases) {
    clicks = doubles = 0;
    c.Act();
    EXPECT_EQ(clicks, c.Clicks) << c.What;
    EXPECT_EQ(doubles, c.Doubles) << c.What;
  }
  EXPECT_EQ(decorationClicks, 0);
}

TEST_F(SceneInputTest, HintShowsAfterThePauseAndGoesOnLeavePressOrKey) {
  vcl::Application.Initialize();
  auto& ws = fakes::HeadlessWidgetSet();
  // Moves the headless clock and runs the message loop, so timers that are due fire.
  auto wait = [&](uint32_t AMilliseconds) {
    ws.AdvanceTime(AMilliseconds);
    vcl::Application.ProcessMessages();
  };
  auto* apply = Place<TvgButton>(Root, 10, 10, 80, 24);
  apply->Hint = "Stores the profile";
  auto* icon = Place<TvgRectangle>(Root, 200, 10, 40, 40);
  icon->Hint = "Hidden hint";
  icon->ShowHint = false;
  Host.Cursor = {300, 400};
  const size_t children = Root->ChildrenCount();

  // Resting on the button: nothing before the pause, the hint below the pointer after it; the
  // pointer moving on the same button does not start the wait over.
  Scene.MouseMove(0, 20, 20);
  wait(300);
  Scene.MouseMove(0, 30, 20);
  // This reaches 300 + 199 = 499 ms since the first move, because the second move on the same
  // button did not restart the wait. One more millisecond reaches 500.
  wait(199);
  EXPECT_EQ(Scene.HintPopup(), nullptr);
  wait(1);
  ASSERT_NE(Scene.HintPopup(), nullptr);
  EXPECT_TRUE(Scene.HintPopup()->IsOpen());
  EXPECT_EQ(Scene.HintText(), "Stores the profile");
  // The hint opens at the host's cursor of 300, 400: the same left and 20 lower.
  EXPECT_EQ(Scene.HintPopup()->ScreenRect().Left, 300);
  EXPECT_EQ(Scene.HintPopup()->ScreenRect().Top, 420);
  EXPECT_EQ(Scene.ObjectAtPoint({20, 20}), apply) << "the hint takes no input from the scene";

  struct Case {
    const char* What;
    std::function<void()> Act;
  } cases[] = {
      {"the pointer leaves", [&] { Scene.MouseMove(0, 400, 300); }},
      {"the pointer leaves the window", [&] { Scene.MouseLeave(); }},
      {"a button is pressed", [&] { Scene.MouseDown(mbLeft, ssLeft, 20, 20); Scene.MouseUp(mbLeft, 0, 20, 20); }},
      {"a key is pressed",
       [&] {
         uint16_t key = 'A';
         char32_t ch = 0;
         Scene.KeyDown(key, ch, 0);
       }},
      {"the scene is disabled", [&] { Scene.SetEnabled(false); }},
  };
  // Each case first builds an open hint again: leave, come back, then wait the full 500 ms.
  for (const Case& c : cases) {
    Scene.SetEnabled(true);
    Scene.MouseMove(0, 400, 300);
    Scene.MouseMove(0, 20, 20);
    wait(500);
    ASSERT_NE(Scene.HintPopup(), nullptr) << c.What;
    fakes::TFakeSceneHost* shown = Host.Popups->back();
    c.Act();
    EXPECT_EQ(Scene.HintPopup(), nullptr) << c.What;
    // Dismissing adds nothing to the root and opens no new host window; the last window is still
    // the one that was shown.
    EXPECT_EQ(Root->ChildrenCount(), children) << c.What;
    EXPECT_EQ(Host.Popups->back(), shown) << c.What;
    wait(1000);
    EXPECT_EQ(Scene.HintPopup(), nullptr) << c.What << ": the pending hint is cancelled too";
  }
  Scene.SetEnabled(true);

  // A part without a hint shows its parent's; a hint turned off shows nothing.
  Scene.MouseMove(0, 400, 300);
  // The point 220, 20 lies on icon, whose ShowHint is off, so nothing shows even after a second.
  Scene.MouseMove(0, 220, 20);
  wait(1000);
  EXPECT_EQ(Scene.HintPopup(), nullptr);
  // Part has no hint of its own and lies on apply at 12..22, so the hint shown is apply's.
  auto* part = Place<TvgRectangle>(apply, 2, 2, 10, 10);
  Scene.MouseMove(0, 14, 14);
  ASSERT_EQ(Scene.Hovered(), part);
  wait(500);
  EXPECT_EQ(Scene.HintText(), "Stores the profile");
  // The object going away takes its hint along.
  Root->RemoveObject(apply);
  EXPECT_EQ(Scene.HintPopup(), nullptr);
  // No timer is left running once the hovered object is removed.
  EXPECT_EQ(ws.ActiveTimers(), 0u);
}

TEST_F(SceneInputTest, DoubleClickAndWheelReachTheRightObjects) {
  auto* list = Place<TvgRectangle>(Root, 10, 10, 100, 60);
  // The image spans −40..132 down, well past its parent's 60, and it covers the point 20, 20.
  auto* image = Place<TvgImage>(list, 0, -50, 102, 172);
  int dbl = 0, wheel = 0;
  image->OnDblClick = [&](TvgObject*) { ++dbl; };
  list->OnMouseWheel = [&](TvgObject*, TvgShiftState, int delta, bool& handled) {
    wheel += delta;
    handled = true;
  };
  Scene.MouseDown(mbLeft, ssLeft, 20, 20);
  Scene.MouseUp(mbLeft, 0, 20, 20);
  // The second press carries ssDouble and reaches the image's OnDblClick.
  Scene.MouseDown(mbLeft, ssLeft | ssDouble, 20, 20);
  Scene.MouseUp(mbLeft, 0, 20, 20);
  EXPECT_EQ(dbl, 1);
  // The image takes no wheel, so its parent gets it.
  EXPECT_TRUE(Scene.MouseWheel(0, -120, 20, 20));
  EXPECT_EQ(wheel, -120);
}

TEST_F(SceneInputTest, ForgetsObjectsThatGoAwayWhileHoveredOrCaptured) {
  auto* button = Place<TvgButton>(Root, 10, 10, 80, 24);
  button->OnMouseDown = [&](TvgObject*, TvgMouseButton, TvgShiftState, float, float) {
    Root->RemoveObject(button);  // destroyed here
  };
  Scene.MouseMove(0, 20, 20);
  ASSERT_EQ(Scene.Hovered(), button);
  // The press runs the handler that removes the button, so hover, the scene's capture and the
  // host's capture must all be cleared.
  Scene.MouseDown(mbLeft, ssLeft | ssDouble, 20, 20);
  EXPECT_EQ(Scene.Hovered(), nullptr);
  EXPECT_EQ(Scene.Captured(), nullptr);
  EXPECT_FALSE(Host.Captured);
  // These last calls carry no checks; they must not reach the removed button.
  Scene.MouseUp(mbLeft, 0, 20, 20);
  Scene.MouseMove(0, 25, 25);
}

TEST_F(SceneInputTest, HoverRepaintsOnlyTheButtonsThatChange) {
  fakes::TRecordingCanvas canvas;
  auto* a = Place<TvgBitmapStateButton>(Root, 10, 10, 80, 24);
  auto* b = Place<TvgBitmapStateButton>(Root, 400, 300, 80, 24);
  for (auto* button : {a, b}) {
    button->Bitmap.SetSize(80, 24);
    button->BitmapHot.SetSize(80, 24);
    button->BitmapDown.SetSize(80, 24);
  }
  Scene.Paint(canvas);
  // After a full paint no region is left to redraw.
  ASSERT_TRUE(Scene.InvalidRects().empty());

  Scene.MouseMove(0, 20, 20);
  EXPECT_EQ(a->State(), vgStateHot);
  EXPECT_EQ(&a->CurrentBitmap(), &a->BitmapHot);
  Scene.MouseMove(0, 410, 310);
  EXPECT_EQ(a->State(), vgStateNormal);
  EXPECT_EQ(b->State(), vgStateHot);
  ASSERT_EQ(Scene.InvalidRects().size(), 2u);
  // One rectangle is for a losing hover and one for b gaining it. Each is at most 84 × 28, which
  // is the 80 × 24 button plus two pixels on each side.
  EXPECT_LT(Scene.InvalidArea(), 2 * 84 * 28 + 1);
  canvas.Ops.clear();
  Scene.Paint(canvas);
  // The rectangle 150..350 by 100..250 lies between the two buttons.
  EXPECT_EQ(canvas.CountIn(TvgRect::FromSize(150, 100, 200, 150)), 0u) << "nothing between them is drawn";
  EXPECT_GT(canvas.CountIn(b->AbsoluteRect()), 0u);

  Scene.MouseDown(mbLeft, ssLeft, 410, 310);
  EXPECT_EQ(&b->CurrentBitmap(), &b->BitmapDown);
  // StaysPressed is set between press and release, so the release leaves b down even after the
  // pointer moves away.
  b->StaysPressed = true;
  Scene.MouseUp(mbLeft, 0, 410, 310);
  Scene.MouseMove(0, 600, 500);
  EXPECT_EQ(b->State(), vgStateDown) << "a button that stays pressed shows it";
}

// ---------------------------------------------------------------------------------------------

using SceneStyleTest = SceneFixture;

TEST_F(SceneStyleTest, ControlsCloneTheirStyleAndFindItsParts) {
  TvgResources skin;
  auto style = std::make_unique<TvgLayout>();
  style->StyleName = "MyButton2";
  auto* bg = style->Add<TvgRectangle>();
  bg->StyleName = "background";
  bg->SetAlign(vaClient);
  bg->Fill = TvgBrush::Solid(0xFF102030);
  auto* text = style->Add<TvgText>();
  text->StyleName = "text";
  text->SetAlign(vaClient);
  text->Fill = TvgBrush::Solid(0xFFFFFFFF);
  // AddStyle takes the template and returns it; controls that name MyButton2 get copies of its
  // children.
  TvgObject* tmpl = skin.AddStyle(std::move(style));
  Scene.SetStyle(&skin);

  auto* apply = Place<TvgButton>(Root, 10, 10, 100, 39);
  apply->SetResource("MyButton2");
  apply->SetText("Apply");
  auto* discard = Place<TvgButton>(Root, 120, 10, 100, 39);
  discard->SetResource("MyButton2");
  auto* unknown = Place<TvgButton>(Root, 240, 10, 100, 39);
  unknown->SetResource("NoSuchStyle");
  Scene.Layout();

  auto* applyText = dynamic_cast<TvgText*>(apply->FindStyleResource("text"));
  ASSERT_NE(applyText, nullptr);
  // Each control holds its own copy, distinct from the template and from discard's.
  EXPECT_NE(applyText, text) << "a copy, not the template";
  EXPECT_NE(applyText, discard->FindStyleResource("text"));
  EXPECT_EQ(applyText->Text(), "Apply");
  EXPECT_EQ(applyText->Fill.Color, 0xFFFFFFFFu);
  EXPECT_EQ(applyText->BoundsRect(), TvgRect::FromSize(0, 0, 100, 39)) << "the copy fills the control";
  EXPECT_TRUE(applyText->IsStyleElement());
  EXPECT_EQ(apply->FindStyleResource("background")->AsVisual()->AbsoluteRect(), apply->AbsoluteRect());
  // Changing the template after the copies were made leaves the copies as they were.
  bg->Fill.Color = 0xFFFF0000;
  EXPECT_EQ(dynamic_cast<TvgRectangle*>(apply->FindStyleResource("background"))->Fill.Color, 0xFF102030u);
  // An unknown resource name still yields parts: a text and a TvgRectangle background.
  ASSERT_NE(unknown->FindStyleResource("text"), nullptr) << "an unknown style name falls back to the default look";
  EXPECT_EQ(unknown->FindStyleResource("background")->AsVisual()->ClassName(), "TvgRectangle");

  // New resources restyle every control; the clone of a control does not copy its style.
  TvgResources other;
  auto plain = std::make_unique<TvgLayout>();
  plain->StyleName = "MyButton2";
  plain->Add<TvgText>()->StyleName = "text";
  other.AddStyle(std::move(plain));
  Scene.SetStyle(&other);
  Scene.Layout();
  // The second skin's MyButton2 has no background, so after restyling none is found. The control's
  // text carries over to the new text part.
  EXPECT_EQ(apply->FindStyleResource("background"), nullptr);
  EXPECT_EQ(dynamic_cast<TvgText*>(apply->FindStyleResource("text"))->Text(), "Apply");
  auto copy = apply->Clone();
  // A clone copies the control's own properties but not its style parts.
  EXPECT_EQ(copy->ChildrenCount(), 0u);
  EXPECT_EQ(dynamic_cast<TvgButton*>(copy.get())->Text(), "Apply");
  EXPECT_EQ(Scene.Root()->FindName(""), nullptr);
  (void)tmpl;
}

// A drop-down list stacks its rows from the top; its style's background still spans the list.
TEST_F(SceneStyleTest, StyleCoversTheWholeControlWhateverItsChildrenTake) {
  auto* list = Place<TvgControl>(Root, 10, 10, 90, 59);
  list->SetResource("popupliststyle");
  // Margins of 1 inset the style's background to 88 × 57 at 11, 11, and the rows stack from the
  // top inside the same margins.
  list->SetMargins({1, 1, 1, 1});
  for (int i = 0; i < 3; ++i) Place<TvgRectangle>(list, 0, i * 19.0f, 88, 19)->SetAlign(vaTop);
  Scene.Layout();
  ASSERT_NE(list->FindStyleResource("background"), nullptr);
  EXPECT_EQ(list->FindStyleResource("background")->AsVisual()->AbsoluteRect(), TvgRect::FromSize(11, 11, 88, 57));
  // The style's part comes first among the children, so Child(3) is the third row, with its top at
  // 11 + 2 × 19 = 49.
  EXPECT_EQ(list->Child(3)->AsVisual()->AbsoluteRect(), TvgRect::FromSize(11, 49, 88, 19)) << "rows stay stacked";
}

TEST_F(SceneStyleTest, TextsFollowTheActiveLanguage) {
  std::map<std::string, std::string> zh = {{"Apply", "应用"}, {"Key Assignment", "按键设置"}};
  auto* apply = Place<TvgButton>(Root, 10, 10, 100, 39);
  apply->SetText("Apply");
  auto* group = Place<TvgGroupBox>(Root, 10, 100, 300, 200);
  group->SetText("Key Assignment");
  auto* name = Place<TvgLabel>(Root, 10, 400, 100, 20);
  name->SetText("Apply");
  // This label keeps its text untranslated.
  name->SetAutoTranslate(false);
  fakes::TRecordingCanvas canvas;
  Scene.Paint(canvas);
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"Apply", "Key Assignment", "Apply"}));

  // Setting a translator invalidates the scene, and the label with translation off still draws
  // Apply.
  SetSceneTranslator([&](const std::string& s) { return zh.count(s) ? zh[s] : s; });
  EXPECT_FALSE(Scene.InvalidRects().empty()) << "a language change repaints the scene";
  canvas.Ops.clear();
  Scene.Paint(canvas);
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"应用", "按键设置", "Apply"}));
  zh["Apply"] = "套用";
  // RetranslateScenes picks up the changed entry in the map.
  RetranslateScenes();
  canvas.Ops.clear();
  Scene.Paint(canvas);
  EXPECT_EQ(canvas.Texts().front(), "套用");
  SetSceneTranslator(nullptr);

  // The language component's active table is what scenes show by default.
  auto table = std::make_shared<TvgSortedStrings>();
  // Table entries are written as source=translation.
  table->Add("Apply=應用");
  ActivateLangTable(table);
  canvas.Ops.clear();
  Scene.Paint(canvas);
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"應用", "Key Assignment", "Apply"}));
  // With no table active, texts show as written.
  ActivateLangTable(nullptr);
  canvas.Ops.clear();
  Scene.Paint(canvas);
  EXPECT_EQ(canvas.Texts().front(), "Apply");
}

// ---------------------------------------------------------------------------------------------

using ScenePopupTest = SceneFixture;

TEST_F(ScenePopupTest, MessagePopupReturnsTheButtonPressedAndDisablesTheScene) {
  // The target spans −1..694 across and 30..45 down, and the popup is centred on it and placed
  // below it.
  auto* target = Place<TvgLabel>(Root, -1, 30, 695, 15);
  struct Case {
    TvgMsgDlgBtn Press;
    int Expected;
  } cases[] = {{vgMbYes, mrYes}, {vgMbNo, mrNo}};
  for (auto& c : cases) {
    // ModalAction runs while the popup is shown modally. What it sees of the main scene is
    // recorded for checks after Show returns.
    bool sceneWasEnabled = true;
    *Host.ModalAction = [&](TvgScene& popupScene) {
      sceneWasEnabled = Scene.Enabled();
      auto* popup = dynamic_cast<TvgMessagePopup*>(popupScene.Root());
      ASSERT_NE(popup, nullptr);
      ASSERT_EQ(popup->FindName("MessageText")->ClassName(), "TvgLabel");
      fakes::ClickAt(popupScene, popup->Button(c.Press));
    };
    int result = TvgMessagePopup::Show("Warning", "Discard the changes?", vgMsgWarning, {vgMbYes, vgMbNo}, nullptr,
                                       target, &Scene);
    EXPECT_EQ(result, c.Expected);
    EXPECT_FALSE(sceneWasEnabled);
    EXPECT_TRUE(Scene.Enabled());
    EXPECT_EQ(Root->ChildrenCount(), 1u) << "the popup is gone afterwards";
  }

  // Placed below the centre of its target, on screen; Escape cancels.
  TvgRect placed;
  bool yesLeftOfNo = false;
  *Host.ModalAction = [&](TvgScene& popupScene) {
    auto* popup = dynamic_cast<TvgMessagePopup*>(popupScene.Root());
    placed = popup->ScreenRect();
    yesLeftOfNo = popup->Button(vgMbYes)->AbsoluteRect().Right <= popup->Button(vgMbNo)->AbsoluteRect().Left;
    uint16_t key = vgKeyEscape;
    char32_t ch = 0;
    popupScene.KeyDown(key, ch, 0);
  };
  EXPECT_EQ(TvgMessagePopup::Show("Warning", "Text", vgMsgWarning, {vgMbYes, vgMbNo}, nullptr, target, &Scene), mrCancel);
  EXPECT_TRUE(yesLeftOfNo);
  // The expected numbers put the scene at screen 100, 200. The top is 200 plus the target's bottom
  // of 45, and the centre x is 100 − 1 + 695/2.
  EXPECT_EQ(placed.Top, 200 + 45);
  EXPECT_NEAR(placed.Left + placed.Width() / 2, 100 - 1 + 695 / 2.0f, 0.5f);
  EXPECT_TRUE(Host.Popups->back() != nullptr);

  // Clicks on the disabled main scene change nothing while it is open.
  auto* button = Place<TvgButton>(Root, 10, 100, 80, 24);
  int clicks = 0;
  button->OnClick = [&](TvgObject*) { ++clicks; };
  *Host.ModalAction = [&](TvgScene& popupScene) {
    // This click on the disabled main scene happens while the popup is open, and it must not reach
    // the button.
    fakes::ClickAt(Scene, button);
    fakes::ClickAt(popupScene, dynamic_cast<TvgMessagePopup*>(popupScene.Root())->Button(vgMbOK));
  };
  EXPECT_EQ(TvgMessagePopup::Show("Note", "Text", vgMsgWarning, {vgMbOK}, nullptr, target, &Scene), mrOk);
  EXPECT_EQ(clicks, 0);
}

// The popup's window takes the keyboard and its first button has the focus, so the keys of a
// message box work while the scene behind it is disabled.
TEST_F(ScenePopupTest, MessagePopupAnswersReturnAndEscape) {
  auto* target = Place<TvgLabel>(Root, 0, 30, 200, 15);
  struct Case {
    uint16_t Key;
    int Expected;
  } cases[] = {{vgKeyReturn, mrYes}, {vgKeyEscape, mrCancel}};
  for (auto& c : cases) {
    bool focusTaken = false;
    std::string focused;
    *Host.ModalAction = [&](TvgScene& popupScene) {
      // FocusTaken is read from the newest host window, the popup's, during the modal run.
      focusTaken = Host.Popups->back()->FocusTaken;
      auto* popup = dynamic_cast<TvgMessagePopup*>(popupScene.Root());
      focused = popupScene.Focused() == popup->Button(vgMbYes) ? "Yes" : "other";
      uint16_t key = c.Key;
      char32_t ch = 0;
      popupScene.KeyDown(key, ch, 0);
    };
    EXPECT_EQ(TvgMessagePopup::Show("Question", "Apply?", vgMsgConfirmation, {vgMbYes, vgMbNo}, nullptr, target, &Scene),
              c.Expected);
    EXPECT_TRUE(focusTaken);
    EXPECT_EQ(focused, "Yes");
  }
}

// The box holds what it shows, whatever the length or script of its texts: the caption, the
// wrapped text and every button stand inside the box the style draws, each text in a place at
// least its measured size; a long text makes the box taller, not wider than a readable line.
TEST_F(ScenePopupTest, MessagePopupHoldsItsTextsAndButtonsInsideItsBox) {
  auto* target = Place<TvgLabel>(Root, -1, 30, 695, 15);
  std::string longText, longChinese;
  for (int i = 0; i < 4; ++i) {
    longText += "At least one \"Click\" to be retained,otherwise the system will not work properly. ";
    longChinese += "至少需要保留一个“单击”，否则系统将无法正常工作。";
  }
  struct Case {
    const char* Name;
    std::string Caption, Text;
    std::vector<TvgMsgDlgBtn> Buttons;
    bool Wraps;
  } cases[] = {
      {"short", "Warning!", "Text", {vgMbOK}, false},
      {"long", "Restore to defaults", longText, {vgMbYes, vgMbNo}, true},
      {"chinese", "警告！", "如果选择“是”，所有设置都将恢复为默认值！", {vgMbYes, vgMbNo}, false},
      {"long chinese", "恢复默认值", longChinese, {vgMbOK}, true},
      {"long caption, many buttons", "A caption far longer than the text under it, on one line", "Apply?",
       {vgMbYes, vgMbNo, vgMbYesToAll, vgMbNoToAll, vgMbCancel}, false},
  };
  // Measures each text so that its needed size can be compared with the place it got.
  TvgNullCanvas measure;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bool checked = false;
    *Host.ModalAction = [&](TvgScene& popupScene) {
      // Layout runs first, so the rectangles read below are the final ones.
      popupScene.Layout();
      auto* popup = dynamic_cast<TvgMessagePopup*>(popupScene.Root());
      ASSERT_NE(popup, nullptr);
      checked = true;
      EXPECT_EQ(popupScene.Width(), popup->Width()) << "the window is the popup's size";
      auto* frame = dynamic_cast<TvgControl*>(popup->FindName("MessageFrame"));
      ASSERT_NE(frame, nullptr);
      auto* background = frame->FindStyleResource("background");
      ASSERT_NE(background, nullptr);
      const TvgRect box = background->AsVisual()->AbsoluteRect();
      auto inside = [&](const TvgRect& r) {
        return r.Left >= box.Left && r.Top >= box.Top && r.Right <= box.Right && r.Bottom <= box.Bottom;
      };
      for (const char* name : {"MessageCaption", "MessageText"}) {
        auto* label = dynamic_cast<TvgLabel*>(popup->FindName(name));
        ASSERT_NE(label, nullptr);
        const TvgRect r = label->AbsoluteRect();
        // A word-wrapped label is measured at its own width; other labels are measured on one
        // line.
        const TvgSize needed =
            measure.MeasureText(label->Text(), label->Font(), label->WordWrap() ? r.Width() : 0, label->WordWrap());
        EXPECT_TRUE(inside(r)) << name << " stands out of the box";
        EXPECT_LE(needed.Width, r.Width()) << name << " is cut at the side";
        EXPECT_LE(needed.Height, r.Height()) << name << " is cut at the bottom";
        if (std::string(name) == "MessageText") {
          // A needed height above 1.25 × 11 = 13.75 counts as more than one line.
          EXPECT_EQ(needed.Height > 1.25f * 11, c.Wraps) << "wrapped onto more than one line";
        }
      }
      // Buttons are checked in the order given and must not overlap from left to right.
      float lastRight = box.Left;
      for (TvgMsgDlgBtn b : c.Buttons) {
        TvgButton* button = popup->Button(b);
        ASSERT_NE(button, nullptr);
        const TvgRect r = button->AbsoluteRect();
        EXPECT_TRUE(inside(r)) << TvgMessagePopup::CaptionOf(b) << " stands out of the box";
        EXPECT_GE(r.Left, lastRight) << TvgMessagePopup::CaptionOf(b) << " overlaps the one before";
        EXPECT_LE(measure.MeasureText(button->Text(), button->Font(), 0, false).Width, r.Width());
        lastRight = r.Right;
      }
      if (c.Wraps) {
        EXPECT_LE(popup->Width(), 440) << "wider than a readable line";
      }
      // Escape closes the popup, so Show returns and the next case can run.
      uint16_t key = vgKeyEscape;
      char32_t ch = 0;
      popupScene.KeyDown(key, ch, 0);
    };
    TvgMessagePopup::Show(c.Caption, c.Text, vgMsgWarning, c.Buttons, nullptr, target, &Scene);
    EXPECT_TRUE(checked);
  }
}

// An open popup moves and resizes with its window and scene; placed where it would leave the
// screen, it is kept inside the work area.
TEST_F(ScenePopupTest, PopupStaysInTheWorkAreaAndMovesWhileOpen) {
  const os::TRect area = os::HeadlessWorkArea;
  // The host origin sits 150 by 60 short of the work area's bottom-right corner, too near for a
  // 120 × 90 popup. The popup is pushed back so that it ends exactly at that corner.
  Host.Origin = {static_cast<float>(area.Right) - 150, static_cast<float>(area.Bottom) - 60};
  auto* target = Place<TvgButton>(Root, 100, 20, 80, 20);
  auto* popup = target->Add<TvgPopup>();
  popup->SetSize(120, 90);
  popup->StaysOpen = true;
  popup->Popup();
  ASSERT_TRUE(popup->IsOpen());
  fakes::TFakeSceneHost* window = Host.Popups->back();
  EXPECT_EQ(window->ScreenRect, TvgRect::FromSize(area.Right - 120, area.Bottom - 90, 120, 90));

  // Moving an open popup moves and resizes its host window and its scene as well.
  popup->SetScreenRect(TvgRect::FromSize(40, 50, 200, 70));
  EXPECT_EQ(window->ScreenRect, TvgRect::FromSize(40, 50, 200, 70));
  EXPECT_EQ(popup->ScreenRect(), window->ScreenRect);
  EXPECT_EQ(popup->PopupScene()->Width(), 200);
  EXPECT_EQ(popup->PopupScene()->Height(), 70);
  popup->PopupScene()->Layout();
  EXPECT_EQ(popup->Width(), 200) << "the popup fills its resized scene";
  // A popup that stays open is closed here explicitly.
  popup->SetIsOpen(false);
}

// A button's modal result in a form's scene is the form's: a modal form closes on it.
TEST_F(SceneInputTest, ModalResultOfTheSceneClosesItsModalForm) {
  vcl::Application.Initialize();
  auto form = vcl::MakeForm<vcl::TForm>(nullptr);
  Scene.SetForm(form.get());
  auto* ok = Place<TvgButton>(Root, 10, 10, 80, 24);
  ok->ModalResult = mrOk;
  int reported = 0;
  Scene.OnModalResult = [&](TvgScene*, int AResult) { reported = AResult; };
  // A message posted before ShowModal is handled inside its loop, where it clicks ok.
  constexpr uint32_t ClickMessage = vcl::wm::User + 40;
  form->SetMessageHandler(ClickMessage, [&](vcl::TMessage&) { fakes::ClickAt(Scene, ok); });
  form->PostMessage(ClickMessage);
  // The button's mrOk reaches OnModalResult and ends the form's modal run with vcl::mrOk.
  EXPECT_EQ(form->ShowModal(), vcl::mrOk);
  EXPECT_EQ(reported, mrOk);
  EXPECT_FALSE(fakes::HeadlessWidgetSet().Starved);
  Scene.SetForm(nullptr);
}

TEST_F(ScenePopupTest, PopupBoxOpensItsListAndTakesTheChosenItem) {
  auto* box = Place<TvgPopupBox>(Root, 300, 5, 90, 18);
  box->SetItems({"English", "简体中文", "繁體中文"});
  std::vector<int> changes;
  box->OnChange = [&](TvgObject*) { changes.push_back(box->ItemIndex()); };
  fakes::ClickAt(Scene, box);
  ASSERT_TRUE(box->IsOpen());
  fakes::TFakeSceneHost* list = Host.Popups->back();
  // Host origin 100, 200 plus the box's 300 and its bottom at 23 gives 400, 223. The height is
  // three 19-pixel rows plus one pixel at the top and one at the bottom.
  EXPECT_EQ(list->ScreenRect, TvgRect::FromSize(400, 223, 90, 3 * 19 + 2)) << "below the box, on screen";
  TvgScene& listScene = *box->Popup()->PopupScene();
  // One pixel of margin and one 19-pixel row down, then 5 more, lands inside the second row.
  auto* second = listScene.ObjectAtPoint({20, 1 + 19 + 5});
  ASSERT_NE(second, nullptr);
  fakes::ClickAt(listScene, second);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_TRUE(list->Hidden);
  EXPECT_EQ(changes, (std::vector<int>{1}));
  EXPECT_EQ(dynamic_cast<TvgText*>(box->FindStyleResource("text"))->Text(), "简体中文");

  // A click elsewhere closes an open list; out-of-range indexes are ignored.
  fakes::ClickAt(Scene, box);
  ASSERT_TRUE(box->IsOpen());
  // A press outside both the box and its list closes the list.
  Scene.MouseDown(mbLeft, ssLeft, 600, 400);
  EXPECT_FALSE(box->IsOpen());
  // Index 3 is past the three items and −2 lies below −1, so both are ignored. Clear resets the
  // index to −1 without firing OnChange.
  box->SetItemIndex(3);
  box->SetItemIndex(-2);
  EXPECT_EQ(box->ItemIndex(), 1);
  box->Clear();
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(changes.size(), 1u);
}

// A list open over the window closes on Escape even when the focused control keeps every key
// to itself, and when the user turns from the window; popups that stay open are left alone.
TEST_F(ScenePopupTest, ListsCloseOnEscapeAndWhenTheUserTurnsAway) {
  auto* box = Place<TvgPopupBox>(Root, 300, 5, 90, 18);
  box->SetItems({"English", "简体中文", "繁體中文"});
  int keysSeen = 0;
  box->OnKeyDown = [&](TvgObject*, uint16_t& AKey, char32_t& AKeyChar, TvgShiftState) {
    ++keysSeen;
    AKey = 0;
    AKeyChar = 0;
  };
  // This popup stays open, so Escape and DismissPopups must leave it alone.
  auto* message = Root->Add<TvgPopup>();
  message->SetSize(50, 40);
  message->StaysOpen = true;
  auto escape = [&] {
    uint16_t key = vgKeyEscape;
    char32_t ch = 0;
    Scene.KeyDown(key, ch, 0);
    return key;
  };

  fakes::ClickAt(Scene, box);
  ASSERT_TRUE(box->IsOpen());
  ASSERT_EQ(Scene.Focused(), box);
  // Escape on an open list is consumed before the focused box's handler runs: the key comes back
  // zeroed and the handler was never called.
  EXPECT_EQ(escape(), 0);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(keysSeen, 0) << "the list took the key before the control";
  // With only a popup that stays open, Escape is the control's.
  message->Popup();
  escape();
  EXPECT_TRUE(message->IsOpen());
  EXPECT_EQ(keysSeen, 1);

  fakes::ClickAt(Scene, box);
  ASSERT_TRUE(box->IsOpen());
  // DismissPopups closes the list but not the popup that stays open. Nothing was chosen, so the
  // index stays −1.
  Scene.DismissPopups();
  EXPECT_FALSE(box->IsOpen());
  EXPECT_TRUE(message->IsOpen());
  EXPECT_EQ(box->ItemIndex(), -1) << "nothing chosen";
  message->SetIsOpen(false);
}

TEST(SceneTypesTest, ParsesColoursAndCutsPictures) {
  TvgColor c = 0;
  // Eight hex digits after # give alpha and colour; six give the colour with alpha FF.
  EXPECT_TRUE(TryParseColor("#A7000000", c));
  EXPECT_EQ(c, 0xA7000000u);
  EXPECT_TRUE(TryParseColor("#4F4E4E", c));
  EXPECT_EQ(c, 0xFF4F4E4Eu);
  // An empty string, a bare #, a missing #, nine digits and a non-hex digit are all refused.
  for (const char* bad : {"", "#", "A7000000", "#A70000001", "#GG000000"}) EXPECT_FALSE(TryParseColor(bad, c)) << bad;

  TvgBitmap b(4, 2);
  b.SetPixel(3, 1, 0xFF112233);
  // A slice past the picture's edge is cut to it: 10 wide from column 2 of a 4-wide picture keeps
  // 2.
  EXPECT_EQ(b.Slice(2, 0, 10, 10).Width(), 2) << "cut to the picture";
  EXPECT_EQ(b.Slice(2, 0, 10, 10).Pixel(1, 1), 0xFF112233u);
  EXPECT_TRUE(b.Slice(5, 0, 2, 2).IsEmpty());
  EXPECT_TRUE(TvgBitmap(-1, 5).IsEmpty());
  // Reading outside the picture gives 0, and a failed load leaves the picture empty.
  EXPECT_EQ(b.Pixel(-1, 0), 0u);
  EXPECT_FALSE(b.LoadFromFile("/nonexistent.png"));
  EXPECT_TRUE(b.IsEmpty());
}

}  // namespace
