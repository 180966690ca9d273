#include "configurator/MouseSettingMain.h"

#include <algorithm>
#include <cstring>

#include "configurator/MouseSettingMenuSkin.h"
#include "configurator/MouseSettingPage.h"
#include "configurator/MouseSettingSkin.h"
#include "platform/os/Text.h"
#include "platform/vg/vgLang.h"
#include "shared/kxKeyCode.h"

// The button assignment page: the list of buttons, "Key Assignment" and the function menu.

namespace kovra {

namespace {

constexpr TFunctionMenuItem CBasicItems[] = {
    {801, "Cut"}, {802, "Copy"}, {803, "Paste"}, {804, "Select All"},
    {805, "Find"}, {806, "New"}, {807, "Print"}, {808, "Save"},
};
constexpr TFunctionMenuItem CAdvancedItems[] = {
    {901, "Switch Window"}, {902, "Close Window"}, {903, "Open Explorer"},
    {904, "Run"},           {905, "Show Desktop"}, {906, "Lock PC"},
};
constexpr TFunctionMenuItem CMediaItems[] = {
    {1001, "Play/Pause"},  {1002, "Stop"},        {1003, "Previous"}, {1004, "Next"},
    {1005, "Volume Up"},   {1006, "Volume Down"}, {1007, "Mute"},
};

}  // namespace

const TFunctionMenuItem FunctionMenuItems[13] = {
    {1, "Click"},
    {2, "Right Click"},
    {3, "Middle Click"},
    {4, "Backward"},
    {5, "Forward"},
    {6, "Single Key"},
    {7, "Combo Key"},
    {8, "Basic", CBasicItems, std::size(CBasicItems)},
    {9, "Advanced", CAdvancedItems, std::size(CAdvancedItems)},
    {10, "Media", CMediaItems, std::size(CMediaItems)},
    {11, "Wheel Up"},
    {12, "Wheel Down"},
    {13, "Disable"},
};

std::string FunctionMenuCaption(int AFunctionIndex) {
  const int f = AFunctionIndex;
  const int count = static_cast<int>(std::size(FunctionMenuItems));
  if (f >= 1 && f <= 99) {
    if (f > count) return {};
    const TFunctionMenuItem& item = FunctionMenuItems[f - 1];
    // A group opens a sub-menu; it is no function and names none.
    return item.SubItems ? std::string() : item.Caption;
  }
  if (f >= 101) {
    const int parent = f / 100, n = f % 100;
    if (parent > count || n < 1) return {};
    const TFunctionMenuItem& group = FunctionMenuItems[parent - 1];
    if (n > static_cast<int>(group.SubItemCount)) return {};
    return group.SubItems[n - 1].Caption;
  }
  return {};
}

bool DeviceFunctionOf(int AFunctionIndex, int32_t& ACode) {
  for (const TFunctionIndexEntry& entry : FunctionIndexTable) {
    if (entry.FunctionIndex != AFunctionIndex) continue;
    // The catalogue has one position more than the device table has rows.
    if (entry.Position < 0 || entry.Position >= static_cast<int32_t>(std::size(DeviceFunctionTable))) return false;
    ACode = DeviceFunctionTable[entry.Position].DeviceFunction;
    return true;
  }
  return false;
}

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

TBUTTONFUNCINFO& TKovraMouseSetting::ButtonRecord(int AButton) const {
  return DM().FProfile.ConfigInfo.ButtonFuncInfo[AButton];
}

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

std::string TKovraMouseSetting::GetSingleKeyText(int AButton) const {
  const TBUTTONFUNCINFO& r = ButtonRecord(AButton);
  if (r.nFunctionIndex != FunctionID::SingleKey) return {};
  return GetKeyDescription(r.SingleKey.nKeyValue1, r.SingleKey.nKey1Extended);
}

std::string TKovraMouseSetting::GetComboKeyText(int AButton) const {
  const TBUTTONFUNCINFO& r = ButtonRecord(AButton);
  if (r.nFunctionIndex != FunctionID::ComboKey) return {};
  const std::string modifiers = GetModifierString(r.ComboKey.nModifier);
  const std::string key1 = GetKeyDescription(r.ComboKey.nKeyValue1, r.ComboKey.nKey1Extended);
  const std::string key2 = GetKeyDescription(r.ComboKey.nKeyValue2, r.ComboKey.nKey2Extended);
  std::string text;
  if (!key1.empty()) text = modifiers + key1;
  if (!key2.empty()) text += "+" + key2;
  return text;
}

void TKovraMouseSetting::UpdateCaptionHint(vg::TvgBitmapStateButton* ARow) {
  // Long captions do not fit the row; the hint shows them whole.
  const std::string shown = ARow->AutoTranslate() ? vg::Translate(ARow->Text()) : ARow->Text();
  ARow->ShowHint = os::Utf8ToUtf16(shown).size() > 12;
}

void TKovraMouseSetting::UpdateButtonCaption(int AButton, int AFunctionIndex) {
  if (AButton < 0 || AButton > 7) return;
  vg::TvgBitmapStateButton* row = ButtonControls[static_cast<size_t>(AButton)];
  if (!row) return;
  // The row keeps the original caption and shows it in the active language, so a later change
  // of language reaches it too; key names are shown as they are.
  std::string text = FunctionMenuCaption(AFunctionIndex);
  bool translate = true;
  if (AFunctionIndex == FunctionID::SingleKey || AFunctionIndex == FunctionID::ComboKey) {
    const std::string keys =
        AFunctionIndex == FunctionID::SingleKey ? GetSingleKeyText(AButton) : GetComboKeyText(AButton);
    if (!keys.empty()) {
      text = keys;
      translate = false;
    }
  }
  row->SetAutoTranslate(translate);
  row->SetText(text);
  row->Hint = text;
  UpdateCaptionHint(row);
}

void TKovraMouseSetting::ShowSettingTexts(int AButton) {
  if (AButton < 0 || AButton > 7) return;
  vgtxtTEXTDefault->SetText(FunctionMenuCaption(DM().FDefaultButtonFuncInfo[AButton].nFunctionIndex));
  if (vg::TvgBitmapStateButton* row = ButtonControls[static_cast<size_t>(AButton)]) {
    vgtxtTEXTCurrentSetting->SetAutoTranslate(row->AutoTranslate());
    vgtxtTEXTCurrentSetting->SetText(row->Text());
  }
}

void TKovraMouseSetting::SetButtonExecute(TkxGetSet, void*, uint32_t) {
  for (int t = 0; t < 8; ++t) UpdateButtonCaption(t, ButtonRecord(t).nFunctionIndex);
}

bool TKovraMouseSetting::BuildButtonFunction(int AButton, int AMenuID) {
  TBUTTONFUNCINFO r = ButtonRecord(AButton);
  int f = AMenuID;
  bool confirmed = true;
  const int m = AMenuID;
  if ((m >= 1 && m <= 5) || m == 11 || m == 12) {
    r.nFunctionType = FunctionType::MouseAction;
    r.nFunctionIndex = static_cast<uint16_t>(m);
  } else if (m == FunctionID::SingleKey) {
    TSINGLEKEYINFO key = r.SingleKey;
    const int result = FEnv.RunSingleKeyDialog ? FEnv.RunSingleKeyDialog(key) : vcl::mrCancel;
    if (result == vcl::mrOk) {
      r.nFunctionType = FunctionType::SingleKey;
      r.nFunctionIndex = FunctionID::SingleKey;
      r.SingleKey = key;
    } else {
      confirmed = false;
      f = r.nFunctionIndex;
    }
  } else if (m == FunctionID::ComboKey) {
    TCOMBOKEYINFO combo = r.ComboKey;
    const int result = FEnv.RunComboKeyDialog ? FEnv.RunComboKeyDialog(combo) : vcl::mrCancel;
    if (result == vcl::mrOk) {
      r.nFunctionType = FunctionType::ComboKey;
      r.nFunctionIndex = FunctionID::ComboKey;
      r.ComboKey = combo;
    } else {
      confirmed = false;
      f = r.nFunctionIndex;
    }
  } else if (m >= BasicFunctionFirst && m <= 808) {
    GetBasicComboKey(m - BasicFunctionFirst, r.ComboKey);
    r.nFunctionType = FunctionType::ComboKey;
    r.nFunctionIndex = static_cast<uint16_t>(m);
  } else if (m >= AdvancedFunctionFirst && m <= 906) {
    GetAdvancedComboKey(m - AdvancedFunctionFirst, r.ComboKey);
    r.nFunctionType = FunctionType::ComboKey;
    r.nFunctionIndex = static_cast<uint16_t>(m);
  } else if (m >= MediaFunctionFirst && m <= 1007) {
    THID_CODE_INFO h{};
    GetMediaHIDKey(m - MediaFunctionFirst, h);
    r.HIDKey.nKeyValue1 = h.nKeyValue1;
    r.HIDKey.nKeyValue2 = h.nKeyValue2;
    r.HIDKey.nModifier = 0;
    r.nFunctionType = FunctionType::HIDKey;
    r.nFunctionIndex = static_cast<uint16_t>(m);
  } else if (m == FunctionID::Disable) {
    r.HIDKey = THID_CODE_INFO{};
    r.nFunctionType = FunctionType::HIDKey;
    r.nFunctionIndex = FunctionID::Disable;
  }
  // An index without a device function code (none reaches here from the menu) keeps the one
  // the record holds.
  int32_t code = 0;
  if (DeviceFunctionOf(f, code)) r.nDeviceFunction = code;
  ButtonRecord(AButton) = r;
  WriteProfileToStore();
  return confirmed;
}

bool TKovraMouseSetting::CheckClickRetained(int AButton, const TBUTTONFUNCINFO& ARecord) {
  // However many buttons the stored profile claims, it has no more records than these.
  const int count = std::min<int>(DM().FProfile.ConfigInfo.ButtonCount, ButtonRecordCount);
  for (int i = 0; i < count; ++i) {
    const TBUTTONFUNCINFO& r = i == AButton ? ARecord : ButtonRecord(i);
    if (r.nFunctionType == FunctionType::MouseAction && r.nFunctionIndex == MouseAction::LeftClick) return true;
  }
  ShowMessagePopup("Warning!", "At least one \"Click\" to be retained,otherwise the system will not work properly.",
                   {vg::vgMbOK});
  return false;
}

void TKovraMouseSetting::kxMenuEx1ItemsClick(uint32_t AMenuItemID) {
  const int b = SelectedButtonIndex;
  if (b < 0 || b > 7 || AMenuItemID > 0xFFFF) return;
  const int m = static_cast<int>(AMenuItemID);
  const bool confirmed = BuildButtonFunction(b, m);
  // The monitor may have closed the program while a key dialog was open: the choice ends there.
  if (vcl::Application.Terminated()) return;
  TBUTTONFUNCINFO r = ButtonRecord(b);
  if (!CheckClickRetained(b, r)) {
    std::memset(&r, 0, ButtonFunctionDataSize);
    r.nFunctionType = FunctionType::MouseAction;
    r.nFunctionIndex = MouseAction::LeftClick;
    ButtonRecord(b) = r;
    WriteProfileToStore();
    return;
  }
  if ((m != FunctionID::SingleKey && m != FunctionID::ComboKey) || confirmed) UpdateButtonCaption(b, m);
  ProfileModified = true;
  ShowSettingTexts(b);
}

void TKovraMouseSetting::RestoreButtonDefault() {
  const int b = SelectedButtonIndex;
  if (b < 0 || b > 7) return;
  ButtonRecord(b) = DM().FDefaultButtonFuncInfo[b];
  WriteProfileToStore();
  UpdateButtonCaption(b, DM().GetButtonFunctionIndexByButtonIndex(b));
  ShowSettingTexts(b);
  ProfileModified = true;
}

void TKovraMouseSetting::BSBTNButtonAssignClick(vg::TvgObject*) {
  // At the pointer, with no item marked as selected.
  kxMenuEx1->ShowMainMenu(BSBTNButtonAssign, vg::vgPlacementMouse);
}

void TKovraMouseSetting::BSBTNRestoreClick(vg::TvgObject*) { RestoreButtonDefault(); }

}  // namespace kovra
