/*
 * Registers the shared "statusbarstyle" once in the default resources and builds status bars that
 * use it, docked to the bottom and 22 high. The style's size grip starts hidden, and each time the
 * style is applied the grip is shown or hidden from the bar's flag.
 */
#include "platform/vg/vgStatusBar.h"

#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

namespace vg {

void RegisterStatusBarStyle() {
  TvgResources& resources = TvgResources::Default();
  // A second call finds the style and adds nothing.
  if (resources.FindStyle("statusbarstyle")) return;
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = "statusbarstyle";
  auto* bg = root->Add<TvgRectangle>();
  bg->StyleName = "background";
  bg->SetAlign(vaClient);
  bg->HitTest = false;
  bg->Fill = TvgBrush::LinearGradient(0xFFEEF0F3, 0xFFE1E4E9);
  // Only the top edge reads as a line.
  bg->Stroke = TvgBrush::Solid(0xFFC5CAD2);
  bg->SetPadding({-1, 0, -1, -1});
  auto* corner = root->Add<TvgLayout>();
  corner->SetAlign(vaBottom);
  corner->SetHeight(12);
  corner->HitTest = false;
  auto* grip = corner->Add<TvgPolygon>();
  grip->StyleName = "sizegrip";
  grip->SetAlign(vaRight);
  grip->SetWidth(12);
  grip->HitTest = false;
  grip->Points = {{1, 0.2f}, {1, 1}, {0.2f, 1}};
  grip->Fill = TvgBrush::Solid(0xFFA9AFB8);
  // Hidden in the shared style; ApplyStyle shows it per bar.
  grip->SetVisible(false);
  resources.AddStyle(std::move(root));
}

TvgStatusBar::TvgStatusBar() {
  RegisterStatusBarStyle();
  HitTest = false;
  CanFocus = false;
  SetAlign(vaBottom);
  SetHeight(22);
}

TvgStatusBar::TvgStatusBar(const TvgStatusBar& AOther) : TvgControl(AOther), FShowSizeGrip(AOther.FShowSizeGrip) {}

void TvgStatusBar::SetShowSizeGrip(bool AShow) {
  FShowSizeGrip = AShow;
  // Applies the style again, so the change shows at once.
  ApplyStyle();
}

void TvgStatusBar::ApplyStyle() {
  // Nothing happens when the style has no grip element.
  if (auto* grip = dynamic_cast<TvgVisualObject*>(FindStyleResource("sizegrip"))) grip->SetVisible(FShowSizeGrip);
}

}  // namespace vg
