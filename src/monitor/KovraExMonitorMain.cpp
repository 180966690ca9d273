#include "monitor/KovraExMonitorMain.h"

#include <new>
#include <utility>

#include "monitor/MonitorAbout.h"
#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "shared/kxProfileSlots.h"

namespace kovra {

TKovraMonitorMainForm::TKovraMonitorMainForm(vcl::TComponent* AOwner, TMonitorEnv AEnv)
    : vcl::TForm(AOwner), FEnv(std::move(AEnv)) {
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
  // The program's icon (resource 1, res/); a build without it gets the drawn stand-in.
  TrayIcon1->SetIcon(vcl::TIconSource{1});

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

  FEngine = std::make_unique<TMonitorEngine>(
      FEnv.Data->Profile(), *FEnv.Input, *FEnv.Shell, *FEnv.Pump,
      [this](uintptr_t AButton, intptr_t AState) { PostMessage(WM_KEYMAPPING, AButton, AState); },
      [this](const std::string& AText) { Debug(AText); });
  TMonitorWatchdog::TEnv watch;
  watch.Engine = FEngine.get();
  watch.Hook = kxHook1;
  watch.Watch = FEnv.SystemWatch;
  watch.Notify = [this] { HooksRestored(); };
  watch.Debug = [this](const std::string& AText) { Debug(AText); };
  FWatchdog = std::make_unique<TMonitorWatchdog>(std::move(watch));

  SetMessageHandler(WM_PROFILECHANGED, [this](vcl::TMessage& AMessage) { WMProfileChanged(AMessage); });
  SetMessageHandler(WM_LANGUAGECHANGED, [this](vcl::TMessage& AMessage) { WMLanguageChanged(AMessage); });
  SetMessageHandler(WM_KEYMAPPING, [this](vcl::TMessage& AMessage) { WMKeyMapping(AMessage); });
  SetMessageHandler(WM_HOOKSTATE, [this](vcl::TMessage& AMessage) {
    const THookStatus status = FWatchdog->Status();
    AMessage.Result = (status.KeyboardInstalled ? 1 : 0) | (status.MouseInstalled ? 2 : 0) |
                      (static_cast<intptr_t>(status.Reinstalls) << 8);
  });
  SetMessageHandler(WM_FOREGROUNDCHANGED, [this](vcl::TMessage& AMessage) { WMForegroundChanged(AMessage); });
  SetMessageHandler(WM_ACTIVESLOT, [this](vcl::TMessage& AMessage) { AMessage.Result = FEnv.Data->SelectedSlot(); });
  SetMessageHandler(vcl::wm::SysCommand, [this](vcl::TMessage& AMessage) { WMSysCommand(AMessage); });
  OnCreate = [this](vcl::TComponent* ASender) { FormCreate(ASender); };
  OnClose = [this](vcl::TComponent* ASender, vcl::TCloseAction& AAction) { FormClose(ASender, AAction); };
}

TKovraMonitorMainForm::~TKovraMonitorMainForm() {
  if (FWatchingForeground) FEnv.Programs->StopWatchingForeground();
  if (FWatchdog) FWatchdog->Stop();
  // Whatever way the form goes, no key or button stays down on the monitor's account.
  if (FEngine) FEngine->Stop();
  // The window host refers to the scene; it goes before the components do.
  if (vgScene1) vgScene1->SetHost(nullptr);
  FSceneHost.reset();
}

void TKovraMonitorMainForm::Debug(const std::string& AText) {
  if (FEnv.DebugOutput) FEnv.DebugOutput(AText);
}

void TKovraMonitorMainForm::ReportError(const std::string& AText) { vcl::Application.ShowException(AText); }

void TKovraMonitorMainForm::FormCreate(vcl::TComponent*) {
  FSelfCanClose = false;
  TrayIcon1->SetVisible(true);
  ApplyMonitorLanguage();
  FWatchdog->Start();
  if (FEnv.Programs) {
    // The watch's callback runs inside the system's message retrieval: it only posts, and the
    // switch is made when the message comes, in its turn among the button events.
    FWatchingForeground = FEnv.Programs->WatchForeground(
        [this](uintptr_t AWindow) { PostMessage(WM_FOREGROUNDCHANGED, AWindow, 0); });
    if (!FWatchingForeground) Debug("profiles: the system refused to report the program in front");
    // The program in front at start-up has been in front since before the watch.
    PostMessage(WM_FOREGROUNDCHANGED, FEnv.Programs->ForegroundWindow(), 0);
  }
}

void TKovraMonitorMainForm::WMForegroundChanged(vcl::TMessage& AMessage) {
  if (!FEnv.Programs) return;
  FollowProgram(FEnv.Programs->WindowProgram(AMessage.WParam));
}

void TKovraMonitorMainForm::FollowProgram(const std::string& AProgramPath) {
  const int slot = SlotForProgram(FEnv.Data->Settings(), AProgramPath);
  // The last switch asked for is to that slot already (made, or waiting for its turn).
  if (slot == FWantedSlot) return;
  FWantedSlot = slot;
  FEngine->BetweenEvents([this, slot] { SwitchToSlot(slot); });
}

void TKovraMonitorMainForm::SwitchToSlot(int ASlot) {
  if (ASlot == FEnv.Data->SelectedSlot()) return;
  // What a function of the old profile holds is let go before its button means something else,
  // and a button held across the switch does nothing more until it is pressed again.
  FEngine->EndPresses();
  FEnv.Data->SelectSlot(ASlot);
  SetUpHooks();
  Debug("profiles: profile " + std::to_string(ASlot + 1) + " in force");
  ShowActiveProfile();
}

void TKovraMonitorMainForm::ShowActiveProfile() {
  std::string hint = Translate(MonitorTrayHint);
  // Without the programs in front there is one profile in force, and nothing to tell.
  if (!FEnv.Programs) {
    TrayIcon1->SetHint(hint);
    return;
  }
  const std::string profile = SlotCaption(FEnv.Data->Settings(), FEnv.Data->SelectedSlot(),
                                          [this](const std::string& AText) { return Translate(AText); });
  // The system cuts a tray tip at 127 characters.
  hint += "\n" + profile;
  TrayIcon1->SetHint(hint.substr(0, 127));
}

void TKovraMonitorMainForm::SetUpHooks() { FWatchdog->SetUpHooks(); }

void TKovraMonitorMainForm::kxHook1HookMouseButton(TMouseButtons AuiButton, int32_t AState, bool& ABlocked) {
  FEngine->HookMouseButton(AuiButton, AState, ABlocked);
}

void TKovraMonitorMainForm::kxHook1HookKeyboardKey(int32_t Key, int32_t AState, int32_t AKeyExtended,
                                                   bool& ABlocked, uint32_t) {
  FEngine->HookKeyboardKey(Key, AState, AKeyExtended, ABlocked);
}

void TKovraMonitorMainForm::WMKeyMapping(vcl::TMessage& AMessage) {
  FEngine->KeyMapping(AMessage.WParam, AMessage.LParam);
}

void TKovraMonitorMainForm::WMProfileChanged(vcl::TMessage&) {
  // A key or button that follows a physical button would otherwise stay down when the new
  // profile no longer maps that button to it.
  FEngine->ReleaseHeld();
  // The stored values come from outside: whatever reading them raises, the monitor says so and
  // keeps serving with the profile it had (the hooks are rebuilt only from one that loaded).
  try {
    FEnv.Data->ReloadProfile();
    SetUpHooks();
    FEnv.Data->ApplyPointerStyle();
    FEnv.Data->ReloadSettings();
    ApplyMonitorLanguage();
    // The programs of the slots may have changed: the one in front may belong to another now.
    if (FEnv.Programs) FollowProgram(FEnv.Programs->WindowProgram(FEnv.Programs->ForegroundWindow()));
  } catch (const std::bad_alloc&) {
    ReportError(Translate(ReloadFailedText) + "\n(out of memory)");
  } catch (const std::exception& e) {
    ReportError(Translate(ReloadFailedText) + "\n(" + e.what() + ")");
  } catch (...) {
    ReportError(Translate(ReloadFailedText));
  }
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
  ShowActiveProfile();
  const char* const captions[] = {"About", "Settings", "Exit"};
  for (int i = 0; i < 3; ++i) {
    if (vcl::TMenuItem* item = MyPopupMenu->Items().Items(i)) item->Caption = Translate(captions[i]);
  }
  ShowHookStatus();
}

void TKovraMonitorMainForm::ButtonOKClick(vcl::TComponent*) { Hide(); }

void TKovraMonitorMainForm::CreateAboutBox() {
  if (vgScene1) return;
  const TMonitorAboutScene about = BuildMonitorAboutScene(*this, [this] { ButtonOKClick(this); });
  vgResources1 = about.vgResources1;
  vgScene1 = about.vgScene1;
  ButtonOK = about.ButtonOK;
  LabelVersion = about.LabelVersion;
  LabelHooks = about.LabelHooks;
  LabelReinstalls = about.LabelReinstalls;
  LabelLastEvent = about.LabelLastEvent;
  if (FEnv.CreateSceneHost) {
    FSceneHost = FEnv.CreateSceneHost(*vgScene1, *this);
    // What was invalidated before the host existed was never asked for.
    vgScene1->InvalidateAll();
  }
}

void TKovraMonitorMainForm::ShowHookStatus() {
  if (!LabelHooks) return;
  const THookStatusLines lines = DescribeHookStatus(FWatchdog->Status(), kxHook1->DLLLoaded(),
                                                    [this](const std::string& AText) { return Translate(AText); });
  LabelHooks->SetText(lines.Hooks);
  LabelReinstalls->SetText(lines.Reinstalls);
  LabelLastEvent->SetText(lines.LastEvent);
}

void TKovraMonitorMainForm::About1Click(vcl::TComponent*) {
  CreateAboutBox();
  ShowHookStatus();
  Show();
  FEnv.Pump->ProcessMessages();
  FEnv.Pump->Wait(AboutRaiseDelayMs);
  SetForeground();
}

void TKovraMonitorMainForm::Settings1Click(vcl::TComponent*) { StartOrActivateConfigurator(); }

void TKovraMonitorMainForm::TrayIcon1DblClick(vcl::TComponent*) { StartOrActivateConfigurator(); }

void TKovraMonitorMainForm::StartOrActivateConfigurator() {
  StartOrActivateProgram(ConfiguratorWindowClass, FEnv.Folder, ConfiguratorFileName, FEnv.Shell);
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
  // Closing the main form ends the program either way: nothing more is carried out, and
  // nothing stays down.
  FEngine->Stop();
  if (FSelfCanClose) {
    FWatchdog->Stop();
    ShutdownHooks();
  } else {
    AAction = vcl::TCloseAction::Hide;
  }
}

void TKovraMonitorMainForm::ShutdownHooks() {
  if (FWatchingForeground) FEnv.Programs->StopWatchingForeground();
  FWatchingForeground = false;
  kxHook1->StopHookMouse();
  FEnv.Data->RestoreSystemCursors();
}

void TKovraMonitorMainForm::HooksRestored() {
  TrayIcon1->BalloonTitle = Translate(HooksRestoredTitle);
  TrayIcon1->BalloonHint = Translate(HooksRestoredText);
  TrayIcon1->BalloonFlags = vcl::TBalloonFlags::Warning;
  TrayIcon1->ShowBalloonHint();
}

void TKovraMonitorMainForm::kxHIDEvent1DeviceArrival(vcl::TComponent*) {
  if (!kxSTDCommand1 || !kxSTDCommand1->IsDeviceExist()) return;
  TrayIcon1->BalloonTitle = Translate(DeviceArrivalTitle);
  TrayIcon1->BalloonHint = Translate(DeviceArrivalText);
  TrayIcon1->BalloonFlags = vcl::TBalloonFlags::Info;
  TrayIcon1->ShowBalloonHint();
}

}  // namespace kovra
