#pragma once
// The forms of both programs in their designing state, for the translator's tool: every window,
// dialog, menu and message the user can see exists, but nothing runs. No hook library is
// loaded, the monitor is not started, nothing is read from or written to the registry, no
// device is opened, no single instance is claimed, no window is shown and no form's OnCreate
// runs (so neither program's start-up happens). Portable: the tool builds them on the system's
// widgets, the native tests on the headless ones.
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Locale.h"
#include "shared/kxLanguage.h"

namespace kovra {

class TKovraMonitorMainForm;
class TKovraMouseSetting;
class TFrmSingleKey;
class TFrmCombo;
class TDM;

class TDesignedForms {
 public:
  // AFolder: the programs' folder with its delimiter (where the forms would look for their
  // files; nothing is read from it).
  explicit TDesignedForms(const std::string& AFolder);
  ~TDesignedForms();
  TDesignedForms(const TDesignedForms&) = delete;
  TDesignedForms& operator=(const TDesignedForms&) = delete;

  TKovraMonitorMainForm& Monitor() { return *FMonitor; }
  TKovraMouseSetting& Configurator() { return *FConfigurator; }

  // Texts the forms show outside their components' Caption and Hint and outside their
  // scenes' standing texts: the items of closed menus, the message popups and message boxes,
  // the tray balloon, the applications' titles. Gathered by running the code that shows them
  // against the inert services (a popup without a window comes back at once).
  std::vector<std::string> ShownTexts();

 private:
  struct TServices;
  std::unique_ptr<TServices> FServices;
  std::unique_ptr<TDM> FDM;
  std::unique_ptr<TKovraMonitorMainForm> FMonitor;
  std::unique_ptr<TKovraMouseSetting> FConfigurator;
  std::unique_ptr<TFrmSingleKey> FSingleKey;
  std::unique_ptr<TFrmCombo> FCombo;
};

// The language component the tool edits: designing (it loads nothing by itself), with the
// language file AFile loaded when it exists. Not owned by a form.
std::unique_ptr<TkxLanguage> CreateDesignLanguage(const std::string& AFile);

// Lets ALang collect: the forms' shown texts go into Original, then switching Active on adds
// the scenes' texts, the registered forms' Caption and Hint texts and the fixed texts, and
// opens the translation editor when one is installed (TkxLanguage::RunTranslationEditor).
void CollectAndEdit(TDesignedForms& AForms, TkxLanguage& ALang);

// Every text the two programs' windows show, sorted and case-sensitive as Original is: the
// forms made in the designing state, collected by a designing language component with no
// editor. Nothing is loaded from a file.
std::vector<std::string> CollectProgramTexts(const std::string& AFolder);

}  // namespace kovra
