#pragma once
// The monitor's view of the data module.
#include "monitor/KovraExMonitorMain.h"
#include "platform/os/Cursors.h"
#include "shared/DMUnit.h"

namespace kovra {

class TDMMonitorData : public IMonitorData {
 public:
  TDMMonitorData(TDM& ADM, os::ICursors& ACursors) : FDM(ADM), FCursors(ACursors) {}
  const TMouseProfileInfoEx& Profile() override { return FDM.FProfile; }
  uint8_t CurrentLanguage() override { return FDM.FAllProfileSettingInfo.CurrentLanguage; }
  // Every profile as stored, or the defaults written over the image a store holds (in memory
  // only); Profile() then holds the selected slot's.
  void ReloadProfile() override;
  void ReloadSettings() override { FDM.LoadProfileSettingInfoFromRegistry(); }
  const TALLPROFILESETTINGINFO& Settings() override { return FDM.FAllProfileSettingInfo; }
  int SelectedSlot() override { return FDM.SelectedSlot(); }
  void SelectSlot(int ASlot) override { FDM.SelectSlot(ASlot); }
  void ApplyPointerStyle() override { FDM.DoSetSystemArrowCursor(); }
  void RestoreSystemCursors() override { FCursors.RestoreSystemCursors(); }

  // Where a profile that cannot be read is told (the debug output); none: it is not told.
  std::function<void(const std::string&)> Report;

 private:
  TDM& FDM;
  os::ICursors& FCursors;
};

}  // namespace kovra
