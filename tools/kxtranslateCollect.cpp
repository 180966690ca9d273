#include "kxtranslateCollect.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "components/kxMenuEx.h"
#include "configurator/MouseSettingMain.h"
#include "configurator/SingleKeyfrm.h"
#include "configurator/combofrm.h"
#include "monitor/KovraExMonitorMain.h"
#include "monitor/MonitorData.h"
#include "monitor/MonitorLanguage.h"
#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vg/vgLang.h"
#include "platform/vg/vgPopup.h"
#include "shared/DMUnit.h"
#include "shared/kxProfileFile.h"
#include "shared/kxProfileSlots.h"

namespace kovra {

namespace {

// No registry: every key fails to open, so the data module runs on its defaults, in memory.
class TNoRegistry final : public os::IRegistry {
 public:
  std::unique_ptr<os::IRegistryKey> OpenKey(os::TRootKey, const std::string&, bool) override { return nullptr; }
};

// No cursor is loaded and the system's pointer is left alone.
class TNoCursors final : public os::ICursors {
 public:
  os::TCursorHandle LoadCursorFile(const std::string&) override { return 0; }
  void DestroyCursor(os::TCursorHandle) override {}
  bool SetSystemArrowCursor(os::TCursorHandle) override { return false; }
  bool RestoreSystemCursors() override { return false; }
};

// No input is synthesised.
class TNoInput final : public os::IInput {
 public:
  void MouseEvent(uint32_t, int32_t, int32_t, int32_t, uintptr_t) override {}
  void KeybdEvent(uint8_t, uint8_t, uint32_t, uintptr_t) override {}
  os::TPoint GetCursorPos() override { return {}; }
  os::TSize GetPrimaryScreenSize() override { return {}; }
};

// No program is started.
class TNoShell final : public os::IShell {
 public:
  bool ShellOpen(const std::string&, const std::string&) override { return false; }
};

class TNoPump final : public os::IMessagePump {
 public:
  void ProcessMessages() override {}
  void Wait(uint32_t) override {}
};

// No library is loaded: the hook components report the hook library missing, to here.
class TNoLibraries final : public os::ILibraryLoader {
 public:
  os::TLibraryHandle Load(const std::string&) override { return nullptr; }
  void* GetProc(os::TLibraryHandle, const char*) override { return nullptr; }
  void Free(os::TLibraryHandle) override {}
};

// Message boxes are not shown; their texts are kept, since they are texts the user can see.
class TTextDialogs final : public os::IDialogs {
 public:
  int ShowMessageBox(const std::string& AText, const std::string& ACaption, uint32_t) override {
    Texts.push_back(ACaption);
    Texts.push_back(AText);
    return os::idresult::Cancel;
  }
  std::vector<std::string> Texts;
};

void AddMenuItems(const vcl::TMenuItem& AItems, std::vector<std::string>& ATexts) {
  for (int i = 0; i < AItems.Count(); ++i) {
    const vcl::TMenuItem* item = AItems.Items(i);
    if (!item) continue;
    ATexts.push_back(item->Caption);
    AddMenuItems(*item, ATexts);
  }
}

void AddMenuItems(const TkxMenuItemsEx& AItems, std::vector<std::string>& ATexts) {
  for (int i = 0; i < AItems.Count(); ++i) {
    const TkxMenuItemEx* item = AItems.Items(i);
    if (!item) continue;
    ATexts.push_back(item->Caption);
    ATexts.push_back(item->Hint);
    AddMenuItems(item->SubItems(), ATexts);
  }
}

}  // namespace

struct TDesignedForms::TServices {
  TNoRegistry Registry;
  TNoCursors Cursors;
  TNoInput Input;
  TNoShell Shell;
  TNoPump Pump;
  TNoLibraries Libraries;
  TTextDialogs Dialogs;
  std::unique_ptr<TDMMonitorData> MonitorData;
};

TDesignedForms::TDesignedForms(const std::string& AFolder) : FServices(std::make_unique<TServices>()) {
  TServices& s = *FServices;
  TDMServices dm;
  dm.Registry = &s.Registry;
  dm.Cursors = &s.Cursors;
  dm.ProgramFolder = AFolder;
  FDM = std::make_unique<TDM>(nullptr, std::move(dm));

  TkxLanguageEnv language;
  language.Folder = AFolder;
  language.Designing = true;

  // Made by hand rather than through the application: no OnCreate, so no tray icon, no hooks
  // and no start of the other program; no window either until one is asked for.
  s.MonitorData = std::make_unique<TDMMonitorData>(*FDM, s.Cursors);
  TMonitorEnv monitor;
  monitor.Data = s.MonitorData.get();
  monitor.Input = &s.Input;
  monitor.Shell = &s.Shell;
  monitor.Pump = &s.Pump;
  monitor.HookLoader = &s.Libraries;
  monitor.Dialogs = &s.Dialogs;
  monitor.Folder = AFolder;
  monitor.CreateLanguage = [language](vcl::TForm& AForm) { return CreateMonitorLanguage(AForm, language); };
  monitor.DebugOutput = [](const std::string&) {};
  FMonitor = std::make_unique<TKovraMonitorMainForm>(nullptr, std::move(monitor));
  FMonitor->CreateAboutBox();

  TConfiguratorEnv config;
  config.DM = FDM.get();
  config.Shell = &s.Shell;
  config.Folder = AFolder;
  config.Language = language;
  // The key dialogs are made below, once each; the form never opens them.
  config.RunSingleKeyDialog = [](TSINGLEKEYINFO&) { return vcl::mrCancel; };
  config.RunComboKeyDialog = [](TCOMBOKEYINFO&) { return vcl::mrCancel; };
  FConfigurator = std::make_unique<TKovraMouseSetting>(nullptr, std::move(config));

  TKeyCaptureEnv capture;
  capture.Loader = &s.Libraries;
  capture.Dialogs = &s.Dialogs;
  capture.Folder = AFolder;
  FSingleKey = std::make_unique<TFrmSingleKey>(nullptr, capture);
  FCombo = std::make_unique<TFrmCombo>(nullptr, capture);
}

TDesignedForms::~TDesignedForms() {
  // Dialogs first, then the windows that refer to the data module, then the module.
  FCombo.reset();
  FSingleKey.reset();
  FConfigurator.reset();
  FMonitor.reset();
  FDM.reset();
}

std::vector<std::string> TDesignedForms::ShownTexts() {
  std::vector<std::string> texts = FServices->Dialogs.Texts;
  AddMenuItems(FMonitor->MyPopupMenu->Items(), texts);
  AddMenuItems(FConfigurator->kxMenuEx1->Items(), texts);
  for (const char* t : MonitorMessageTexts) texts.emplace_back(t);
  // The profile selector's caption of a slot without programs, and the reasons a profile file
  // is refused or not written.
  texts.emplace_back(ProfileSlotCaptionText);
  for (const char* t : ProfileFileTexts) texts.emplace_back(t);
  // The profiles' page: the texts of its dialogs, menus and messages besides its controls'.
  for (const char* t : ProfilePageTexts) texts.emplace_back(t);
  // Apply tells this only when no worker could start, which designing never meets.
  texts.emplace_back(SpeedsNotHandedText);

  // The code that shows the other texts asks the translation for each of them: run it while
  // the scene kit records what it is asked. Without a window a message popup is built and
  // comes back at once, as if cancelled, and nothing is stored.
  const bool own = !vg::IsCollectingTexts();
  if (own) vg::BeginCollectTexts();
  const std::string title = vcl::Application.Title();
  try {
    FMonitor->ApplyMonitorLanguage();
    FConfigurator->ApplyLanguage();
    TKovraMouseSetting& c = *FConfigurator;
    // A button given no function leaves no click among the buttons: the warning.
    c.CheckClickRetained(0, TBUTTONFUNCINFO{});
    c.RestoreAllDefaults();
    // Nothing can be stored here, so Apply tells the user so.
    const bool modified = c.ProfileModified;
    c.ProfileModified = true;
    c.ApplySettings();
    c.ProfileModified = modified;
  } catch (const std::exception& e) {
    os::DebugOutput(std::string("translate: a designed form failed to show its texts: ") + e.what());
  }
  vcl::Application.SetTitle(title);
  // A popup without a window never lays out its buttons, so their captions are not asked for;
  // these are the buttons the programs' popups offer.
  for (vg::TvgMsgDlgBtn b : {vg::vgMbOK, vg::vgMbYes, vg::vgMbNo, vg::vgMbCancel})
    texts.emplace_back(vg::TvgMessagePopup::CaptionOf(b));
  if (own)
    for (std::string& t : vg::EndCollectTexts()) texts.push_back(std::move(t));

  texts.erase(std::remove(texts.begin(), texts.end(), std::string()), texts.end());
  return texts;
}

std::unique_ptr<TkxLanguage> CreateDesignLanguage(const std::string& AFile) {
  TkxLanguageEnv env;
  env.Designing = true;
  env.LocaleNames = false;
  auto lang = std::make_unique<TkxLanguage>(nullptr, env);
  lang->Name = "kxLanguage1";
  if (!AFile.empty() && os::FileExists(AFile)) {
    lang->Resources.Clear();
    lang->LoadFromFile(AFile);
  }
  return lang;
}

void CollectAndEdit(TDesignedForms& AForms, TkxLanguage& ALang) {
  for (std::string& t : AForms.ShownTexts())
    if (t.find('=') == std::string::npos) ALang.Original.Add(std::move(t));
  ALang.SetActive(true);
}

std::vector<std::string> CollectProgramTexts(const std::string& AFolder) {
  TDesignedForms forms(AFolder);
  std::unique_ptr<TkxLanguage> lang = CreateDesignLanguage(std::string());
  // Only the collection: whatever editor the program installed stays closed.
  auto editor = std::exchange(TkxLanguage::RunTranslationEditor, nullptr);
  try {
    CollectAndEdit(forms, *lang);
  } catch (...) {
    TkxLanguage::RunTranslationEditor = std::move(editor);
    throw;
  }
  TkxLanguage::RunTranslationEditor = std::move(editor);
  return lang->Original.Lines();
}

}  // namespace kovra
