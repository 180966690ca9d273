#pragma once
// The monitor's main form: hidden, it lives in the tray, keeps the tray menu, the about box and
// the messages between the programs, and hands the hooks' events and its WM_KEYMAPPING messages
// to its input engine. The form doubles as the about box.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/kxHIDEvent.h"
#include "device/kxStdCmd.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorWatchdog.h"
#include "platform/os/Dialogs.h"
#include "platform/os/Input.h"
#include "platform/os/Library.h"
#include "platform/os/Programs.h"
#include "platform/os/Pump.h"
#include "platform/os/Shell.h"
#include "platform/os/SystemWatch.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "shared/kxHook.h"
#include "shared/kxPrograms.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

inline constexpr const char* MonitorTrayHint = "Kovra Advanced Mouse Driver";
inline constexpr const char* MonitorTitle = "Mouse Monitor";
inline constexpr const char* MonitorVersionText = "Version 1.0.0.0166";
inline constexpr uint32_t AboutRaiseDelayMs = 50;
// Sent from outside (support tools, the end-to-end tests): the hooks' state the about box
// shows, as a number. Bit 0: the keyboard is hooked; bit 1: the mouse is; from bit 8 on: how
// often the hooks were installed again.
inline constexpr uint32_t WM_HOOKSTATE = 7641;
// Posted by the foreground watch to the monitor's own window: another window came to the front
// (wParam: the window).
inline constexpr uint32_t WM_FOREGROUNDCHANGED = 7642;
// Also sent from outside: the profile slot in force (0..4).
inline constexpr uint32_t WM_ACTIVESLOT = 7643;
// The device-arrival balloon; the system takes a balloon with no text for "remove the balloon".
inline constexpr const char* DeviceArrivalTitle = "Kovra mouse connected";
inline constexpr const char* ReloadFailedText =
    "The stored mouse settings could not be loaded; the previous settings stay in use.";
inline constexpr const char* DeviceArrivalText = "Your mouse is ready. Double-click this icon to set up its buttons.";
// What the monitor shows outside its form's components and scene: the balloon and the reload
// error. The translator's tool offers them with the form's own texts.
inline constexpr const char* MonitorMessageTexts[] = {
    DeviceArrivalTitle,       DeviceArrivalText,        ReloadFailedText,         HooksRestoredTitle,
    HooksRestoredText,        hookstatus::Both,         hookstatus::KeyboardOnly, hookstatus::MouseMissing,
    hookstatus::KeyboardMissing, hookstatus::NoLibrary, hookstatus::Reinstalled,  hookstatus::NeverReinstalled,
    hookstatus::LastEvent,    hookstatus::NoEvent,      hookstatus::Seconds,      hookstatus::Minutes,
    hookstatus::Hours,        hookstatus::Days};

// What the monitor needs of the data module. The program hands in the data module; tests hand
// in a record of their own.
class IMonitorData {
 public:
  virtual ~IMonitorData() = default;
  // The profile in use; it lives as long as the form.
  virtual const TMouseProfileInfoEx& Profile() = 0;
  virtual uint8_t CurrentLanguage() = 0;
  // Loads the stored profile into Profile(), or the defaults (not saved) when none is stored.
  // Throws when the stored image cannot be read; Profile() then stays as it was.
  virtual void ReloadProfile() = 0;
  virtual void ReloadSettings() = 0;
  // The settings in use: the profile slots' programs.
  virtual const TALLPROFILESETTINGINFO& Settings() = 0;
  // The slot whose profile Profile() is, and the switch to another (Profile() then holds that
  // slot's profile as last loaded). A reload keeps the selected slot.
  virtual int SelectedSlot() = 0;
  virtual void SelectSlot(int ASlot) = 0;
  // Re-applies the pointer style of the profile.
  virtual void ApplyPointerStyle() = 0;
  // Gives the system back its own cursor scheme (on exit).
  virtual void RestoreSystemCursors() = 0;
};

// The language switch as the monitor uses it: the language component of the form when the
// program binds one; without, the texts stay as written.
struct TMonitorLanguage {
  std::function<int()> CurrentIndex;
  std::function<void(int AIndex)> SelectIndex;
  std::function<std::string(const std::string& AText)> Translate;
};

// Everything from outside the form, so that tests can put fakes in every place: a narrow view
// of the program's platform services, filled in main() from the composition root.
struct TMonitorEnv {
  IMonitorData* Data = nullptr;
  os::IInput* Input = nullptr;
  os::IShell* Shell = nullptr;
  os::IMessagePump* Pump = nullptr;
  os::ILibraryLoader* HookLoader = nullptr;  // nullptr: no hook library, the buttons pass
  os::IDialogs* Dialogs = nullptr;           // nullptr: a missing hook library is not told
  std::string Folder;                        // the program's folder with its delimiter
  // Binds the form's language component (created with the form as owner) once the form's own
  // components exist; none: no language switching.
  std::function<TMonitorLanguage(vcl::TForm& AForm)> CreateLanguage;
  // The device services for the device-change notifier and the device link; nullptr: the form
  // has neither (tests).
  const TDeviceServices* Devices = nullptr;
  // The window that shows the about box's scene, made with the scene when the box is first
  // shown; none: the scene is built but nothing shows it (tests that do not look at it).
  std::function<std::unique_ptr<vg::TvgSceneHost>(vg::TvgScene& AScene, vcl::TForm& AForm)> CreateSceneHost;
  // Debug output; none: nothing is written.
  std::function<void(const std::string&)> DebugOutput;
  // Raw input and the session's events, for the hooks' watchdog; nullptr: the hooks are not
  // watched.
  os::ISystemWatch* SystemWatch = nullptr;
  // The programs in front, for the profile that follows them; nullptr: profile 1 throughout.
  os::IPrograms* Programs = nullptr;
};

