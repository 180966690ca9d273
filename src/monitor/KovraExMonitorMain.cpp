#include "monitor/KovraExMonitorMain.h"

#include <utility>

#include "monitor/MonitorAbout.h"
#include "platform/os/Debug.h"
#include "platform/os/Files.h"

namespace kovra {

bool bF13Down = false;
bool bF15Down = false;

namespace {

// One filter object per physical button, in the order the hook walks them, with the mouse
// action that keeps the button native.
struct TButtonFilter {
  TMouseButtons Button;
  TMouseButtonStateSet States;
  uint16_t NativeFunction;
};

const TButtonFilter CButtonFilters[] = {
    {LCLICK, MouseStates({LBUTTONDOWN, LBUTTONUP}), MouseAction::LeftClick},
    {RCLICK, MouseStates({RBUTTONDOWN, RBUTTONUP}), MouseAction::RightClick},
    {MCLICK, MouseStates({MBUTTONDOWN, MBUTTONUP}), MouseAction::MiddleClick},
    {XCLICK4, MouseStates({XBUTTONDOWN, XBUTTONUP}), MouseAction::Backward},
    {XCLICK5, MouseStates({XBUTTONDOWN, XBUTTONUP}), MouseAction::Forward},
    {WHEELUP, MouseStates({MOUSEWHEEL}), MouseAction::WheelUp},
    {WHEELDOWN, MouseStates({MOUSEWHEEL}), MouseAction::WheelDown},
};

const int32_t CChordKeys[] = {F13Key, F15Key};

}  // namespace

TKovraMonitorMainForm::TKovraMonitorMainForm(vcl::TComponent* AOwner, TMonitorEnv AEnv)
    : vcl::TForm(AOwner), FEnv(std::move(AEnv)) {
  if (FEnv.Folder.empty()) FEnv.Folder = os::ProgramFolder();
  Name = "KovraMonitorMainForm";
  SetCaption(AboutCaption);
  BorderStyle = vcl::TBorderStyle::Single;
  // Minimise is the only border icon. Without the system menu the caption shows no buttons at
  // all, so no close box offers to end the monitor: OK is the way out of the box.
  SystemMenu = false;
  MinimizeBox = true;
  MaximizeBox = false;
  Position = vcl::TPosition::ScreenCenter;
  SetClientSize(AboutClientWidth, AboutClientHeight);

  MyPopupMenu = Own<vcl::TPopupMenu>();
  MyPopupMenu->Name = "MyPopupMenu";
  About1 = Own<vcl::TMenuItem>();
  About1->Name = "About1";
  About1->Caption = "About";
  About1->OnClick = [this](vcl::TComponent* ASender) { About1Click(ASender); };
  Settings1 = Own<vcl::TMenuItem>();
  Settings1->Name = "Settings1";
  Settings1->Caption = "Settings";
  Settings1->OnClick = [this](vcl::TComponent* ASender) { Settings1Click(ASender); };
  Exit1 = Own<vcl::TMenuItem>();
  Exit1->Name = "Exit1";
  Exit1->Caption = "Exit";
  Exit1->OnClick = [this](vcl::TComponent* ASender) { Exit1Click(ASender); };
  MyPopupMenu->Items().Add(About1);
  MyPopupMenu->Items().Add(Settings1);
  MyPopupMenu->Items().Add(Exit1);

  TrayIcon1 = Own<vcl::TTrayIcon>();
  TrayIcon1->Name = "TrayIcon1";
  TrayIcon1->SetHint(MonitorTrayHint);
  TrayIcon1->PopupMenu = MyPopupMenu;
  TrayIcon1->OnDblClick = [this](vcl::TComponent* ASender) { TrayIcon1DblClick(ASender); };

  if (FEnv.Devices) {
    kxHIDEvent1 = Own<TkxHIDEvent>(FEnv.Devices->Host, FEnv.Devices->Notifications);
    kxHIDEvent1->Name = "kxHIDEvent1";
    kxHIDEvent1->OnDeviceArrival = [this](vcl::TComponent* ASender) { kxHIDEvent1DeviceArrival(ASender); };
    kxSTDCommand1 = Own<TkxSTDCommand>(*FEnv.Devices, FEnv.Folder);
    kxSTDCommand1->Name = "kxSTDCommand1";
  }

  // A missing hook library is reported once, here; the monitor then runs without hooks.
  kxHook1 = Own<TkxHook>(FEnv.HookLoader, FEnv.Dialogs, FEnv.Folder);
  kxHook1->Name = "kxHook1";
  kxHook1->OnHookKeyboardKey = [this](int32_t Key, int32_t AState, int32_t AKeyExtended, bool& ABlocked,
                                      uint32_t AScanKey) {
    kxHook1HookKeyboardKey(Key, AState, AKeyExtended, ABlocked, AScanKey);
  };
  kxHook1->OnHookMouseButton = [this](TMouseButtons AButton, int32_t AState, bool& ABlocked) {
    kxHook1HookMouseButton(AButton, AState, ABlocked);
  };

  if (FEnv.CreateLanguage) FLanguage = FEnv.CreateLanguage(*this);

  FExecutor = std::make_unique<TKeyMappingExecutor>(FEnv.Data->Profile(), *FEnv.Input, *FEnv.Shell, *FEnv.Pump);

  const TMonitorAboutScene about = BuildMonitorAboutScene(*this, [this] { ButtonOKClick(this); });
  vgResources1 = about.vgResources1;
  vgScene1 = about.vgScene1;
  ButtonOK = about.ButtonOK;
  LabelVersion = about.LabelVersion;

  SetMessageHandler(WM_PROFILECHANGED, [this](vcl::TMessage& AMessage) { WMProfileChanged(AMessage); });
  SetMessageHandler(WM_LANGUAGECHANGED, [this](vcl::TMessage& AMessage) { WMLanguageChanged(AMessage); });
  SetMessageHandler(WM_KEYMAPPING, [this](vcl::TMessage& AMessage) { WMKeyMapping(AMessage); });
  SetMessageHandler(vcl::wm::SysCommand, [this](vcl::TMessage& AMessage) { WMSysCommand(AMessage); });
  OnCreate = [this](vcl::TComponent* ASender) { FormCreate(ASender); };
  OnClose = [this](vcl::TComponent* ASender, vcl::TCloseAction& AAction) { FormClose(ASender, AAction); };
}

TKovraMonitorMainForm::~TKovraMonitorMainForm() {
  // Whatever way the form goes, no key or button stays down on the monitor's account.
  if (FExecutor) FExecutor->ReleaseHeld();
  // The window host refers to the scene; it goes before the components do.
  if (vgScene1) vgScene1->SetHost(nullptr);
  FSceneHost.reset();
}

void TKovraMonitorMainForm::Debug(const std::string& AText) {
  if (FEnv.DebugOutput)
    FEnv.DebugOutput(AText);
  else
    os::DebugOutput(AText);
}

void TKovraMonitorMainForm::FormCreate(vcl::TComponent*) {
  if (FEnv.CreateSceneHost) {
    FSceneHost = FEnv.CreateSceneHost(*vgScene1, *this);
    // What was invalidated before the window existed was never asked for.
    vgScene1->InvalidateAll();
  }
  FSelfCanClose = false;
  TrayIcon1->SetVisible(true);
  ApplyMonitorLanguage();
  SetUpHooks();
}

void TKovraMonitorMainForm::SetUpHooks() {
  const TMouseProfileInfoEx& profile = FEnv.Data->Profile();
  kxHook1->StopHookMouse();
  kxHook1->RemoveAllMouseHookObject();
  for (const TButtonFilter& filter : CButtonFilters) {
    auto object = std::make_unique<TMouseHookDetailObject>();
    TMouseHookDetail& detail = object->FMouseHookDetail;
    detail.MouseButton = filter.Button;
    detail.MouseStateSet = filter.States;
    const TBUTTONFUNCINFO& function = profile.ConfigInfo.ButtonFuncInfo[filter.Button - 1];
    const bool native =
        function.nFunctionType == FunctionType::MouseAction && function.nFunctionIndex == filter.NativeFunction;
    detail.ModifiedFunction = native ? filter.Button : BUTTON_NONE;
    detail.MouseStateToHook = HOOK_DOWN;
    kxHook1->AddMouseHookObject(std::move(object));
  }
  kxHook1->StartHookMouse();

  kxHook1->StopHookKeyboard();
  kxHook1->RemoveAllKeyboardHookObject();
  for (int32_t key : CChordKeys) {
    auto object = std::make_unique<TKeyBoardHookDetailObject>();
    object->FKeyBoardHookDetail.KeyboardVKKey = key;
    object->FKeyBoardHookDetail.KeyboardSCANKey = 0;
    object->FKeyBoardHookDetail.KeyExtended = 0;
    object->FKeyBoardHookDetail.block = 0;
    kxHook1->AddKeyboardHookObject(std::move(object));
  }
  kxHook1->StartHookKeyboard();
}

void TKovraMonitorMainForm::kxHook1HookMouseButton(TMouseButtons AuiButton, int32_t AState, bool& ABlocked) {
  bAbortMacro = true;
  PostMessage(WM_KEYMAPPING, static_cast<uintptr_t>(AuiButton), AState);
  ABlocked = true;
  // A wheel notch is reported only as pressed; the executor gets it as a press and a release.
  // Both are posted here at once: pumping inside a hook call would let the system time the
  // hook out, and the release still follows the press in the queue.
  if (AuiButton == WHEELUP || AuiButton == WHEELDOWN) PostMessage(WM_KEYMAPPING, static_cast<uintptr_t>(AuiButton), 0);
}

void TKovraMonitorMainForm::kxHook1HookKeyboardKey(int32_t Key, int32_t AState, int32_t AKeyExtended,
                                                   bool& ABlocked, uint32_t) {
  if ((Key != F13Key && Key != F15Key) || AKeyExtended != 0) return;
  bool& flag = Key == F13Key ? bF13Down : bF15Down;
  if (AState == 1)
    flag = true;
  else if (AState == 0)
    flag = false;
  if (bF13Down && bF15Down) {
    bF13Down = false;
    bF15Down = false;
    bAbortMacro = true;
    PostMessage(WM_KEYMAPPING, static_cast<uintptr_t>(BUTTONX1), 1);
    Debug("PostMessage WM_KEYMAPPING+++++++++++++++++++++++++!!!!");
  }
  ABlocked = true;
}

void TKovraMonitorMainForm::WMKeyMapping(vcl::TMessage& AMessage) {
  FExecutor->Execute(AMessage.WParam, AMessage.LParam);
}

void TKovraMonitorMainForm::WMProfileChanged(vcl::TMessage&) {
  // A key or button that follows a physical button would otherwise stay down when the new
  // profile no longer maps that button to it.
  FExecutor->ReleaseHeld();
  FEnv.Data->ReloadProfile();
  SetUpHooks();
  FEnv.Data->ApplyPointerStyle();
  FEnv.Data->ReloadSettings();
  ApplyMonitorLanguage();
}

std::string TKovraMonitorMainForm::Translate(const std::string& AText) const {
  return FLanguage.Translate ? FLanguage.Translate(AText) : AText;
}

void TKovraMonitorMainForm::WMLanguageChanged(vcl::TMessage&) { ApplyMonitorLanguage(); }

void TKovraMonitorMainForm::ApplyMonitorLanguage() {
  const int wanted = FEnv.Data->CurrentLanguage();
  if (FLanguage.CurrentIndex && FLanguage.SelectIndex && FLanguage.CurrentIndex() != wanted)
    FLanguage.SelectIndex(wanted);
  vcl::Application.SetTitle(Translate(MonitorTitle));
  // The scene's texts follow the active language by themselves; the caption is the window's.
  SetCaption(Translate(AboutCaption));
  // From the English source texts: a text already translated has no entry of its own, so
  // translating the current captions would strand them in the first language shown.
  TrayIcon1->SetHint(Translate(MonitorTrayHint));
  const char* const captions[] = {"About", "Settings", "Exit"};
  for (int i = 0; i < 3; ++i) {
    if (vcl::TMenuItem* item = MyPopupMenu->Items().Items(i)) item->Caption = Translate(captions[i]);
  }
}

void TKovraMonitorMainForm::ButtonOKClick(vcl::TComponent*) { Hide(); }

void TKovraMonitorMainForm::About1Click(vcl::TComponent*) {
  Show();
  FEnv.Pump->ProcessMessages();
  FEnv.Pump->Wait(AboutRaiseDelayMs);
  SetForeground();
}

void TKovraMonitorMainForm::Settings1Click(vcl::TComponent*) { StartOrActivateConfigurator(); }

void TKovraMonitorMainForm::TrayIcon1DblClick(vcl::TComponent*) { StartOrActivateConfigurator(); }

void TKovraMonitorMainForm::StartOrActivateConfigurator() {
  if (vcl::THandle wnd = vcl::FindWindowByClass(ConfiguratorWindowClass)) {
    vcl::SetForegroundWindow(wnd);
    return;
  }
  // By full path: a bare name would be looked up along the search path first.
  FEnv.Shell->ShellOpen(FEnv.Folder + ConfiguratorFileName, FEnv.Folder);
}

void TKovraMonitorMainForm::Exit1Click(vcl::TComponent*) {
  if (vcl::THandle wnd = vcl::FindWindowByClass(ConfiguratorWindowClass))
    vcl::PostMessageTo(wnd, WM_CONFIGCLOSE, 0, 0);
  FSelfCanClose = true;
  Close();
}

void TKovraMonitorMainForm::WMSysCommand(vcl::TMessage& AMessage) {
  if ((AMessage.WParam & vcl::sc::Mask) == vcl::sc::Close) FSelfCanClose = true;
  DefaultMessage(AMessage);
}

void TKovraMonitorMainForm::FormClose(vcl::TComponent*, vcl::TCloseAction& AAction) {
  FExecutor->ReleaseHeld();
  if (FSelfCanClose) {
    ShutdownHooks();
  } else {
    AAction = vcl::TCloseAction::Hide;
  }
}

void TKovraMonitorMainForm::ShutdownHooks() {
  kxHook1->StopHookMouse();
  FEnv.Data->RestoreSystemCursors();
}

void TKovraMonitorMainForm::kxHIDEvent1DeviceArrival(vcl::TComponent*) {
  if (kxSTDCommand1 && kxSTDCommand1->IsDeviceExist()) TrayIcon1->ShowBalloonHint();
}

}  // namespace kovra
