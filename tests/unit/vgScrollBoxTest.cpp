#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fakes/FakeSceneHost.h"
#include "../fakes/RecordingCanvas.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgScrollBox.h"
#include "platform/vg/vgShapes.h"
#include "SceneFixture.h"

using namespace vg;

namespace {

struct ScrollFixture : kovra::test::SceneFixture {
  ScrollFixture() : SceneFixture(400, 300) {}
};

// A 200 x 100 box over 300 x 600 of content: 16-pixel bars on both sides, the offset kept to
// what the content allows, and input reaching what is shown where it is shown.
struct ScrollBoxTest : ScrollFixture {
  TvgScrollBox* Box = nullptr;
  TvgRectangle* Far = nullptr;
  ScrollBoxTest() {
    Box = Root->Add<TvgScrollBox>();
    Box->SetBounds(10, 10, 200, 100);
    auto* page = Box->Content()->Add<TvgRectangle>();
    page->SetBounds(0, 0, 300, 600);
    page->HitTest = false;
    Far = Box->Content()->Add<TvgRectangle>();
    Far->SetBounds(150, 500, 40, 30);
    Scene.Layout();
  }
};

TEST_F(ScrollBoxTest, ShowsBarsForWhatDoesNotFitAndKeepsTheOffsetInRange) {
  EXPECT_EQ(Box->ContentSize(), (TvgSize{300, 600}));
  EXPECT_EQ(Box->ViewportSize(), (TvgSize{184, 84}));
  EXPECT_TRUE(Box->VScrollBar()->Visible());
  EXPECT_TRUE(Box->HScrollBar()->Visible());
  EXPECT_EQ(Box->VScrollBar()->BoundsRect(), (TvgRect{184, 0, 200, 84}));
  struct Case {
    TvgPoint Asked, Kept;
  } cases[] = {{{50, 100}, {50, 100}}, {{-5, -1}, {0, 0}}, {{1000, 1000}, {300 - 184, 600 - 84}}};
  for (const Case& c : cases) {
    Box->SetOffset(c.Asked);
    EXPECT_EQ(Box->Offset(), c.Kept);
    EXPECT_EQ(Box->VScrollBar()->Value(), c.Kept.Y);
    EXPECT_EQ(Box->Content()->BoundsRect().Left, -c.Kept.X);
  }
  // Content that fits needs no bars and cannot scroll.
  Box->SetContentSize(150, 80);
  Scene.Layout();
  EXPECT_FALSE(Box->VScrollBar()->Visible());
  EXPECT_FALSE(Box->HScrollBar()->Visible());
  EXPECT_EQ(Box->Offset(), (TvgPoint{0, 0}));
}

TEST_F(ScrollBoxTest, ScrollsIntoViewAndHitsWhatIsShown) {
  EXPECT_NE(Scene.ObjectAtPoint({10 + 160, 10 + 50}), Far);
  Box->ScrollInView(Far);
  EXPECT_EQ(Box->Offset(), (TvgPoint{190 - 184, 530 - 84}));
  const TvgRect shown = Far->AbsoluteRect();
  EXPECT_EQ(Scene.ObjectAtPoint(shown.Center()), Far);
  // Scrolled out again, it cannot be hit through the clipped edge.
  Box->SetOffset({0, 0});
  EXPECT_NE(Scene.ObjectAtPoint({10 + 170, 10 + 95}), Far);
  // Already in view: no move.
  Box->ScrollInView(TvgRect{0, 10, 20, 20});
  EXPECT_EQ(Box->Offset(), (TvgPoint{0, 0}));
}

TEST_F(ScrollBoxTest, WheelAndBarsScroll) {
  int scrolls = 0;
  Box->OnScroll = [&](TvgObject*) { ++scrolls; };
  // One notch: three lines down; Shift turns it sideways.
  EXPECT_TRUE(Scene.MouseWheel(0, -120, 50, 50));
  EXPECT_EQ(Box->Offset(), (TvgPoint{0, 3 * 19}));
  EXPECT_TRUE(Scene.MouseWheel(ssShift, -120, 50, 50));
  EXPECT_EQ(Box->Offset(), (TvgPoint{3 * 19, 3 * 19}));
  // At the top already, a notch up is left to whatever scrolls around the box.
  Box->SetOffset({0, 0});
  scrolls = 0;
  EXPECT_FALSE(Scene.MouseWheel(0, 120, 50, 50));
  EXPECT_EQ(scrolls, 0);

  // Dragging the thumb to the end of the track scrolls to the end; a press on the track pages.
  TvgScrollBar* bar = Box->VScrollBar();
  const TvgPoint barAt = bar->AbsolutePosition();
  const TvgRect thumb = bar->ThumbRect();
  Scene.MouseDown(mbLeft, ssLeft, barAt.X + 8, barAt.Y + thumb.Center().Y);
  Scene.MouseMove(ssLeft, barAt.X + 8, barAt.Y + thumb.Center().Y + 200);
  Scene.MouseUp(mbLeft, 0, barAt.X + 8, barAt.Y + thumb.Center().Y + 200);
  EXPECT_EQ(Box->Offset().Y, 600 - 84);
  Scene.MouseDown(mbLeft, ssLeft, barAt.X + 8, barAt.Y + 2);
  Scene.MouseUp(mbLeft, 0, barAt.X + 8, barAt.Y + 2);
  EXPECT_EQ(Box->Offset().Y, 600 - 84 - 84);
  EXPECT_GT(scrolls, 0);
}

// The bar is drawn by its style, as every control is: a skin's track and thumb colours, the
// thumb where the value puts it (less the element's padding), the pressed thumb while dragged.
TEST_F(ScrollBoxTest, BarsAreDrawnByTheirStyle) {
  constexpr TvgColor track = 0xFF101214, thumb = 0xFF303438, pressed = 0xFF20A010;
  TvgResources skin;
  auto style = std::make_unique<TvgLayout>();
  style->StyleName = "scrollbarstyle";
  for (auto [name, color] : {std::pair{"track", track}, std::pair{"thumb", thumb}, std::pair{"thumbpressed", pressed}}) {
    auto* part = style->Add<TvgRectangle>();
    part->StyleName = name;
    part->Fill = TvgBrush::Solid(color);
    part->Stroke = TvgBrush::None();
    part->SetAlign(color == track ? vaClient : vaNone);
    if (color != track) part->SetPadding({1, 3, 1, 3});
  }
  skin.AddStyle(std::move(style));
  Scene.SetStyle(&skin);
  Box->SetOffset({0, 258});
  Scene.Layout();

  TvgScrollBar* bar = Box->VScrollBar();
  const TvgRect barRect = bar->AbsoluteRect();
  // What was filled over the bar: colour and place in the scene.
  auto fills = [&] {
    fakes::TRecordingCanvas canvas;
    Scene.PaintRect(canvas, {0, 0, 400, 300});
    std::vector<std::pair<TvgColor, TvgRect>> r;
    for (auto& op : canvas.Ops)
      if (op.Kind == "fill" && barRect.Contains(op.Rect.Center())) r.push_back({op.Color, op.Rect});
    return r;
  };
  const TvgRect thumbAt = bar->ThumbRect().Offset(barRect.Left, barRect.Top);
  const TvgRect thumbShown{thumbAt.Left + 1, thumbAt.Top + 3, thumbAt.Right - 1, thumbAt.Bottom - 3};
  EXPECT_GT(thumbAt.Top, barRect.Top) << "halfway down, the thumb is not at the top";
  EXPECT_EQ(fills(), (std::vector<std::pair<TvgColor, TvgRect>>{{track, barRect}, {thumb, thumbShown}}));

  Scene.MouseDown(mbLeft, ssLeft, thumbAt.Center().X, thumbAt.Center().Y);
  EXPECT_EQ(fills(), (std::vector<std::pair<TvgColor, TvgRect>>{{track, barRect}, {pressed, thumbShown}}));
  Scene.MouseUp(mbLeft, 0, thumbAt.Center().X, thumbAt.Center().Y);
  EXPECT_EQ(fills(), (std::vector<std::pair<TvgColor, TvgRect>>{{track, barRect}, {thumb, thumbShown}}));
  Scene.SetStyle(nullptr);
}

struct ListBoxTest : ScrollFixture {
  TvgListBox* List = nullptr;
  std::vector<int> Changes;
  ListBoxTest() {
    List = Root->Add<TvgListBox>();
    List->SetBounds(10, 10, 150, 100);  // five rows of 19 show at a time
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i) items.push_back("Item " + std::to_string(i));
    List->SetItems(items);
    List->OnChange = [this](TvgObject*) { Changes.push_back(List->ItemIndex()); };
    Scene.Layout();
  }
};

