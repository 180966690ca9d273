/*
 * Builds and runs the configurator's main window. The constructor creates the non-visual
 * components, fills in default key dialogs, gives the button-assignment logic its slot and
 * callbacks, and lays out the whole scene tree in code. FormCreate then attaches the scene to a
 * window, looks up the button rows, loads the pointer pictures and the profile copy, starts or
 * raises the monitor and applies the language. The data module's profile copy is the shared state.
 * RefreshFromProfile pushes it through the command setting into the pages, Apply stores it and
 * tells the monitor, and closing stores nothing and puts the pointer style back.
 */
#include "configurator/MouseSettingMain.h"

#include <utility>

#include "configurator/MouseSettingMenuSkin.h"
#include "configurator/MouseSettingPage.h"
#include "configurator/MouseSettingSkin.h"
#include "configurator/SingleKeyfrm.h"
#include "configurator/combofrm.h"
#include "platform/os/Files.h"
#include "platform/vg/vgLang.h"

namespace kovra {

namespace {

// A rectangle that only lays out: no fill, no stroke, no hit test, so empty areas drag the
// window.
vg::TvgRectangle* LayoutRect(vg::TvgObject* AParent, const std::string& AName, vg::TvgAlign AAlign, float AWidth,
                             float AHeight, vg::TvgBounds APadding = {}) {
  // The rectangle is added as a child of AParent. With the default APadding of {}, the rectangle
  // gets no padding.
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
  // The name that BuildScene later looks the button up by, and that sets which BSBTNn field
  // receives it.
  const char* Name;
  // The button index (0..7) that the button page works with, stored in the control's Tag.
  int Tag;
  const char* Caption;
};
// The rows are in screen order, not name order. "Forward" (BSBTN5, tag 4) sits above "Backward"
// (BSBTN4, tag 3), so a row's position, its name and its tag do not always agree.
constexpr TButtonRow CButtonRows[] = {
    {"BSBTN1", 0, "Click"},   {"BSBTN2", 1, "Right Click"}, {"BSBTN3", 2, "Middle Click"},
    {"BSBTN5", 4, "Forward"}, {"BSBTN4", 3, "Backward"},    {"BSBTN6", 5, "Wheel Up"},
    {"BSBTN7", 6, "Wheel Down"}, {"BSBTN8", 7, "Custom Key"},
};

// Each row is 35 high. The 27-high button sits at the top, and the 3-high divider is placed at 27
// + 2 = 29, so it ends at 32, 3 above the next row.
constexpr float ListRowWidth = 161;
constexpr float ListRowHeight = 35;
constexpr float ListButtonHeight = 27;

}  // namespace

// The order matters. Resources get their styles before the scene uses them, the dialog defaults
// are filled before the button logic copies them, and the scene is built last because its
// controls' handlers call into the members made above.
TKovraMouseSetting::TKovraMouseSetting(vcl::TComponent* AOwner, TConfiguratorEnv AEnv)
    : vcl::TForm(AOwner), FEnv(std::move(AEnv)) {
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
  // Of the six commands, only "SetButton" and "SetMouseParam" get a handler here.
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
  // The timer stays off until the double-click test starts it, and then fires once 1100 ms have
  // passed.
  Timer1->SetInterval(DoubleClickTestMs);
  Timer1->OnTimer = [this](vcl::TComponent* ASender) { Timer1Timer(ASender); };

  kxMenuEx1 = Own<TkxMenuEx>();
  kxMenuEx1->Name = "kxMenuEx1";
  BuildFunctionMenu();
  // These defaults are needed only when the environment brings no dialogs. Each lambda reads
  // FEnv.KeyCapture when it runs, not when it is made.
  if (!FEnv.RunSingleKeyDialog)
    FEnv.RunSingleKeyDialog = [this](TSINGLEKEYINFO& AKey) { return kovra::RunSingleKeyDialog(this, AKey, FEnv.KeyCapture); };
  if (!FEnv.RunComboKeyDialog)
    FEnv.RunComboKeyDialog = [this](TCOMBOKEYINFO& ACombo) {
      return kovra::RunComboKeyDialog(this, ACombo, FEnv.KeyCapture);
    };
  // The slot names the data module's live profile, so edits by the button logic change the same
  // copy that Apply stores.
  TButtonAssignmentEnv buttons;
  buttons.Slot = {&DM().FProfile, DM().kxProfile1, DM().FDefaultButtonFuncInfo};
  // The dialogs are copied here, so the defaults above must already be in FEnv. Otherwise the
  // button logic would hold empty functions.
  buttons.RunSingleKeyDialog = FEnv.RunSingleKeyDialog;
  buttons.RunComboKeyDialog = FEnv.RunComboKeyDialog;
  buttons.Ending = [] { return vcl::Application.Terminated(); };
  // The button logic calls back to post WM_PROFILECHANGED through NotifyMonitor.
  buttons.TellMonitor = [this] { NotifyMonitor(); };
  FButtons = std::make_unique<TButtonAssignment>(std::move(buttons));

  kxLanguage1 = Own<TkxLanguage>(FEnv.Language);
  kxLanguage1->Name = "kxLanguage1";

  vgScene1 = Own<vg::TvgScene>();
  vgScene1->Name = "vgScene1";
  vgScene1->Transparency = true;
  vgScene1->SetStyle(vgResources1);
  vgScene1->SetSize(ConfigClientWidth, ConfigClientHeight);
  // The scene tree is built while no window exists yet. FormCreate attaches the host later.
  BuildScene();

  OnCreate = [this](vcl::TComponent* ASender) { FormCreate(ASender); };
  OnClose = [this](vcl::TComponent* ASender, vcl::TCloseAction& AAction) { FormClose(ASender, AAction); };
  // A WM_CONFIGCLOSE message closes the window just as the close button does.
  SetMessageHandler(WM_CONFIGCLOSE, [this](vcl::TMessage& AMessage) { WMConfigClose(AMessage); });
}

TKovraMouseSetting::~TKovraMouseSetting() {
  // The window host refers to the scene; it goes before the components do.
  if (vgScene1) vgScene1->SetHost(nullptr);
  FSceneHost.reset();
}

// Gives one state button its three pictures, one each for the normal, hot and down states, drawn
// at the button's size truncated to whole pixels (a 161 × 27 row gives 161 × 27 pictures).
vg::TvgBitmapStateButton* TKovraMouseSetting::AddStateButton(vg::TvgObject* AParent, const std::string& AName,
                                                             int AArt, float AWidth, float AHeight) {
  auto* b = AParent->Add<vg::TvgBitmapStateButton>();
  b->Name = AName;
  b->SetSize(AWidth, AHeight);
  // The art comes in as an int and is cast back to the skin's enum. Callers pass the enum cast to
  // int.
  const auto art = static_cast<skin::TButtonArt>(AArt);
  const int w = static_cast<int>(AWidth), h = static_cast<int>(AHeight);
  b->Bitmap = skin::ButtonPicture(art, vg::vgStateNormal, w, h);
  b->BitmapHot = skin::ButtonPicture(art, vg::vgStateHot, w, h);
  b->BitmapDown = skin::ButtonPicture(art, vg::vgStateDown, w, h);
  b->SetFont(TahomaFont(11));
  return b;
}

// Lays out the tree from the outside in, as nested aligned rectangles. The left column holds the
// button list and the mouse picture, a divider follows, and the right column has the title bar,
// the bottom bar and the two groups between them.
void TKovraMouseSetting::BuildScene() {
  using namespace vg;
  Root1 = vgScene1->CreateRoot<TvgBackground>();
  Root1->Name = "Root1";
  Root1->HitTest = false;

  MainBackRect = Root1->Add<TvgRectangle>();
  MainBackRect->Name = "MainBackRect";
  MainBackRect->SetAlign(vaClient);
  // The background tile repeats across the whole client area.
  MainBackRect->Fill = TvgBrush::Tiled(std::make_shared<TvgBitmap>(skin::BackgroundTile()));
  MainBackRect->Stroke = TvgBrush::None();
  MainBackRect->XRadius = MainBackRect->YRadius = 9;
  MainBackRect->HitTest = false;

  // A thin green line along the top of the frame, under where the title would be.
  auto* topGlow = MainBackRect->Add<TvgRectangle>();
  topGlow->Name = "RectTopGlow";
  // With a client width of 695, the line runs from x 60 to x 635, leaving 60 at each side.
  topGlow->SetBounds(60, 0, ConfigClientWidth - 120, 2);
  topGlow->Fill = TvgBrush::LinearGradient(0x002EA60D, 0x002EA60D, {0, 0}, {1, 0});
  // These three stops replace the two colours given to LinearGradient, with the middle stop at 0.5
  // across the width.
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
  // The list area takes what the mouse picture leaves in the left column.
  RectButtonListArea = LayoutRect(RectLeftButtonList, "RectButtonListArea", vaClient, 161, 280, {0, 50, 0, 0});
  float rowY = 0;
  for (size_t i = 0; i < std::size(CButtonRows); ++i) {
    const TButtonRow& row = CButtonRows[i];
    // Each row is named RectButton1..8 by its position, so RectButton4 holds the "Forward" button.
    auto* rect = LayoutRect(RectButtonListArea, "RectButton" + std::to_string(i + 1), vaTop, ListRowWidth, ListRowHeight);
    // rowY grows by 35 per row: row 0 at 0, row 7 at 245. The explicit positions keep the
    // top-aligned rows in this order.
    rect->SetPosition(0, rowY);
    rowY += ListRowHeight;
    // RectButtons is indexed by screen position, not by Tag.
    RectButtons[i] = rect;
    auto* button = AddStateButton(rect, row.Name, static_cast<int>(skin::TButtonArt::ListRow), ListRowWidth,
                                  ListButtonHeight);
    button->SetAlign(vaTop);
    button->Tag = row.Tag;
    button->SetText(row.Caption);
    button->SetFont(TahomaFont(13));
    button->SetTextAlign(vgTextAlignNear);
    button->SetResource("MyButton");
    // All eight rows share one handler, which tells the rows apart by the sender.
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
  // The dynamic_cast gives nullptr when the name is missing or names a control of another type, so
  // each BSBTNn may be null.
  auto find = [this](const char* AName) { return dynamic_cast<TvgBitmapStateButton*>(Root1->FindName(AName)); };
  // The fields follow the names, not the rows: BSBTN4 is "Backward", which is the fifth row.
  BSBTN1 = find("BSBTN1");
  BSBTN2 = find("BSBTN2");
  BSBTN3 = find("BSBTN3");
  BSBTN4 = find("BSBTN4");
  BSBTN5 = find("BSBTN5");
  BSBTN6 = find("BSBTN6");
  BSBTN7 = find("BSBTN7");
  BSBTN8 = find("BSBTN8");

  RectSplit = LayoutRect(BackRectInner, "RectSplit", vaLeft, 5, 100);
  // The divider starts at x 161, right after the 161-wide left column.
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
  // The positions 1000, 900, 800 and 700 order the right-aligned items. The close button is
  // rightmost, then minimize, the hidden help button and the language box.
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
  // The help button is both hidden and disabled, so it can never be clicked.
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
  // The key-down handler swallows every key, so the keyboard cannot change the language.
  PopupBoxLanguage->OnKeyDown = [this](TvgObject* ASender, uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
    PopupBoxLanguageKeyDown(ASender, AKey, AKeyChar, AShift);
  };
  // The profile selector is added to the title bar after the language box.
  BuildProfileSelector();
  BSBTNMinimize->OnClick = [this](TvgObject* ASender) { BSBTNMinimizeClick(ASender); };
  BSBTNClose->OnClick = [this](TvgObject* ASender) { BSBTNCloseClick(ASender); };

  // Bottom bar, reading from left to right.
  RectBottom = LayoutRect(RectRightClient, "RectBottom", vaBottom, 100, 39);
  BSBTNCancel = AddStateButton(RectBottom, "BSBTNCancel", static_cast<int>(skin::TButtonArt::Command), 100, 39);
  BSBTNCancel->SetAlign(vaRight);
  BSBTNCancel->SetPadding({0, 0, 10, 0});
  // Cancel, OK and Restore All are ordered from the right the same way, which gives the
  // left-to-right reading of Restore Defaults, Apply, Discard.
  BSBTNCancel->SetPosition(1000, 0);
  BSBTNOK = AddStateButton(RectBottom, "BSBTNOK", static_cast<int>(skin::TButtonArt::Command), 100, 39);
  BSBTNOK->SetAlign(vaRight);
  BSBTNOK->SetPosition(900, 0);
  BSBTNRestoreAll = AddStateButton(RectBottom, "BSBTNRestoreAll", static_cast<int>(skin::TButtonArt::Command), 133, 39);
  BSBTNRestoreAll->SetAlign(vaRight);
  BSBTNRestoreAll->SetPosition(800, 0);
  // The captions differ from the field names: BSBTNOK shows "Apply" and BSBTNCancel shows
  // "Discard".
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
  // The position 300 keeps the second group below the first in the top-aligned stack.
  GroupBox2->SetPosition(0, 300);
  GroupBox2->SetAlign(vaTop);
  GroupBox2->SetPadding({0, 10, 5, 0});
  GroupBox2->SetText("Advanced Setting");
  GroupBox2->SetFont(TahomaFont(12));
  BuildAdvancedSetting();

  // This label is only a position. ShowMessagePopup passes it to the popup as where to place
  // itself.
  LabelDefaultWaringBasePos = MainBackRect->Add<TvgLabel>();
  LabelDefaultWaringBasePos->Name = "LabelDefaultWaringBasePos";
  LabelDefaultWaringBasePos->SetBounds(-1, 30, ConfigClientWidth, 15);
  LabelDefaultWaringBasePos->SetTextAlign(vgTextAlignCenter);
}

// The order matters. The host comes first, the language box is filled before ApplyLanguage and the
// index choice, the button rows are looked up before ApplyLanguage updates their hints, the
// pictures load before RefreshFromProfile marks the pointer style, and the stored style is taken
// before any edit.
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
    // ButtonControls follows the names, so element 3 is BSBTN4. Its ninth element is never filled,
    // and later loops read only the first eight.
    ButtonControls[static_cast<size_t>(i)] = dynamic_cast<vg::TvgBitmapStateButton*>(Root1->FindName(names[i]));
  }
  LoadCursorImages();
  CreateCursorImageControls();
  // Element 0 of the reserved integers holds the pointer style. Closing without Apply goes back to
  // this value.
  FStoredPointerStyle = DM().FProfile.ReservedData.IntegerData[0];
  FProfilePrograms.Load(DM().FAllProfileSettingInfo);
  RefreshFromProfile();
  LoadMouseSpeedParams();
  StartOrActivateMonitor();
  ApplyLanguage();
  const int current = DM().FAllProfileSettingInfo.CurrentLanguage;
  const int count = static_cast<int>(PopupBoxLanguage->Items().size());
  // Setting the index can run PopupBoxLanguageChange. A stored language of 1 with three items
  // selects 1; a stored 5, or 2 with only two items, selects 0.
  PopupBoxLanguage->SetItemIndex(current >= 0 && current <= 2 && current < count ? current : 0);
}

