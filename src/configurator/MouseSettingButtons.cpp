#include "configurator/MouseSettingMain.h"

#include "configurator/MouseSettingMenuSkin.h"
#include "configurator/MouseSettingPage.h"
#include "configurator/MouseSettingSkin.h"
#include "platform/vg/vgLang.h"

// The button assignment page: the list of buttons, "Key Assignment" and the function menu.

namespace kovra {

void FillFunctionMenu(TkxMenuEx& AMenu) {
  AMenu.UseCustomMenuParams = true;
  AMenu.FunctionItemIndex = 0;
  skin::SetFunctionMenuParameters(AMenu.Parameters());
  // Every collection follows the menu's own parameters; the IDs come from the item numbers.
  AMenu.Items().UseParentParameter = true;
  for (const TFunctionMenuItem& entry : FunctionMenuItems) {
    TkxMenuItemEx* item = AMenu.Items().Add();
    item->Caption = entry.Caption;
    item->SubItems().UseParentParameter = true;
    for (size_t i = 0; i < entry.SubItemCount; ++i) item->SubItems().Add()->Caption = entry.SubItems[i].Caption;
  }
}

void TKovraMouseSetting::BuildFunctionMenu() {
  FillFunctionMenu(*kxMenuEx1);
  kxMenuEx1->OnItemsClick = [this](TkxMenuItemEx*, const std::string&, uint32_t AMenuItemID, void*, int32_t) {
    kxMenuEx1ItemsClick(AMenuItemID);
  };
}

void TKovraMouseSetting::BuildKeyAssignment() {
  using namespace vg;
  RectButtonSetting = GroupBox1->Add<TvgRectangle>();
  RectButtonSetting->Name = "RectButtonSetting";
  RectButtonSetting->SetBounds(17, 29, 410, 125);
  RectButtonSetting->Fill = TvgBrush::Tiled(std::make_shared<TvgBitmap>(skin::PanelTile()));
  RectButtonSetting->Stroke = TvgBrush::None();
  RectButtonSetting->XRadius = RectButtonSetting->YRadius = 5;
  RectButtonSetting->HitTest = false;

  BSBTNButtonAssign = AddStateButton(RectButtonSetting, "BSBTNButtonAssign",
                                     static_cast<int>(skin::TButtonArt::DropDown), 176, 28);
  BSBTNButtonAssign->SetPosition(48, 25);
  BSBTNButtonAssign->SetText("Button Setting");
  BSBTNButtonAssign->SetResource("MyButton1");
  BSBTNButtonAssign->SetTextAlign(vgTextAlignNear);
  BSBTNButtonAssign->SetFont(TahomaFont(12));
  BSBTNButtonAssign->SetEnabled(false);
  BSBTNButtonAssign->OnClick = [this](TvgObject* ASender) { BSBTNButtonAssignClick(ASender); };

  BSBTNRestore = AddStateButton(RectButtonSetting, "BSBTNRestore", static_cast<int>(skin::TButtonArt::Command), 95, 28);
  BSBTNRestore->SetPosition(275, 25);
  BSBTNRestore->SetText("Default");
  BSBTNRestore->SetResource("MyButton2");
  BSBTNRestore->SetFont(TahomaFont(12));
  BSBTNRestore->SetEnabled(false);
  BSBTNRestore->OnClick = [this](TvgObject* ASender) { BSBTNRestoreClick(ASender); };

  auto label = [&](const char* AName, float AX, float AY, float AW, float AH, const char* AText) {
    auto* l = RectButtonSetting->Add<TvgLabel>();
    l->Name = AName;
    l->SetBounds(AX, AY, AW, AH);
    l->SetFont(TahomaFont(12));
    l->SetText(AText);
    return l;
  };
  Label3 = label("Label3", 48, 57, 94, 24, "Default setting:");
  Label4 = label("Label4", 48, 84, 83, 27, "New Setting:");
  vgtxtTEXTDefault = label("vgtxtTEXTDefault", 149, 56, 221, 26, "");
  vgtxtTEXTCurrentSetting = label("vgtxtTEXTCurrentSetting", 149, 85, 221, 26, "");
  vgtxtTEXTCurrentSetting->SetResource("MyBoldlabelstyle");
  vgtxtTEXTCurrentSetting->SetFont(TahomaFont(12, vgFontBold));
}

void TKovraMouseSetting::ButtonListClick(vg::TvgObject* ASender) {
  if (auto* clicked = dynamic_cast<vg::TvgBitmapStateButton*>(ASender)) SelectButton(clicked->Tag);
}

// ---- The button assignment page ---------------------------------------------------------------

void TKovraMouseSetting::SelectButton(int AButton) {
  if (AButton < 0 || AButton > 7) return;
  for (size_t i = 0; i < 8; ++i) {
    if (!ButtonControls[i]) continue;
    ButtonControls[i]->StaysPressed = false;
    ButtonControls[i]->SetIsPressed(false);
  }
  // The selected row keeps its pressed picture.
  if (vg::TvgBitmapStateButton* selected = ButtonControls[static_cast<size_t>(AButton)]) {
    selected->StaysPressed = true;
    selected->SetIsPressed(true);
  }
  BSBTNButtonAssign->SetEnabled(true);
  BSBTNRestore->SetEnabled(true);
  SelectedButtonIndex = AButton;
  ShowSettingTexts(AButton);
}

std::string TKovraMouseSetting::GetFunctionText(int AFunctionIndex) const {
  const std::string caption = FunctionMenuCaption(AFunctionIndex);
  return caption.empty() ? caption : vg::Translate(caption);
}

std::string TKovraMouseSetting::GetSingleKeyText(int AButton) const { return FButtons->SingleKeyText(AButton); }

std::string TKovraMouseSetting::GetComboKeyText(int AButton) const { return FButtons->ComboKeyText(AButton); }

void TKovraMouseSetting::UpdateCaptionHint(vg::TvgBitmapStateButton* ARow) {
  const std::string shown = ARow->AutoTranslate() ? vg::Translate(ARow->Text()) : ARow->Text();
  ARow->ShowHint = TButtonAssignment::NeedsHint(shown);
}

void TKovraMouseSetting::UpdateButtonCaption(int AButton, int AFunctionIndex) {
  if (AButton < 0 || AButton > 7) return;
  vg::TvgBitmapStateButton* row = ButtonControls[static_cast<size_t>(AButton)];
  if (!row) return;
  // The row keeps the original caption and shows it in the active language, so a later change
  // of language reaches it too; key names are shown as they are.
  const TButtonCaption caption = FButtons->CaptionOf(AButton, AFunctionIndex);
  row->SetAutoTranslate(caption.Translate);
  row->SetText(caption.Text);
  row->Hint = caption.Text;
  UpdateCaptionHint(row);
}

void TKovraMouseSetting::ShowSettingTexts(int AButton) {
  if (AButton < 0 || AButton > 7) return;
  vgtxtTEXTDefault->SetText(FButtons->DefaultCaption(AButton));
  if (vg::TvgBitmapStateButton* row = ButtonControls[static_cast<size_t>(AButton)]) {
    vgtxtTEXTCurrentSetting->SetAutoTranslate(row->AutoTranslate());
    vgtxtTEXTCurrentSetting->SetText(row->Text());
  }
}

void TKovraMouseSetting::SetButtonExecute(TkxGetSet, void*, uint32_t) {
  for (int t = 0; t < 8; ++t) UpdateButtonCaption(t, FButtons->Record(t).nFunctionIndex);
}

bool TKovraMouseSetting::CheckClickRetained(int AButton, const TBUTTONFUNCINFO& ARecord) {
  if (FButtons->ClickRetained(AButton, ARecord)) return true;
  ShowClickWarning();
  return false;
}

void TKovraMouseSetting::ShowClickWarning() {
  ShowMessagePopup("Warning!", "At least one \"Click\" to be retained,otherwise the system will not work properly.",
                   {vg::vgMbOK});
}

void TKovraMouseSetting::ShowButtonChange(int AButton, const TButtonChange& AChange) {
  // Whatever the change made of the record, a reset by the Click rule included, the window
  // shows that, before the warning says why.
  UpdateButtonCaption(AButton, FButtons->Record(AButton).nFunctionIndex);
  if (AButton == SelectedButtonIndex) ShowSettingTexts(AButton);
  if (AChange.Edited) ProfileModified = true;
  if (AChange.ClickKept) ShowClickWarning();
}

void TKovraMouseSetting::kxMenuEx1ItemsClick(uint32_t AMenuItemID) {
  const int b = SelectedButtonIndex;
  if (b < 0 || b > 7 || AMenuItemID > 0xFFFF) return;
  const TButtonChange change = FButtons->Choose(b, static_cast<int>(AMenuItemID));
  // The monitor may have closed the program while a key dialog was open: the choice ends there.
  if (change.Ended) return;
  ShowButtonChange(b, change);
}

void TKovraMouseSetting::RestoreButtonDefault() {
  const int b = SelectedButtonIndex;
  if (b < 0 || b > 7) return;
  ShowButtonChange(b, FButtons->RestoreDefault(b));
}

void TKovraMouseSetting::BSBTNButtonAssignClick(vg::TvgObject*) {
  // At the pointer, with the selected button's own function marked, wherever it stands in the
  // menu, or nothing marked: a row left marked by an earlier choice would give this button
  // another button's function on Return.
  kxMenuEx1->Items().ResetItemIndexes(nullptr);
  kxMenuEx1->ShowMainMenu(FButtons->Record(SelectedButtonIndex).nFunctionIndex, BSBTNButtonAssign,
                          vg::vgPlacementMouse);
}

void TKovraMouseSetting::BSBTNRestoreClick(vg::TvgObject*) { RestoreButtonDefault(); }

}  // namespace kovra
