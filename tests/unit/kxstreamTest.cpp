/*
 * Tests how TKXStream cuts a large panel picture into the bitmap-state buttons of a bound layout,
 * scaled by the ratio of picture width to bound width. Panel builds a picture that is Blue except
 * for one coloured rectangle, and AllPixels checks that a result is a single colour, so a test can
 * tell whether a button received exactly its own part. The cut happens on SetActiveKX(false),
 * which shows a busy cursor through the static BusyCursorHook. The tests also cover the cases that
 * leave a button untouched, and StretchDrawBitmap given a source rectangle that is far outside the
 * picture, infinite or NaN.
 */
#include "components/kxstream.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/vg/vgShapes.h"

namespace {

using kovra::TKXStream;
using vg::TvgBitmap;
using vg::TvgBitmapStateButton;
using vg::TvgLayout;

// Two distinct colours, so a part cut from the wrong place shows up as the other colour.
constexpr uint32_t RedPixel = 0xFFFF0000;
constexpr uint32_t BluePixel = 0xFF0000FF;

// A panel picture, Blue everywhere except AColor inside the rectangle.
TvgBitmap Panel(int AWidth, int AHeight, int ALeft, int ATop, int ARight, int ABottom, uint32_t AColor) {
  // The rectangle is half-open: x counts when ALeft <= x < ARight. With all four bounds at 0 it is
  // empty, and the picture is all Blue.
  TvgBitmap b(AWidth, AHeight);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x)
      b.SetPixel(x, y, (x >= ALeft && x < ARight && y >= ATop && y < ABottom) ? AColor : BluePixel);
  return b;
}

// An empty bitmap passes, because the loops never run.
bool AllPixels(const TvgBitmap& B, uint32_t AColor) {
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x)
      if (B.Pixel(x, y) != AColor) return false;
  return true;
}

// Bound layout of width 100 with one button at (5, 5), 20 x 10, placed directly inside it, and the
// stream bound to that layout.
struct Fixture {
  TvgLayout Bound;
  TvgBitmapStateButton* Button = nullptr;
  TKXStream Stream;
  Fixture() {
    Bound.SetBounds(0, 0, 100, 60);
    Button = Bound.Add<TvgBitmapStateButton>();
    Button->SetBounds(5, 5, 20, 10);
    Stream.SetBoundComponent(&Bound);
  }
};

// Picture width 200 over bound width 100 gives rate 2. The button maps to (10, 10)-(50, 30), a 40
// x 20 area scaled down to 20 x 10, and the red rectangle covers exactly that area.
TEST(kxstream, PanelTwiceAsWideGivesEachButtonItsScaledPart) {
  Fixture f;
  // The button at (5, 5) 20 x 10 lies under (10, 10)-(50, 30) of a picture twice as large.
  f.Stream.SetBitmap(Panel(200, 120, 10, 10, 50, 30, RedPixel));
  f.Stream.SetBitmapHot(Panel(200, 120, 10, 10, 50, 30, 0xFF00FF00));
  f.Stream.SetActiveKX(false);

  EXPECT_TRUE(f.Stream.ActiveKX()) << "switching off cuts and switches back on";
  EXPECT_FLOAT_EQ(f.Stream.KXRate(), 2);
  EXPECT_FLOAT_EQ(f.Stream.BoundComponentWidth(), 100);
  EXPECT_FLOAT_EQ(f.Stream.KXBackgroundBitmapWidth(), 200);
  ASSERT_EQ(f.Button->Bitmap.Width(), 20);
  ASSERT_EQ(f.Button->Bitmap.Height(), 10);
  EXPECT_TRUE(AllPixels(f.Button->Bitmap, RedPixel)) << "only the part under the button, none of its surroundings";
  EXPECT_TRUE(AllPixels(f.Button->BitmapHot, 0xFF00FF00));
  EXPECT_TRUE(f.Button->BitmapDown.IsEmpty()) << "an empty panel picture changes nothing";
}