void TKovraMouseSetting::FormClose(vcl::TComponent*, vcl::TCloseAction&) {
  // Nothing is saved. What reached the system at once goes back to the stored profile's, except
  // the double-click time, which the next start sets again; a menu choice still on its way goes
  // with the window.
  kxMenuEx1->DropPendingClick();
  PutBackStoredPointerStyle();
  FreeCursorImages();
}

// SetData hands the whole profile record to the command setting, which runs the commands'
// handlers. The rows and the speed bars are refreshed that way, then the pointer style is marked
// and the first row is selected when it exists.
void TKovraMouseSetting::RefreshFromProfile() {
  kxCommandSetting1->SetData(&DM().FProfile, static_cast<int>(sizeof(TMouseProfileInfoEx)));
  ShowPointerStyle();
  if (BSBTN1) ButtonListClick(BSBTN1);
}

// All of the writing is done by the button logic.
void TKovraMouseSetting::WriteProfileToStore() { FButtons->WriteThrough(); }

// Any answer but Yes, including closing the popup, returns before anything is changed.
void TKovraMouseSetting::RestoreAllDefaults() {
  if (ShowMessagePopup("Restore to defaults", "If you select \"YES\",all the settings will be restore to default!",
                       {vg::vgMbYes, vg::vgMbNo}) != vcl::mrYes)
    return;
  // The order matters. The buttons are restored, then the restored system settings are shared with
  // every profile, then the pages are refreshed from the profile copy, and only then are the speed
  // parameters reloaded from it.
  FButtons->RestoreAll();
  // The restored speeds and pointer style are every profile's, as the page's always are.
  DM().ShareSystemSettings(SelectedProfile());
  RefreshFromProfile();
  // Apply hands the restored speeds to the system, not the ones the bars held before.
  LoadMouseSpeedParams();
  SpeedChanged = true;
  DM().DoSetSystemArrowCursor();
  // The restored profile is not stored until Apply.
  ProfileModified = true;
}

