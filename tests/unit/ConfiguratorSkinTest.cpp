// What the configurator's dark skin does to the kit's controls: the message popups and the
// scroll bars read on it, as the kit's own look reads on its light one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../fakes/FakeSceneHost.h"
#include "../fakes/RecordingCanvas.h"
#include "SceneFixture.h"
#include "configurator/MouseSettingMenuSkin.h"
#include "configurator/MouseSettingSkin.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScrollBox.h"
#include "platform/vg/vgShapes.h"

using namespace vg;

namespace {

// Relative luminance of a colour, 0 (black) to 1 (white), as contrast guidelines define it.
double Luminance(TvgColor C) {
  auto channel = [](uint32_t V) {
    const double c = V / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((C >> 16) & 0xFF) + 0.7152 * channel((C >> 8) & 0xFF) + 0.0722 * channel(C & 0xFF);
}

// The colours a brush paints with: its colour, or every stop of its gradient.
std::vector<TvgColor> Colours(const TvgBrush& B) {
  if (B.Style != vgBrushGradient) return {B.Color};
  std::vector<TvgColor> r;
  for (const TvgGradientPoint& p : B.Gradient) r.push_back(p.Color);
  return r;
}

// The lowest contrast ratio (1 to 21) between a text colour and any colour of a fill.
double Contrast(TvgColor AText, const TvgBrush& AFill) {
  double lowest = 21;
  for (TvgColor c : Colours(AFill)) {
    const double a = Luminance(AText) + 0.05, b = Luminance(c) + 0.05;
    lowest = std::min(lowest, std::max(a, b) / std::min(a, b));
  }
  return lowest;
}

TvgBrush FillOf(TvgObject* AElement) {
  auto* r = dynamic_cast<TvgRectangle*>(AElement);
  return r ? r->Fill : TvgBrush::None();
}

struct ConfiguratorSkinTest : kovra::test::SceneFixture {
  TvgResources Skin;
  ConfiguratorSkinTest() {
    kovra::skin::BuildStyles(Skin);
    kovra::skin::BuildMenuStyles(Skin);
  }
};

// Caption, text and button captions of a message popup stand out from what they are drawn on
// by at least the contrast asked of body text (4.5 : 1), with the kit's look and with the skin
// the configurator gives the popup and its window.
TEST_F(ConfiguratorSkinTest, MessagePopupTextsStandOutFromWhatTheyAreDrawnOn) {
  auto* target = Place<TvgLabel>(Root, -1, 30, 695, 15);
  struct Case {
    const char* Name;
    TvgResources* Style;
  } cases[] = {{"kit", nullptr}, {"configurator", &Skin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Scene.SetStyle(c.Style);
    bool checked = false;
    *Host.ModalAction = [&](TvgScene& popupScene) {
      popupScene.Layout();
      auto* popup = dynamic_cast<TvgMessagePopup*>(popupScene.Root());
      ASSERT_NE(popup, nullptr);
      checked = true;
      const TvgBrush box =
          FillOf(dynamic_cast<TvgControl*>(popup->FindName("MessageFrame"))->FindStyleResource("background"));
      ASSERT_TRUE(box.Visible());
      for (const char* name : {"MessageCaption", "MessageText"}) {
        TvgText* text = dynamic_cast<TvgLabel*>(popup->FindName(name))->TextObject();
        ASSERT_NE(text, nullptr);
        EXPECT_GE(Contrast(text->Fill.Color, box), 4.5) << name;
      }
      for (TvgMsgDlgBtn b : {vgMbYes, vgMbNo}) {
        TvgButton* button = popup->Button(b);
        const TvgBrush face = FillOf(button->FindStyleResource("background"));
        ASSERT_TRUE(face.Visible()) << TvgMessagePopup::CaptionOf(b);
        EXPECT_GE(Contrast(button->TextObject()->Fill.Color, face), 4.5) << TvgMessagePopup::CaptionOf(b);
      }
      uint16_t key = vgKeyEscape;
      char32_t ch = 0;
      popupScene.KeyDown(key, ch, 0);
    };
    TvgMessagePopup::Show("Warning!", "Text", vgMsgWarning, {vgMbYes, vgMbNo}, c.Style, target, &Scene);
    EXPECT_TRUE(checked);
  }
  Scene.SetStyle(nullptr);
}

// "Advanced Setting" scrolls in a scroll box: on the dark skin its bar is dark too, track and
// thumb, not the kit's light grey.
TEST_F(ConfiguratorSkinTest, ScrollBarsAreDrawnInTheSkinsColours) {
  Scene.SetStyle(&Skin);
  auto* box = Place<TvgScrollBox>(Root, 8, 20, 440, 197);
  Place<TvgLayout>(box->Content(), 0, 0, 420, 400);
  Scene.Layout();
  TvgScrollBar* bar = box->VScrollBar();
  ASSERT_TRUE(bar->Visible());
  const TvgRect barRect = bar->AbsoluteRect();
  fakes::TRecordingCanvas canvas;
  Scene.PaintRect(canvas, {0, 0, Scene.Width(), Scene.Height()});
  size_t fills = 0;
  for (auto& op : canvas.Ops) {
    if (op.Kind != "fill" || !barRect.Contains(op.Rect.Center())) continue;
    ++fills;
    EXPECT_LT(Luminance(op.Color), 0.1) << std::hex << op.Color;
  }
  EXPECT_GE(fills, 2u) << "a track and a thumb";
  Scene.SetStyle(nullptr);
}

}  // namespace
