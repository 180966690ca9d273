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
  // The stored profile, or the defaults written over the image the store holds (in memory only).
  void ReloadProfile() override;
  void ReloadSettings() override { FDM.LoadProfileSettingInfoFromRegistry(); }
  void ApplyPointerStyle() override { FDM.DoSetSystemArrowCursor(); }
  void RestoreSystemCursors() override { FCursors.RestoreSystemCursors(); }

 private:
  TDM& FDM;
  os::ICursors& FCursors;
};

}  // namespace kovra
