#include "configurator/MouseSettingMain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "configurator/MouseSettingMenuSkin.h"
#include "configurator/MouseSettingSkin.h"
#include "configurator/SingleKeyfrm.h"
#include "configurator/combofrm.h"
#include "device/kxThread.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"
#include "platform/vg/vgLang.h"
#include "shared/kxKeyCode.h"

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

const int32_t (&AccelerationRow(int32_t AIndex))[3] {
  if (AIndex < 0 || AIndex >= static_cast<int32_t>(std::size(AccelerationTable))) return AccelerationTable[0];
  return AccelerationTable[AIndex];
}

void ApplySystemMouseParams(ISystemMouse& ASystem, void* ABuffer, uint32_t ABufferSize) {
  if (!ABuffer || ABufferSize < sizeof(TSYSTEMMOUSEPARAMS)) return;
  TSYSTEMMOUSEPARAMS p;
  std::memcpy(&p, ABuffer, sizeof p);
  ASystem.SetMouseAcceleration(AccelerationRow(p.nAccelerationIndex));
  // The system takes speeds 1..20 only; the bar never stores 0, but an older profile may.
  ASystem.SetMouseSpeed(std::clamp<int32_t>(p.nPointerSpeed, MinPointerSpeed, 20));
  ASystem.SetWheelScrollLines(p.nScrollLines);
  if (p.hDoneEvent) p.hDoneEvent->Set();
}

namespace {

// A rectangle that only lays out: no fill, no stroke, no hit test, so empty areas drag the
// window.
vg::TvgRectangle* LayoutRect(vg::TvgObject* AParent, const std::string& AName, vg::TvgAlign AAlign, float AWidth,
                             float AHeight, vg::TvgBounds APadding = {}) {
  auto* r = AParent->Add<vg::TvgRectangle>();
  r->Name = AName;
  r->Fill = vg::TvgBrush::None();
  r->Stroke = vg::TvgBrush::None();
  r->HitTest = false;
  r->SetSize(AWidth, AHeight);
  r->SetAlign(AAlign);
  r->SetPadding(APadding);
  return r;
}

// The rows of the button list from top to bottom: name, tag and the caption of the form.
struct TButtonRow {
  const char* Name;
  int Tag;
  const char* Caption;
};
constexpr TButtonRow CButtonRows[] = {
    {"BSBTN1", 0, "Click"},   {"BSBTN2", 1, "Right Click"}, {"BSBTN3", 2, "Middle Click"},
    {"BSBTN5", 4, "Forward"}, {"BSBTN4", 3, "Backward"},    {"BSBTN6", 5, "Wheel Up"},
    {"BSBTN7", 6, "Wheel Down"}, {"BSBTN8", 7, "Custom Key"},
};

constexpr float ListRowWidth = 161;
constexpr float ListRowHeight = 35;
constexpr float ListButtonHeight = 27;

vg::TvgFont TahomaFont(float ASize, vg::TvgFontStyle AStyle = vg::vgFontRegular) {
  vg::TvgFont f;
  f.Family = "Tahoma";
  f.Size = ASize;
  f.Style = AStyle;
  return f;
}

// A scroll box that the wheel does not move: the wheel goes on to the box around it, so the
// page scrolls wherever the pointer rests. The strip of pointer pictures and the window onto
// the double-click picture move only by their own buttons.
template <class TBase>
class TWheelPassing : public TBase {
 public:
  void MouseWheel(vg::TvgShiftState, int, bool& AHandled) override { AHandled = false; }
};

// The speed bars with their labels: name, label, place of the label and of the bar's plate,
// range and step.
struct TSpeedBar {
  const char* Name;
  const char* PlateName;
  const char* LabelName;
  const char* Caption;
  vg::TvgRect Label;
  vg::TvgTextAlign LabelAlign;
  vg::TvgPoint Plate;
  float Min, Max, Frequency, Value;
};
constexpr TSpeedBar CSpeedBars[] = {
    {"TRBTRACKING", "vgmgImage11", "Label2", "Tracking", {64, 0, 184, 15}, vg::vgTextAlignCenter, {71, 19}, 0, 20, 1, 10},
    {"TRBSCROLLING", "vgmgImage8", "Label1", "Scrolling", {64, 63, 184, 78}, vg::vgTextAlignCenter, {71, 78}, 0, 20, 1, 10},
    {"TRBDOUBLECLICK", "vgmgImage12", "Label5", "Double-Click", {312, -4, 418, 19}, vg::vgTextAlignNear, {294, 19},
     DoubleClickBarMin, DoubleClickBarMax, 100, 200},
};
constexpr float SpeedPlateWidth = 106, SpeedPlateHeight = 36, SpeedBarHeight = 12;

}  // namespace

