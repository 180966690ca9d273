#pragma once
// The monitor's data behind IMonitorData: a stored profile and the live one. A reload copies the
// stored profile over the live one (or raises ReloadError when set); every call is logged.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/KovraExMonitorMain.h"

namespace fakes {

// The defaults a fresh profile holds: every button does its own click, the chord centres.
inline void SetDefaults(kovra::TMouseProfileInfoEx& AProfile) {
  std::memset(&AProfile, 0, sizeof(AProfile));
  const uint16_t native[] = {1, 2, 3, 4, 5, 11, 12, 13};
  for (int i = 0; i < 8; ++i) {
    AProfile.ConfigInfo.ButtonFuncInfo[i].nFunctionType = kovra::FunctionType::MouseAction;
    AProfile.ConfigInfo.ButtonFuncInfo[i].nFunctionIndex = native[i];
  }
}

class TFakeMonitorData : public kovra::IMonitorData {
 public:
  TFakeMonitorData()
      : Stored(std::make_unique<kovra::TMouseProfileInfoEx>()),
        Live(std::make_unique<kovra::TMouseProfileInfoEx>()),
        Settings_(std::make_unique<kovra::TALLPROFILESETTINGINFO>()) {
    SetDefaults(*Stored);
    SetDefaults(*Live);
    for (auto& slot : OtherSlots) {
      slot = std::make_unique<kovra::TMouseProfileInfoEx>();
      SetDefaults(*slot);
    }
    Settings_->Allgameset[0].nGameSetState = 1;
  }
  const kovra::TMouseProfileInfoEx& Profile() override { return *Live; }
  uint8_t CurrentLanguage() override { return Language; }
  void ReloadProfile() override {
    Log.push_back("reload profile");
    if (!ReloadError.empty()) throw std::runtime_error(ReloadError);
    *Live = StoredSlot(Selected);
  }
  const kovra::TALLPROFILESETTINGINFO& Settings() override { return *Settings_; }
  int SelectedSlot() override { return Selected; }
  void SelectSlot(int ASlot) override {
    Log.push_back("select slot " + std::to_string(ASlot));
    Selected = ASlot;
    *Live = StoredSlot(ASlot);
  }
  // Slot 0 is Stored; 1..4 the others.
  kovra::TMouseProfileInfoEx& StoredSlot(int ASlot) { return ASlot == 0 ? *Stored : *OtherSlots[ASlot - 1]; }
  void ReloadSettings() override { Log.push_back("reload settings"); }
  void ApplyPointerStyle() override { Log.push_back("pointer style"); }
  void RestoreSystemCursors() override { Log.push_back("system cursors"); }

  kovra::TBUTTONFUNCINFO& StoredButton(int AButton) { return Stored->ConfigInfo.ButtonFuncInfo[AButton - 1]; }
  std::unique_ptr<kovra::TMouseProfileInfoEx> Stored;
  std::unique_ptr<kovra::TMouseProfileInfoEx> Live;
  std::unique_ptr<kovra::TMouseProfileInfoEx> OtherSlots[4];
  std::unique_ptr<kovra::TALLPROFILESETTINGINFO> Settings_;
  int Selected = 0;
  std::vector<std::string> Log;
  uint8_t Language = 0;
  std::string ReloadError;  // what the next reload raises, when set
};

// The monitor's services as the tests give them: every one a stand-in, no devices, no language;
// a test adds what it looks at.
inline kovra::TMonitorEnv MonitorTestEnv(kovra::IMonitorData& AData, os::IInput& AInput, os::IShell& AShell,
                                         os::IMessagePump& APump, os::ILibraryLoader& AHookLibrary,
                                         os::IDialogs& ADialogs, const std::string& AFolder) {
  kovra::TMonitorEnv env;
  env.Data = &AData;
  env.Input = &AInput;
  env.Shell = &AShell;
  env.Pump = &APump;
  env.HookLoader = &AHookLibrary;
  env.Dialogs = &ADialogs;
  env.Folder = AFolder;
  env.DebugOutput = [](const std::string&) {};
  return env;
}

}  // namespace fakes
