/*
 * Puts the default looks of the tool bar and the speed button into the default resources, each
 * only when no style of that name is already there. The speed button paints its own fill and
 * frame, picked from its press and pointer state, and paints nothing at rest.
 */
#include "platform/vg/vgToolBar.h"

#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

namespace vg {

void RegisterToolBarStyles() {
  TvgResources& resources = TvgResources::Default();
  // Checking the name first lets a second call, or a style added before, leave the existing style
  // in place.
  if (!resources.FindStyle("toolbarstyle")) {
    auto root = std::make_unique<TvgLayout>();
    root->StyleName = "toolbarstyle";
    auto* bg = root->Add<TvgRectangle>();
    bg->StyleName = "background";
    bg->SetAlign(vaClient);
    bg->HitTest = false;
    bg->Fill = TvgBrush::LinearGradient(0xFFFBFBFB, 0xFFE6E9EE);
    // Only the bottom edge reads as a line: the rectangle reaches past the other three.
    bg->Stroke = TvgBrush::Solid(0xFFC5CAD2);
    bg->SetPadding({-1, -1, -1, 0});
    resources.AddStyle(std::move(root));
  }
  if (!resources.FindStyle("speedbuttonstyle")) {
    auto root = std::make_unique<TvgLayout>();
    root->StyleName = "speedbuttonstyle";
    auto* text = root->Add<TvgText>();
    text->StyleName = "text";
    text->SetAlign(vaClient);
    text->SetPadding({4, 0, 4, 0});
    resources.AddStyle(std::move(root));
  }
}

TvgToolBar::TvgToolBar() {
  RegisterToolBarStyles();
  HitTest = false;
  CanFocus = false;
  SetAlign(vaTop);
  SetHeight(35);
}

TvgSpeedButton::TvgSpeedButton() { RegisterToolBarStyles(); }

TvgButtonState TvgSpeedButton::State() const {
  // Down while latched pressed, or while held with the pointer still over it; held but dragged
  // off, it shows as normal.
  if (IsPressed() || (IsPressing() && IsMouseOver())) return vgStateDown;
  // A disabled button is never hot.
  if (IsMouseOver() && AbsoluteEnabled()) return vgStateHot;
  return vgStateNormal;
}

void TvgSpeedButton::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  // Flat at rest; the fill and frame come with the pointer, under the style's text.
  const TvgButtonState state = State();
  if (state == vgStateNormal) return;
  ACanvas.FillRect(ARect, 2, 2, TvgBrush::Solid(state == vgStateDown ? DownColor : HotColor), AOpacity);
  // The half-pixel inset puts the 1-pixel frame line on whole pixels inside ARect.
  const TvgRect frame{ARect.Left + 0.5f, ARect.Top + 0.5f, ARect.Right - 0.5f, ARect.Bottom - 0.5f};
  ACanvas.DrawRect(frame, 2, 2, TvgBrush::Solid(FrameColor), 1, AOpacity);
}

}  // namespace vg