// Returns at once when nothing changed. A store failure leaves everything pending. After a store,
// the monitor is told, the stored pointer style is updated so that closing keeps it, and the
// speeds go to the worker.
void TKovraMouseSetting::ApplySettings() {
  // A menu choice made before Apply may still be on its way: it comes first.
  kxMenuEx1->CarryOutPendingClick();
  // The pending click is carried out before this test because it can set ProfileModified.
  if (!ProfileModified) return;
  if (!StoreProfiles()) {
    // The edits stay pending and the monitor keeps what it has; the user may try again.
    ShowMessagePopup("Warning!", ProfileNotStoredText, {vg::vgMbOK});
    return;
  }
  NotifyMonitor();
  FStoredPointerStyle = DM().FProfile.ReservedData.IntegerData[0];
  const bool speedsApplied = ApplySpeeds();
  DM().DoSetSystemArrowCursor();
  // Speeds that never reached the worker keep the next Apply from being a no-op.
  ProfileModified = !speedsApplied;
}

void TKovraMouseSetting::BSBTNRestoreAllClick(vg::TvgObject*) { RestoreAllDefaults(); }

void TKovraMouseSetting::BSBTNOKClick(vg::TvgObject*) { ApplySettings(); }

// Only the resources that have an entry in the native-name table get an item, so box positions
// need not match resource indexes. PopupBoxLanguageChange therefore maps positions through
// LanguageBoxShortIDs. Without a table the box stays empty.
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
  // Both values are passed by reference and come back as zero.
  AKey = 0;
  AKeyChar = 0;
}

