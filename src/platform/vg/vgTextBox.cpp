#include "platform/vg/vgTextBox.h"

#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

namespace vg {

void RegisterTextBoxStyle() {
  TvgResources& resources = TvgResources::Default();
  if (resources.FindStyle("textboxstyle")) return;
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = "textboxstyle";
  auto* bg = root->Add<TvgRectangle>();
  bg->StyleName = "background";
  bg->SetAlign(vaClient);
  bg->HitTest = false;
  bg->Fill = TvgBrush::Solid(vgColorWhite);
  bg->Stroke = TvgBrush::Solid(0xFF8A8A8A);
  bg->XRadius = bg->YRadius = 2;
  auto* text = root->Add<TvgText>();
  text->StyleName = "text";
  text->SetAlign(vaClient);
  text->SetPadding({4, 0, 4, 0});
  text->HorzTextAlign = vgTextAlignNear;
  resources.AddStyle(std::move(root));
}

TvgTextBox::TvgTextBox() {
  RegisterTextBoxStyle();
  SetTextAlign(vgTextAlignNear);
  // What a box shows is data, not a text of the program's own.
  SetAutoTranslate(false);
}

}  // namespace vg