TKovraMouseSetting::TKovraMouseSetting(vcl::TComponent* AOwner, TConfiguratorEnv AEnv)
    : vcl::TForm(AOwner), FEnv(std::move(AEnv)) {
  if (FEnv.Folder.empty()) FEnv.Folder = os::ProgramFolder();
  Name = "KovraMouseSetting";
  SetCaption(ConfigCaption);
  BorderStyle = vcl::TBorderStyle::None;
  SystemMenu = true;
  MinimizeBox = true;
  MaximizeBox = false;
  Position = vcl::TPosition::ScreenCenter;
  Layered = true;
  SetClientSize(ConfigClientWidth, ConfigClientHeight);

  vgResources1 = Own<vg::TvgResources>();
  vgResources1->Name = "vgResources1";
  skin::BuildStyles(*vgResources1);
  skin::BuildMenuStyles(*vgResources1);

  kxCommandSetting1 = Own<TkxCommandSetting>();
  kxCommandSetting1->Name = "kxCommandSetting1";
  // SetData runs them in this order: the captions before the speeds. The device commands have
  // no handlers in this program.
  for (const char* command : {"SetButton", "SetCPI", "SetMouseParam", "SetProfileBtn", "SetReport", "SetLED"})
    kxCommandSetting1->Commands().Add(command);
  kxCommandSetting1->Commands().Find("SetButton")->OnExecute = [this](TkxGetSet AType, void* ABuffer,
                                                                      uint32_t ABufferSize) {
    SetButtonExecute(AType, ABuffer, ABufferSize);
  };
  kxCommandSetting1->Commands().Find("SetMouseParam")->OnExecute = [this](TkxGetSet AType, void* ABuffer,
                                                                          uint32_t ABufferSize) {
    SetMouseParamExecute(AType, ABuffer, ABufferSize);
  };
  Timer1 = Own<vcl::TTimer>();
  Timer1->Name = "Timer1";
  Timer1->SetEnabled(false);
  Timer1->SetInterval(DoubleClickTestMs);
  Timer1->OnTimer = [this](vcl::TComponent* ASender) { Timer1Timer(ASender); };

  kxMenuEx1 = Own<TkxMenuEx>();
  kxMenuEx1->Name = "kxMenuEx1";
  BuildFunctionMenu();
  if (!FEnv.RunSingleKeyDialog)
    FEnv.RunSingleKeyDialog = [this](TSINGLEKEYINFO& AKey) { return kovra::RunSingleKeyDialog(this, AKey); };
  if (!FEnv.RunComboKeyDialog)
    FEnv.RunComboKeyDialog = [this](TCOMBOKEYINFO& ACombo) { return kovra::RunComboKeyDialog(this, ACombo); };

  kxLanguage1 = Own<TkxLanguage>(FEnv.Language);
  kxLanguage1->Name = "kxLanguage1";

  vgScene1 = Own<vg::TvgScene>();
  vgScene1->Name = "vgScene1";
  vgScene1->Transparency = true;
  vgScene1->SetStyle(vgResources1);
  vgScene1->SetSize(ConfigClientWidth, ConfigClientHeight);
  BuildScene();

  OnCreate = [this](vcl::TComponent* ASender) { FormCreate(ASender); };
  OnClose = [this](vcl::TComponent* ASender, vcl::TCloseAction& AAction) { FormClose(ASender, AAction); };
  SetMessageHandler(WM_CONFIGCLOSE, [this](vcl::TMessage& AMessage) { WMConfigClose(AMessage); });
}

TKovraMouseSetting::~TKovraMouseSetting() {
  // The window host refers to the scene; it goes before the components do.
  if (vgScene1) vgScene1->SetHost(nullptr);
  FSceneHost.reset();
}

vg::TvgBitmapStateButton* TKovraMouseSetting::AddStateButton(vg::TvgObject* AParent, const std::string& AName,
                                                             int AArt, float AWidth, float AHeight) {
  auto* b = AParent->Add<vg::TvgBitmapStateButton>();
  b->Name = AName;
  b->SetSize(AWidth, AHeight);
  const auto art = static_cast<skin::TButtonArt>(AArt);
  const int w = static_cast<int>(AWidth), h = static_cast<int>(AHeight);
  b->Bitmap = skin::ButtonPicture(art, vg::vgStateNormal, w, h);
  b->BitmapHot = skin::ButtonPicture(art, vg::vgStateHot, w, h);
  b->BitmapDown = skin::ButtonPicture(art, vg::vgStateDown, w, h);
  b->SetFont(TahomaFont(11));
  return b;
}