// Maps a box position to a language. For example, position 1 gives short ID "0804", which is
// looked up in the language file. The found index is stored, saved and applied, and the monitor is
// told.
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
  // A short ID that the language file lacks changes nothing.
  if (index < 0) return;
  // The index is non-negative here, so the narrowing to uint8_t only matters for indexes above
  // 255.
  DM().FAllProfileSettingInfo.CurrentLanguage = static_cast<uint8_t>(index);
  DM().SaveBackToAllProfileSettingInfo();
  ApplyLanguage();
  NotifyMonitor();
}

// Switches the language only when the active one differs from the stored index. An index with no
// short ID (an empty string) leaves the language as it is.
void TKovraMouseSetting::ApplyLanguage() {
  const int current = DM().FAllProfileSettingInfo.CurrentLanguage;
  if (kxLanguage1->GetLanguageIndexByShortID(kxLanguage1->Lang()) != current) {
    const std::string id = kxLanguage1->GetLanguageShortIDByIndex(current);
    if (!id.empty()) kxLanguage1->SetLang(id);
  }
  vcl::Application.SetTitle(vg::Translate(ConfigTitle));
  // From the original: the language pass translates the caption in place, and a translated
  // caption has no entry to go back by.
  SetCaption(vg::Translate(ConfigCaption));
  // Whether a caption needs its hint depends on its length in the new language.
  for (size_t i = 0; i < 8; ++i)
    if (ButtonControls[i]) UpdateCaptionHint(ButtonControls[i]);
  // The profiles without a program of their own are named in the language.
  ShowProfiles();
}