class TKovraMonitorMainForm : public vcl::TForm {
 public:
  TKovraMonitorMainForm(vcl::TComponent* AOwner, TMonitorEnv AEnv);
  ~TKovraMonitorMainForm() override;
  std::string ClassName() const override { return MonitorWindowClass; }

  // Components of the form.
  vcl::TTrayIcon* TrayIcon1 = nullptr;
  vcl::TPopupMenu* MyPopupMenu = nullptr;
  vcl::TMenuItem* About1 = nullptr;
  vcl::TMenuItem* Settings1 = nullptr;
  vcl::TMenuItem* Exit1 = nullptr;
  TkxHIDEvent* kxHIDEvent1 = nullptr;
  TkxSTDCommand* kxSTDCommand1 = nullptr;
  TkxHook* kxHook1 = nullptr;
  // The about box's content, built when the box is first shown (nullptr until then).
  vg::TvgResources* vgResources1 = nullptr;
  vg::TvgScene* vgScene1 = nullptr;
  vg::TvgButton* ButtonOK = nullptr;
  vg::TvgLabel* LabelVersion = nullptr;
  vg::TvgLabel* LabelHooks = nullptr;
  vg::TvgLabel* LabelReinstalls = nullptr;
  vg::TvgLabel* LabelLastEvent = nullptr;

  // Event handlers.
  void FormCreate(vcl::TComponent* ASender);
  void FormClose(vcl::TComponent* ASender, vcl::TCloseAction& AAction);
  void ButtonOKClick(vcl::TComponent* ASender);
  void About1Click(vcl::TComponent* ASender);
  void Settings1Click(vcl::TComponent* ASender);
  void TrayIcon1DblClick(vcl::TComponent* ASender);
  void Exit1Click(vcl::TComponent* ASender);
  void kxHIDEvent1DeviceArrival(vcl::TComponent* ASender);
  void kxHook1HookKeyboardKey(int32_t Key, int32_t AState, int32_t AKeyExtended, bool& ABlocked, uint32_t AScanKey);
  void kxHook1HookMouseButton(TMouseButtons AuiButton, int32_t AState, bool& ABlocked);

  // Operations.
  void SetUpHooks();
  void ApplyMonitorLanguage();
  void StartOrActivateConfigurator();
  void ShutdownHooks();
  // Builds the about box's scene and its window host, once. The tray program does without them
  // until then: the drawing library, the fonts and the surfaces stay unloaded. The translator's
  // tool builds it on a form it never shows, to see its texts.
  void CreateAboutBox();
  // Puts the hooks' state, as of now, into the about box (once it is built).
  void ShowHookStatus();

  bool SelfCanClose() const { return FSelfCanClose; }
  TMonitorEngine& Engine() { return *FEngine; }
  TMonitorWatchdog& Watchdog() { return *FWatchdog; }
  vg::TvgSceneHost* SceneHost() const { return FSceneHost.get(); }

 private:
  void WMProfileChanged(vcl::TMessage& AMessage);
  void WMLanguageChanged(vcl::TMessage& AMessage);
  void WMKeyMapping(vcl::TMessage& AMessage);
  void WMSysCommand(vcl::TMessage& AMessage);
  void WMForegroundChanged(vcl::TMessage& AMessage);
  // The profile of the program in front: the switch waits for the event being carried out and
  // lets go of what the old profile holds.
  void FollowProgram(const std::string& AProgramPath);
  void SwitchToSlot(int ASlot);
  // The tray's hint: the program's name and the profile in force.
  void ShowActiveProfile();
  void Debug(const std::string& AText);
  // The balloon after the hooks were found lost and installed again.
  void HooksRestored();
  // The program's error report (the application's), for what the user should hear of.
  void ReportError(const std::string& AText);

  std::string Translate(const std::string& AText) const;

  TMonitorEnv FEnv;
  TMonitorLanguage FLanguage;
  std::unique_ptr<TMonitorEngine> FEngine;
  std::unique_ptr<TMonitorWatchdog> FWatchdog;
  std::unique_ptr<vg::TvgSceneHost> FSceneHost;
  bool FSelfCanClose = false;
  bool FWatchingForeground = false;
  // The slot of the last switch asked for: made, or waiting for the event being carried out.
  int FWantedSlot = 0;
};

}  // namespace kovra