// In every case the button must keep its 3 x 3 all-Blue bitmap.
TEST(kxstream, WhatIsNotCut) {
  struct Case {
    const char* Name;
    float Width, Height;
    bool Nested;
    bool Bound;
    // Defaults to 100, so only the last case needs to set it.
    float BoundWidth = 100;
  };
  const Case cases[] = {
      {"a button one pixel wide", 1, 10, false, true},
      {"a button one pixel high", 20, 1, false, true},
      {"a button inside a child of the bound object", 20, 10, true, true},
      {"no bound object", 20, 10, false, false},
      // Sizes a stored form may hold but no skin can.
      {"a button larger than a screen", 1921, 1080, false, true},
      {"a button wider than an int", 1e30f, 10, false, true},
      {"a button higher than an int", 20, 3e9f, false, true},
      {"a bound object too narrow to scale the panel to", 20, 10, false, true, 1e-39f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TvgLayout bound;
    bound.SetBounds(0, 0, c.BoundWidth, 60);
    vg::TvgObject* parent = &bound;
    // A nested button sits in a child layout rather than directly in the bound one; that case
    // expects it to be left uncut.
    if (c.Nested) parent = bound.Add<TvgLayout>();
    auto* button = parent->Add<TvgBitmapStateButton>();
    button->SetBounds(5, 5, c.Width, c.Height);
    button->Bitmap = Panel(3, 3, 0, 0, 0, 0, BluePixel);
    TKXStream stream;
    if (c.Bound) stream.SetBoundComponent(&bound);
    // A picture as wide as the bound layout, all red, so any cut that happened would turn the
    // button red.
    stream.SetBitmap(Panel(100, 60, 0, 0, 100, 60, RedPixel));
    stream.SetActiveKX(false);
    EXPECT_EQ(button->Bitmap.Width(), 3);
    EXPECT_TRUE(AllPixels(button->Bitmap, BluePixel));
  }
}

// Every source rectangle is far outside the picture, infinite or NaN; the 4 x 3 destination must
// keep every pixel at 0.
TEST(kxstream, SourcePartThatIsNoPlaceInThePictureDrawsNothingOfIt) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const vg::TvgRect sources[] = {
      {1e30f, 1e30f, 2e30f, 2e30f}, {-2e30f, -2e30f, -1e30f, -1e30f}, {0, 0, inf, inf}, {nan, nan, nan, nan}};
  for (const vg::TvgRect& source : sources) {
    // Left and Right are printed to identify the failing rectangle.
    SCOPED_TRACE(testing::Message() << source.Left << ", " << source.Right);
    TvgBitmap dest(4, 3);
    kovra::StretchDrawBitmap(Panel(10, 10, 0, 0, 10, 10, RedPixel), source, dest);
    EXPECT_TRUE(AllPixels(dest, 0));
  }
}

// Switching on does not cut and leaves KXRate at 0; a stream constructed as (nullptr, true)
// reports a rate of 1 instead.
TEST(kxstream, CreatedOrSwitchedOnItChangesNoButton) {
  Fixture f;
  f.Button->Bitmap = Panel(2, 2, 0, 0, 0, 0, BluePixel);
  f.Stream.SetBitmap(Panel(100, 60, 0, 0, 100, 60, RedPixel));
  f.Stream.SetActiveKX(true);
  EXPECT_TRUE(AllPixels(f.Button->Bitmap, BluePixel));
  EXPECT_FLOAT_EQ(f.Stream.KXRate(), 0) << "at run time no cut happened";
  TKXStream designed(nullptr, true);
  EXPECT_FLOAT_EQ(designed.KXRate(), 1);
}

TEST(kxstream, BusyCursorIsShownOnceAndRestored) {
  std::vector<bool> calls;
  // The hook is static, shared by every stream, so it is reset to nullptr before checking. Two
  // switch-offs give true, false twice, and the busy count ends back at 0.
  TKXStream::BusyCursorHook = [&](bool ABusy) { calls.push_back(ABusy); };
  Fixture f;
  f.Stream.SetBitmap(Panel(100, 60, 0, 0, 100, 60, RedPixel));
  f.Stream.SetActiveKX(false);
  f.Stream.SetActiveKX(false);
  TKXStream::BusyCursorHook = nullptr;
  EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(TKXStream::BusyCount(), 0);
}

}  // namespace