void TKovraMouseSetting::BuildScene() {
  using namespace vg;
  Root1 = vgScene1->CreateRoot<TvgBackground>();
  Root1->Name = "Root1";
  Root1->HitTest = false;

  MainBackRect = Root1->Add<TvgRectangle>();
  MainBackRect->Name = "MainBackRect";
  MainBackRect->SetAlign(vaClient);
  MainBackRect->Fill = TvgBrush::Tiled(std::make_shared<TvgBitmap>(skin::BackgroundTile()));
  MainBackRect->Stroke = TvgBrush::None();
  MainBackRect->XRadius = MainBackRect->YRadius = 9;
  MainBackRect->HitTest = false;

  // A thin green line along the top of the frame, under where the title would be.
  auto* topGlow = MainBackRect->Add<TvgRectangle>();
  topGlow->Name = "RectTopGlow";
  topGlow->SetBounds(60, 0, ConfigClientWidth - 120, 2);
  topGlow->Fill = TvgBrush::LinearGradient(0x002EA60D, 0x002EA60D, {0, 0}, {1, 0});
  topGlow->Fill.Gradient = {{0x002EA60D, 0}, {0xFF2EA60D, 0.5f}, {0x002EA60D, 1}};
  topGlow->Stroke = TvgBrush::None();
  topGlow->HitTest = false;

  auto* title = MainBackRect->Add<TvgLabel>();
  title->Name = "LabelTitle";
  title->SetBounds(40, 6, 300, 20);
  title->SetFont(TahomaFont(13));
  title->SetText(ConfigCaption);
  title->SetFontFill(TvgBrush::Solid(0xFFEFF2F5));

  BackRectInner = MainBackRect->Add<TvgRectangle>();
  BackRectInner->Name = "BackRectInner";
  BackRectInner->SetAlign(vaClient);
  BackRectInner->SetPadding({37, 30, 38, 38});
  BackRectInner->Fill = TvgBrush::Solid(0x60000000);
  BackRectInner->Stroke = TvgBrush::Solid(0xFF2B3037);
  BackRectInner->XRadius = BackRectInner->YRadius = 4;
  BackRectInner->HitTest = false;

  // Left column: the button list above the mouse picture.
  RectLeftButtonList = LayoutRect(BackRectInner, "RectLeftButtonList", vaLeft, 161, 100);
  RectMouseLayout = LayoutRect(RectLeftButtonList, "RectMouseLayout", vaBottom, 161, 130, {0, 0, 0, 20});
  vgmgImage2 = RectMouseLayout->Add<TvgImage>();
  vgmgImage2->Name = "vgmgImage2";
  vgmgImage2->SetAlign(vaClient);
  vgmgImage2->HitTest = false;
  vgmgImage2->WrapMode = vgImageOriginal;
  vgmgImage2->Bitmap = skin::MousePicture(161, 130);
  RectButtonListArea = LayoutRect(RectLeftButtonList, "RectButtonListArea", vaClient, 161, 280, {0, 50, 0, 0});
  float rowY = 0;
  for (size_t i = 0; i < std::size(CButtonRows); ++i) {
    const TButtonRow& row = CButtonRows[i];
    auto* rect = LayoutRect(RectButtonListArea, "RectButton" + std::to_string(i + 1), vaTop, ListRowWidth, ListRowHeight);
    rect->SetPosition(0, rowY);
    rowY += ListRowHeight;
    RectButtons[i] = rect;
    auto* button = AddStateButton(rect, row.Name, static_cast<int>(skin::TButtonArt::ListRow), ListRowWidth,
                                  ListButtonHeight);
    button->SetAlign(vaTop);
    button->Tag = row.Tag;
    button->SetText(row.Caption);
    button->SetFont(TahomaFont(13));
    button->SetTextAlign(vgTextAlignNear);
    button->SetResource("MyButton");
    button->OnClick = [this](TvgObject* ASender) { ButtonListClick(ASender); };
    auto* divider = rect->Add<TvgImage>();
    divider->Name = "vgmgImageRow" + std::to_string(i + 1);
    divider->SetSize(ListRowWidth, 3);
    divider->SetPosition(0, ListButtonHeight + 2);
    divider->SetAlign(vaTop);
    divider->SetPadding({0, 2, 0, 0});
    divider->HitTest = false;
    divider->WrapMode = vgImageStretch;
    divider->Bitmap = skin::RowDivider(161, 3);
  }
  // The eighth button has no source on this mouse: its row stays hidden.
  RectButtons[7]->SetVisible(false);
  auto find = [this](const char* AName) { return dynamic_cast<TvgBitmapStateButton*>(Root1->FindName(AName)); };
  BSBTN1 = find("BSBTN1");
  BSBTN2 = find("BSBTN2");
  BSBTN3 = find("BSBTN3");
  BSBTN4 = find("BSBTN4");
  BSBTN5 = find("BSBTN5");
  BSBTN6 = find("BSBTN6");
  BSBTN7 = find("BSBTN7");
  BSBTN8 = find("BSBTN8");

  RectSplit = LayoutRect(BackRectInner, "RectSplit", vaLeft, 5, 100);
  RectSplit->SetPosition(161, 0);
  vgmgImage1 = RectSplit->Add<TvgImage>();
  vgmgImage1->Name = "vgmgImage1";
  vgmgImage1->SetAlign(vaClient);
  vgmgImage1->HitTest = false;
  vgmgImage1->WrapMode = vgImageStretch;
  vgmgImage1->Bitmap = skin::ColumnDivider(5, 400);

  RectRightClient = LayoutRect(BackRectInner, "RectRightClient", vaClient, 100, 100);

  // Title bar: right-aligned, the close button at the far right.
  RectTop = LayoutRect(RectRightClient, "RectTop", vaTop, 100, 28);
  BSBTNClose = AddStateButton(RectTop, "BSBTNClose", static_cast<int>(skin::TButtonArt::Close), 36, 23);
  BSBTNClose->SetAlign(vaRight);
  BSBTNClose->SetPadding({0, 0, 5, 5});
  BSBTNClose->SetPosition(1000, 0);
  BSBTNMinimize = AddStateButton(RectTop, "BSBTNMinimize", static_cast<int>(skin::TButtonArt::Minimize), 31, 23);
  BSBTNMinimize->SetAlign(vaRight);
  BSBTNMinimize->SetPadding({0, 0, 0, 5});
  BSBTNMinimize->SetPosition(900, 0);
  BSBTNHelp = AddStateButton(RectTop, "BSBTNHelp", static_cast<int>(skin::TButtonArt::Help), 26, 28);
  BSBTNHelp->SetAlign(vaRight);
  BSBTNHelp->SetPosition(800, 0);
  BSBTNHelp->SetVisible(false);
  BSBTNHelp->SetEnabled(false);
  PopupBoxLanguage = RectTop->Add<TvgPopupBox>();
  PopupBoxLanguage->Name = "PopupBoxLanguage";
  PopupBoxLanguage->SetSize(90, 18);
  PopupBoxLanguage->SetAlign(vaRight);
  PopupBoxLanguage->SetPadding({0, 5, 30, 5});
  PopupBoxLanguage->SetPosition(700, 0);
  PopupBoxLanguage->SetResource("Languagepopupboxstyle");
  PopupBoxLanguage->SetFont(TahomaFont(11));
  PopupBoxLanguage->OnChange = [this](TvgObject* ASender) { PopupBoxLanguageChange(ASender); };
  PopupBoxLanguage->OnKeyDown = [this](TvgObject* ASender, uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
    PopupBoxLanguageKeyDown(ASender, AKey, AKeyChar, AShift);
  };
  BSBTNMinimize->OnClick = [this](TvgObject* ASender) { BSBTNMinimizeClick(ASender); };
  BSBTNClose->OnClick = [this](TvgObject* ASender) { BSBTNCloseClick(ASender); };

  // Bottom bar, reading from left to right.
  RectBottom = LayoutRect(RectRightClient, "RectBottom", vaBottom, 100, 39);
  BSBTNCancel = AddStateButton(RectBottom, "BSBTNCancel", static_cast<int>(skin::TButtonArt::Command), 100, 39);
  BSBTNCancel->SetAlign(vaRight);
  BSBTNCancel->SetPadding({0, 0, 10, 0});
  BSBTNCancel->SetPosition(1000, 0);
  BSBTNOK = AddStateButton(RectBottom, "BSBTNOK", static_cast<int>(skin::TButtonArt::Command), 100, 39);
  BSBTNOK->SetAlign(vaRight);
  BSBTNOK->SetPosition(900, 0);
  BSBTNRestoreAll = AddStateButton(RectBottom, "BSBTNRestoreAll", static_cast<int>(skin::TButtonArt::Command), 133, 39);
  BSBTNRestoreAll->SetAlign(vaRight);
  BSBTNRestoreAll->SetPosition(800, 0);
  for (auto [button, text] : {std::pair{BSBTNRestoreAll, "Restore Defaults"}, std::pair{BSBTNOK, "Apply"},
                              std::pair{BSBTNCancel, "Discard"}}) {
    button->SetText(text);
    button->SetResource("MyButton2");
    button->SetFont(TahomaFont(12));
  }
  BSBTNCancel->OnClick = [this](TvgObject* ASender) { BSBTNCancelClick(ASender); };
  BSBTNOK->OnClick = [this](TvgObject* ASender) { BSBTNOKClick(ASender); };
  BSBTNRestoreAll->OnClick = [this](TvgObject* ASender) { BSBTNRestoreAllClick(ASender); };

  RectClientSetting = LayoutRect(RectRightClient, "RectClientSetting", vaClient, 100, 100);
  GroupBox1 = RectClientSetting->Add<TvgGroupBox>();
  GroupBox1->Name = "GroupBox1";
  GroupBox1->SetSize(449, 175);
  GroupBox1->SetAlign(vaTop);
  GroupBox1->SetPadding({0, 10, 5, 0});
  GroupBox1->SetText("Key Assignment");
  GroupBox1->SetFont(TahomaFont(12));
  BuildKeyAssignment();
  GroupBox2 = RectClientSetting->Add<TvgGroupBox>();
  GroupBox2->Name = "GroupBox2";
  GroupBox2->SetSize(449, 204);
  GroupBox2->SetPosition(0, 300);
  GroupBox2->SetAlign(vaTop);
  GroupBox2->SetPadding({0, 10, 5, 0});
  GroupBox2->SetText("Advanced Setting");
  GroupBox2->SetFont(TahomaFont(12));
  BuildAdvancedSetting();

  LabelDefaultWaringBasePos = MainBackRect->Add<TvgLabel>();
  LabelDefaultWaringBasePos->Name = "LabelDefaultWaringBasePos";
  LabelDefaultWaringBasePos->SetBounds(-1, 30, ConfigClientWidth, 15);
  LabelDefaultWaringBasePos->SetTextAlign(vgTextAlignCenter);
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

void TKovraMouseSetting::FormCreate(vcl::TComponent*) {
  if (FEnv.CreateSceneHost) {
    FSceneHost = FEnv.CreateSceneHost(*vgScene1, *this);
    // What was invalidated before the window existed was never asked for.
    vgScene1->InvalidateAll();
  }
  FillLanguageBox();
  for (int i = 0; i < 8; ++i) {
    static constexpr const char* names[] = {"BSBTN1", "BSBTN2", "BSBTN3", "BSBTN4",
                                            "BSBTN5", "BSBTN6", "BSBTN7", "BSBTN8"};
    ButtonControls[static_cast<size_t>(i)] = dynamic_cast<vg::TvgBitmapStateButton*>(Root1->FindName(names[i]));
  }
  LoadCursorImages();
  CreateCursorImageControls();
  RefreshFromProfile();
  LoadMouseSpeedParams();
  StartOrActivateMonitor();
  ApplyLanguage();
  const int current = DM().FAllProfileSettingInfo.CurrentLanguage;
  const int count = static_cast<int>(PopupBoxLanguage->Items().size());
  PopupBoxLanguage->SetItemIndex(current >= 0 && current <= 2 && current < count ? current : 0);
}

void TKovraMouseSetting::FormClose(vcl::TComponent*, vcl::TCloseAction&) {
  // Nothing is saved or reverted.
  FreeCursorImages();
}

void TKovraMouseSetting::RefreshFromProfile() {
  kxCommandSetting1->SetData(&DM().FProfile, static_cast<int>(sizeof(TMouseProfileInfoEx)));
  ClearCursorSelection();
  const int32_t style = DM().FProfile.ReservedData.IntegerData[0];
  if (style >= 1 && style <= CustomCursorCount)
    if (vg::TvgImage* control = FCursorImageCtrls[static_cast<size_t>(style - 1)]) SelectCursorImage(control);
  if (BSBTN1) ButtonListClick(BSBTN1);
}

void TKovraMouseSetting::LoadMouseSpeedParams() {
  const TMOUSECONFIGINFO& config = DM().FProfile.ConfigInfo;
  // The bar shows an older profile's speed 0 as the slowest the system takes; Apply hands
  // that on.
  MouseSpeedParams.nPointerSpeed = std::max<int32_t>(config.PointerSpeed, MinPointerSpeed);
  MouseSpeedParams.nAccelerationIndex = config.PointerAcceleration;
  MouseSpeedParams.nScrollLines = config.VWheelSpeed;
  MouseSpeedParams.hDoneEvent = nullptr;
}

void TKovraMouseSetting::ButtonListClick(vg::TvgObject* ASender) {
  if (auto* clicked = dynamic_cast<vg::TvgBitmapStateButton*>(ASender)) SelectButton(clicked->Tag);
}

// ---- The button assignment page ---------------------------------------------------------------

TBUTTONFUNCINFO& TKovraMouseSetting::ButtonRecord(int AButton) const {
  return DM().FProfile.ConfigInfo.ButtonFuncInfo[AButton];
}

void TKovraMouseSetting::WriteProfileToStore() {
  DM().kxProfile1->Write(&DM().FProfile, static_cast<int>(sizeof(TMouseProfileInfoEx)));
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

void TKovraMouseSetting::RestoreAllDefaults() {
  if (ShowMessagePopup("Restore to defaults", "If you select \"YES\",all the settings will be restore to default!",
                       {vg::vgMbYes, vg::vgMbNo}) != vcl::mrYes)
    return;
  DM().kxProfile1->RestoreToDefault();
  DM().kxProfile1->Read(&DM().FProfile, static_cast<int>(sizeof(TMouseProfileInfoEx)));
  RefreshFromProfile();
  // Apply hands the restored speeds to the system, not the ones the bars held before.
  LoadMouseSpeedParams();
  SpeedChanged = true;
  DM().DoSetSystemArrowCursor();
  ProfileModified = true;
}

void TKovraMouseSetting::ApplySettings() {
  if (!ProfileModified) return;
  bool stored = false;
  try {
    stored = DM().kxProfile1->SaveStreamToRegistry();
  } catch (const os::ERegistryError&) {
    stored = false;
  }
  if (!stored) {
    // The edits stay pending and the monitor keeps what it has; the user may try again.
    ShowMessagePopup("Warning!", ProfileNotStoredText, {vg::vgMbOK});
    return;
  }
  if (SpeedChanged) {
    StartSpeedWorker();
    SpeedChanged = false;
  }
  NotifyMonitor();
  DM().DoSetSystemArrowCursor();
  ProfileModified = false;
}

void TKovraMouseSetting::BSBTNButtonAssignClick(vg::TvgObject*) {
  // At the pointer, with no item marked as selected.
  kxMenuEx1->ShowMainMenu(BSBTNButtonAssign, vg::vgPlacementMouse);
}

void TKovraMouseSetting::BSBTNRestoreClick(vg::TvgObject*) { RestoreButtonDefault(); }

void TKovraMouseSetting::BSBTNRestoreAllClick(vg::TvgObject*) { RestoreAllDefaults(); }

void TKovraMouseSetting::BSBTNOKClick(vg::TvgObject*) { ApplySettings(); }

void TKovraMouseSetting::FillLanguageBox() {
  PopupBoxLanguage->Clear();
  if (!NativeNameTable) return;
  for (size_t i = 0; i < kxLanguage1->Resources.Count(); ++i) {
    if (const TLanguagePair* entry = NativeNameTable->Find(kxLanguage1->Resources.Name(i)))
      PopupBoxLanguage->AddItem(entry->Name);
  }
}

void TKovraMouseSetting::PopupBoxLanguageKeyDown(vg::TvgObject*, uint16_t& AKey, char32_t& AKeyChar,
                                                 vg::TvgShiftState) {
  AKey = 0;
  AKeyChar = 0;
}

void TKovraMouseSetting::PopupBoxLanguageChange(vg::TvgObject*) {
  if (PopupBoxLanguage->Items().empty()) return;
  int position = PopupBoxLanguage->ItemIndex();
  if (position < 0) {
    // Selecting item 0 runs this handler again with that index; the outer run stops here.
    PopupBoxLanguage->SetItemIndex(0);
    return;
  }
  // Languages beyond the three the box stands for have no defined index to store.
  if (position >= static_cast<int>(std::size(LanguageBoxShortIDs))) return;
  const int index = kxLanguage1->GetLanguageIndexByShortID(LanguageBoxShortIDs[position]);
  if (index < 0) return;
  DM().FAllProfileSettingInfo.CurrentLanguage = static_cast<uint8_t>(index);
  DM().SaveBackToAllProfileSettingInfo();
  ApplyLanguage();
  NotifyMonitor();
}

void TKovraMouseSetting::ApplyLanguage() {
  const int current = DM().FAllProfileSettingInfo.CurrentLanguage;
  if (kxLanguage1->GetLanguageIndexByShortID(kxLanguage1->Lang()) != current) {
    const std::string id = kxLanguage1->GetLanguageShortIDByIndex(current);
    if (!id.empty()) kxLanguage1->SetLang(id);
  }
  vcl::Application.SetTitle(vg::Translate(ConfigTitle));
  // Whether a caption needs its hint depends on its length in the new language.
  for (size_t i = 0; i < 8; ++i)
    if (ButtonControls[i]) UpdateCaptionHint(ButtonControls[i]);
}

void TKovraMouseSetting::StartOrActivateMonitor() {
  StartOrActivateProgram(MonitorWindowClass, FEnv.Folder, MonitorFileName, FEnv.Shell);
}

void TKovraMouseSetting::NotifyMonitor() {
  if (vcl::THandle wnd = vcl::FindWindowByClass(MonitorWindowClass))
    vcl::PostMessageTo(wnd, WM_PROFILECHANGED, 0, 0);
}

int TKovraMouseSetting::ShowMessagePopup(const std::string& ACaption, const std::string& AText,
                                         const std::vector<vg::TvgMsgDlgBtn>& AButtons) {
  return vg::TvgMessagePopup::Show(vg::Translate(ACaption), vg::Translate(AText), vg::vgMsgWarning, AButtons,
                                   vgResources1, LabelDefaultWaringBasePos, vgScene1);
}

void TKovraMouseSetting::BSBTNMinimizeClick(vg::TvgObject*) {
  vcl::SendMessageTo(Handle(), vcl::wm::SysCommand, vcl::sc::Minimize, 0);
}

void TKovraMouseSetting::BSBTNCloseClick(vg::TvgObject*) { Close(); }

void TKovraMouseSetting::BSBTNCancelClick(vg::TvgObject*) { Close(); }

void TKovraMouseSetting::WMConfigClose(vcl::TMessage&) { Close(); }

// ---- The speed and pointer style pages ---------------------------------------------------------

void TKovraMouseSetting::BuildAdvancedSetting() {
  using namespace vg;
  VertScrollBox1 = GroupBox2->Add<TvgScrollBox>();
  VertScrollBox1->Name = "VertScrollBox1";
  VertScrollBox1->SetBounds(8, 20, 432, 177);
  VertScrollBox1->SetResource("scrollboxstyle");
  VertScrollBox1->HitTest = false;
  VertScrollBox1->CanFocus = false;

  auto expander = [&](const char* AName, const char* AText, float AHeight, float AContentHeight, float ATop) {
    auto* e = VertScrollBox1->Content()->Add<TvgExpander>();
    e->Name = AName;
    e->SetText(AText);
    e->SetFont(TahomaFont(12));
    e->SetTextAlign(vgTextAlignNear);
    e->SetHeaderHeight(AHeight - AContentHeight);
    e->SetContentHeight(AContentHeight);
    e->SetBounds(0, ATop, 432, AHeight);
    e->SetAlign(vaTop);
    e->SetPadding({0, 15, 0, 0});
    e->CanFocus = false;
    return e;
  };
  // Placed where the alignment puts them (below the top padding, one under the other): the
  // box sizes its range from these before its first layout, and the first paint shows it.
  Expander1 = expander("Expander1", "Speed", 157, 132, 15);
  Expander2 = expander("Expander2", "Pointer Style", 100, 75, 15 + 157);
  Expander2->SetPadding({0, 0, 0, 0});
  // Folding a page changes what the box holds: the bar comes and goes, and the pages take the
  // width that is left.
  for (TvgExpander* e : {Expander1, Expander2}) e->OnExpandedChanged = [this](TvgObject*) { FitAdvancedPages(); };
  BuildSpeedPage();
  BuildPointerPage();
  FitAdvancedPages();
}

void TKovraMouseSetting::FitAdvancedPages() {
  float height = 0;
  for (vg::TvgExpander* e : {Expander1, Expander2})
    if (e->Visible()) height += e->Padding().Top + e->Height() + e->Padding().Bottom;
  const float bar = height > VertScrollBox1->Height() ? VertScrollBox1->ScrollBarSize : 0;
  VertScrollBox1->SetContentSize(VertScrollBox1->Width() - bar, -1);
}

void TKovraMouseSetting::BuildSpeedPage() {
  using namespace vg;
  TvgVisualObject* page = Expander1->Content();
  for (const TSpeedBar& entry : CSpeedBars) {
    auto* label = page->Add<TvgLabel>();
    label->Name = entry.LabelName;
    label->SetBounds(entry.Label.Left, entry.Label.Top, entry.Label.Width(), entry.Label.Height());
    label->SetFont(TahomaFont(12));
    label->SetTextAlign(entry.LabelAlign);
    label->SetText(entry.Caption);
    auto* plate = page->Add<TvgImage>();
    plate->Name = entry.PlateName;
    plate->SetBounds(entry.Plate.X, entry.Plate.Y, SpeedPlateWidth, SpeedPlateHeight);
    plate->WrapMode = vgImageOriginal;
    plate->HitTest = false;
    plate->Bitmap = skin::TrackPlate(static_cast<int>(SpeedPlateWidth), static_cast<int>(SpeedPlateHeight));
    auto* bar = plate->Add<TvgTrackBar>();
    bar->Name = entry.Name;
    bar->SetSize(SpeedPlateWidth, SpeedBarHeight);
    bar->SetAlign(vaTop);
    bar->SetMin(entry.Min);
    bar->SetMax(entry.Max);
    bar->SetFrequency(entry.Frequency);
    bar->SetValue(entry.Value);
    bar->Tracking = true;
    bar->OnChange = [this](TvgObject* ASender) { TrackBarChange(ASender); };
  }
  Label2 = dynamic_cast<TvgLabel*>(page->FindName("Label2"));
  Label1 = dynamic_cast<TvgLabel*>(page->FindName("Label1"));
  Label5 = dynamic_cast<TvgLabel*>(page->FindName("Label5"));
  vgmgImage11 = dynamic_cast<TvgImage*>(page->FindName("vgmgImage11"));
  vgmgImage8 = dynamic_cast<TvgImage*>(page->FindName("vgmgImage8"));
  vgmgImage12 = dynamic_cast<TvgImage*>(page->FindName("vgmgImage12"));
  TRBTRACKING = dynamic_cast<TvgTrackBar*>(page->FindName("TRBTRACKING"));
  TRBSCROLLING = dynamic_cast<TvgTrackBar*>(page->FindName("TRBSCROLLING"));
  TRBDOUBLECLICK = dynamic_cast<TvgTrackBar*>(page->FindName("TRBDOUBLECLICK"));

  ListBoxMouseTest = page->Add<TWheelPassing<TvgListBox>>();
  ListBoxMouseTest->Name = "ListBoxMouseTest";
  ListBoxMouseTest->SetBounds(295, 65, 104, 59);
  // No bars: the window onto the picture never moves.
  ListBoxMouseTest->ScrollBarSize = 0;
  // The page's dark well, not a white list: the movie is narrower than the box.
  ListBoxMouseTest->SetResource("scrollboxstyle");
  ListBoxMouseTest->CanFocus = false;
  LBITEMTEST = ListBoxMouseTest->Content()->Add<TvgListBoxItem>();
  LBITEMTEST->Name = "LBITEMTEST";
  LBITEMTEST->SetBounds(0, 0, 102, 100);
  LBITEMTEST->HitTest = false;
  IMGTEST = LBITEMTEST->Add<TvgImage>();
  IMGTEST->Name = "IMGTEST";
  IMGTEST->SetBounds(0, -50, 102, 172);
  IMGTEST->WrapMode = vgImageOriginal;
  // The list box shows rows 50..109 of the picture.
  IMGTEST->Bitmap = skin::DoubleClickTestPicture(102, 172, 50, 59);
  IMGTEST->OnDblClick = [this](TvgObject* ASender) { IMGTESTDblClick(ASender); };

  FlashPlayerTest = page->Add<TvgFlashPlayer>();
  FlashPlayerTest->Name = "FlashPlayerTest";
  FlashPlayerTest->SetBounds(315, 65, 65, 59);
  FlashPlayerTest->HitTest = false;
  FlashPlayerTest->Skin = "ClearOverAll";
  FlashPlayerTest->SetPause(false);
  FlashPlayerTest->Volume = 50;
}

void TKovraMouseSetting::BuildPointerPage() {
  using namespace vg;
  TvgVisualObject* page = Expander2->Content();
  Rectangle4 = page->Add<TvgRectangle>();
  Rectangle4->Name = "Rectangle4";
  Rectangle4->SetBounds(29, -2, 371, 72);
  Rectangle4->Fill = TvgBrush::Solid(0xA7000000);
  Rectangle4->Stroke = TvgBrush::Solid(0xFFBCBCBC);
  Rectangle4->StrokeThickness = 3;
  Rectangle4->XRadius = Rectangle4->YRadius = 5;
  Rectangle4->HitTest = false;
  Rectangle4->SetMargins({35, 10, 35, 10});
  SCROLLLEFT = AddStateButton(Rectangle4, "SCROLLLEFT", static_cast<int>(skin::TButtonArt::ScrollLeft), 25, 30);
  SCROLLLEFT->SetPosition(7, 22);
  SCROLLRIGHT = AddStateButton(Rectangle4, "SCROLLRIGHT", static_cast<int>(skin::TButtonArt::ScrollRight), 25, 30);
  SCROLLRIGHT->SetPosition(340, 22);
  for (TvgBitmapStateButton* b : {SCROLLLEFT, SCROLLRIGHT}) {
    b->SetText("");
    b->RepeatClick = true;
    b->CanFocus = false;
  }
  SCROLLLEFT->OnClick = [this](TvgObject* ASender) { SCROLLLEFTClick(ASender); };
  SCROLLRIGHT->OnClick = [this](TvgObject* ASender) { SCROLLRIGHTClick(ASender); };
  ScrollBoxCursor = Rectangle4->Add<TWheelPassing<TvgScrollBox>>();
  ScrollBoxCursor->Name = "ScrollBoxCursor";
  ScrollBoxCursor->SetAlign(vaClient);
  // The strip moves by its buttons only: no bars take room from the pictures.
  ScrollBoxCursor->ScrollBarSize = 0;
  ScrollBoxCursor->HitTest = false;
  ScrollBoxCursor->CanFocus = false;
}

std::string TKovraMouseSetting::CursorPictureFile(int n) const {
  return FEnv.Folder + "images" + os::PathDelim + "cursors" + os::PathDelim + "png" + os::PathDelim +
         CustomCursors[n - 1].CursorName + ".png";
}

void TKovraMouseSetting::LoadCursorImages() {
  for (int n = 1; n <= CustomCursorCount; ++n) {
    auto& slot = FCursorImages[static_cast<size_t>(n - 1)];
    slot.reset();
    const std::string file = CursorPictureFile(n);
    if (!os::FileExists(file)) continue;
    auto picture = std::make_unique<vg::TvgBitmap>();
    // A file that is there but no picture counts as missing: an empty image control would
    // leave a gap in the strip that nobody can choose.
    if (picture->LoadFromFile(file) && !picture->IsEmpty()) slot = std::move(picture);
  }
}

void TKovraMouseSetting::CreateCursorImageControls() {
  for (int n = 1; n <= CustomCursorCount; ++n) {
    const auto i = static_cast<size_t>(n - 1);
    if (!FCursorImages[i]) continue;
    auto* control = ScrollBoxCursor->Content()->Add<vg::TvgImage>();
    control->Name = "CursorImage" + std::to_string(n);
    control->Bitmap = *FCursorImages[i];
    control->WrapMode = vg::vgImageFit;
    control->Tag = n;
    control->SetBounds(static_cast<float>(n - 1) * CursorPictureWidth + 1, 0, CursorPictureWidth,
                       ScrollBoxCursor->Height() > 0 ? ScrollBoxCursor->Height() : 52);
    control->SetAlign(vg::vaLeft);
    control->OnClick = [this](vg::TvgObject* ASender) { SelectCursorImage(dynamic_cast<vg::TvgImage*>(ASender)); };
    FCursorImageCtrls[i] = control;
  }
  ScrollBoxCursor->NeedRealign();
}

void TKovraMouseSetting::SelectCursorImage(vg::TvgImage* AControl) {
  if (!AControl || AControl->Tag < 1 || AControl->Tag > CustomCursorCount) return;
  const int n = AControl->Tag;
  std::unique_ptr<vg::TvgObject> selector;
  if (!FCursorImageSelector) {
    auto shadow = std::make_unique<vg::TvgShadowEffect>();
    shadow->Name = "CursorImageSelector";
    shadow->ShadowColor = 0xFF27F90E;
    shadow->Opacity = 1;
    FCursorImageSelector = shadow.get();
    selector = std::move(shadow);
  } else if (FSelectorSpare) {
    selector = std::move(FSelectorSpare);
  } else if (vg::TvgObject* holder = FCursorImageSelector->Parent()) {
    if (auto* old = holder->AsVisual()) old->Repaint();
    selector = holder->RemoveObject(FCursorImageSelector);
  }
  if (selector) AControl->AddObject(std::move(selector));
  AControl->Repaint();
  ScrollBoxCursor->Repaint();
  DM().FProfile.ReservedData.IntegerData[0] = n;
  WriteProfileToStore();
  DM().DoSetSystemArrowCursor();
  ProfileModified = true;
}

void TKovraMouseSetting::ClearCursorSelection() {
  if (!FCursorImageSelector || FSelectorSpare) return;
  if (vg::TvgObject* holder = FCursorImageSelector->Parent()) {
    if (auto* old = holder->AsVisual()) old->Repaint();
    FSelectorSpare = holder->RemoveObject(FCursorImageSelector);
  }
  ScrollBoxCursor->Repaint();
}

void TKovraMouseSetting::FreeCursorImages() {
  for (auto& picture : FCursorImages) picture.reset();
}

void TKovraMouseSetting::SCROLLLEFTClick(vg::TvgObject*) {
  const vg::TvgPoint at = ScrollBoxCursor->Offset();
  ScrollBoxCursor->SetOffset({at.X - CursorPictureWidth, at.Y});
}

void TKovraMouseSetting::SCROLLRIGHTClick(vg::TvgObject*) {
  const vg::TvgPoint at = ScrollBoxCursor->Offset();
  ScrollBoxCursor->SetOffset({at.X + CursorPictureWidth, at.Y});
}

void TKovraMouseSetting::SetMouseParamExecute(TkxGetSet, void*, uint32_t) {
  const TMOUSECONFIGINFO& config = DM().FProfile.ConfigInfo;
  // Showing values is no edit: the bars' handler is off meanwhile.
  auto show = [](vg::TvgTrackBar* ABar, float AValue) {
    vg::TvgNotifyEvent handler = std::move(ABar->OnChange);
    ABar->OnChange = nullptr;
    ABar->SetValue(AValue);
    ABar->OnChange = std::move(handler);
  };
  show(TRBSCROLLING, config.VWheelSpeed);
  // An older profile's 0 shows as the slowest speed the system takes.
  show(TRBTRACKING, std::max<float>(config.PointerSpeed, MinPointerSpeed));
  if (FEnv.SystemMouse) FEnv.SystemMouse->SetDoubleClickTime(config.DoubleClickSpeed);
  show(TRBDOUBLECLICK, DoubleClickBarMax + DoubleClickBarMin - static_cast<float>(config.DoubleClickSpeed));
}

void TKovraMouseSetting::TrackBarChange(vg::TvgObject* ASender) {
  auto* bar = dynamic_cast<vg::TvgTrackBar*>(ASender);
  if (!bar) return;
  TMOUSECONFIGINFO& config = DM().FProfile.ConfigInfo;
  const auto value = static_cast<int32_t>(std::trunc(bar->Value()));
  if (bar == TRBSCROLLING) {
    config.VWheelSpeed = static_cast<uint16_t>(value);
    MouseSpeedParams.nScrollLines = value;
  } else if (bar == TRBTRACKING) {
    if (value < MinPointerSpeed) {
      // The system has no speed 0: the thumb goes to the slowest it has, and this handler
      // runs again for it.
      bar->SetValue(static_cast<float>(MinPointerSpeed));
      return;
    }
    config.PointerSpeed = static_cast<uint16_t>(value);
    MouseSpeedParams.nPointerSpeed = value;
  } else if (bar == TRBDOUBLECLICK) {
    const auto t = static_cast<int32_t>(std::trunc(bar->Max() + bar->Min() - bar->Value()));
    config.DoubleClickSpeed = static_cast<uint16_t>(t);
    if (FEnv.SystemMouse) FEnv.SystemMouse->SetDoubleClickTime(static_cast<uint32_t>(t));
  } else {
    return;
  }
  WriteProfileToStore();
  ProfileModified = true;
  SpeedChanged = true;
}

void TKovraMouseSetting::IMGTESTDblClick(vg::TvgObject*) {
  FlashPlayerTest->SetLoop(false);
  FlashPlayerTest->SetVisible(true);
  FlashPlayerTest->SetMovie(FEnv.Folder + "images" + os::PathDelim + "DBTest.swf");
  // A second double-click while the movie runs shows it whole again: the time starts anew.
  Timer1->SetEnabled(false);
  Timer1->SetEnabled(true);
  FlashPlayerTest->Play();
}

void TKovraMouseSetting::Timer1Timer(vcl::TComponent*) {
  FlashPlayerTest->StopPlay();
  FlashPlayerTest->SetVisible(false);
  Timer1->SetEnabled(false);
}

void TKovraMouseSetting::StartSpeedWorker() {
  if (!FEnv.SystemMouse) return;
  std::shared_ptr<os::TEvent> done = os::TEvent::Create(false);
  MouseSpeedParams.hDoneEvent = done.get();
  ISystemMouse* system = FEnv.SystemMouse;
  // The run keeps the only holder of the event: it closes it once it has signalled it.
  TkxThread::ThreadCallFunction(
      [system](void* ABuffer, uint32_t ABufferSize) { ApplySystemMouseParams(*system, ABuffer, ABufferSize); },
      &MouseSpeedParams, sizeof MouseSpeedParams, std::move(done));
  MouseSpeedParams.hDoneEvent = nullptr;
}

}  // namespace kovra