TEST_F(ListBoxTest, ClickSelectsAndKeysMoveTheSelectionIntoView) {
  EXPECT_EQ(List->ContentSize().Height, 20 * 19);
  EXPECT_TRUE(List->VScrollBar()->Visible());
  EXPECT_FALSE(List->HScrollBar()->Visible()) << "rows are as wide as the view";
  fakes::ClickAt(Scene, List->Item(2));
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_TRUE(List->Item(2)->Selected());
  EXPECT_TRUE(List->IsFocused()) << "the keys go to the list after a click on a row";

  struct Case {
    uint16_t Key;
    int Index;
    float Offset;
  } cases[] = {
      {vgKeyDown, 3, 0},          {vgKeyDown, 4, 0},
      {vgKeyDown, 5, 6 * 19 - 100}, {vgKeyEnd, 19, 20 * 19 - 100},
      {vgKeyDown, 19, 20 * 19 - 100}, {vgKeyPageUp, 15, 20 * 19 - 100},
      {vgKeyHome, 0, 0},          {vgKeyUp, 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t key = c.Key;
    char32_t ch = 0;
    Scene.KeyDown(key, ch, 0);
    EXPECT_EQ(List->ItemIndex(), c.Index) << "key " << c.Key;
    EXPECT_EQ(List->Offset().Y, c.Offset) << "key " << c.Key;
  }
  EXPECT_EQ(Changes, (std::vector<int>{2, 3, 4, 5, 19, 15, 0}));
}

TEST_F(ListBoxTest, OutOfRangeIndexesAreIgnoredAndDoubleClicksReachTheList) {
  List->SetItemIndex(20);
  List->SetItemIndex(-2);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_TRUE(Changes.empty());
  int doubles = 0;
  List->OnDblClick = [&](TvgObject*) { ++doubles; };
  fakes::ClickAt(Scene, List->Item(1));
  fakes::ClickAt(Scene, List->Item(1), ssDouble);
  EXPECT_EQ(doubles, 1);
  List->Clear();
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(List->ContentSize().Height, 0);
}

}  // namespace