void TKovraMouseSetting::StartOrActivateMonitor() {
  // Raises the window of the monitor found by its window class, or starts the monitor from the
  // program folder through the shell.
  StartOrActivateProgram(MonitorWindowClass, FEnv.Folder, MonitorFileName, FEnv.Shell);
}

// The message is posted, not sent, so this never waits on the monitor. When no monitor window
// exists, nothing happens.
void TKovraMouseSetting::NotifyMonitor() {
  if (vcl::THandle wnd = vcl::FindWindowByClass(MonitorWindowClass))
    vcl::PostMessageTo(wnd, WM_PROFILECHANGED, 0, 0);
}

int TKovraMouseSetting::ShowMessagePopup(const std::string& ACaption, const std::string& AText,
                                         const std::vector<vg::TvgMsgDlgBtn>& AButtons) {
  // The popup takes the window's resources, the anchor label and the scene, and its result is the
  // modal result that RestoreAllDefaults compares with mrYes.
  return vg::TvgMessagePopup::Show(vg::Translate(ACaption), vg::Translate(AText), vg::vgMsgWarning, AButtons,
                                   vgResources1, LabelDefaultWaringBasePos, vgScene1);
}

void TKovraMouseSetting::BSBTNMinimizeClick(vg::TvgObject*) {
  // Minimizing goes through the window's system command, as the system menu's Minimize would.
  vcl::SendMessageTo(Handle(), vcl::wm::SysCommand, vcl::sc::Minimize, 0);
}

// Close runs FormClose, which stores nothing and puts the stored pointer style back.
void TKovraMouseSetting::BSBTNCloseClick(vg::TvgObject*) { Close(); }

// Discard does exactly what the close button does: unsaved edits are dropped.
void TKovraMouseSetting::BSBTNCancelClick(vg::TvgObject*) { Close(); }

void TKovraMouseSetting::WMConfigClose(vcl::TMessage&) { Close(); }

}  // namespace kovra
