#include "monitor/MonitorData.h"

#include <string>

#include "platform/os/Debug.h"

namespace kovra {

void TDMMonitorData::ReloadProfile() {
  bool loaded = false;
  try {
    loaded = FDM.kxProfile1->LoadStreamFromRegistry();
  } catch (const os::ERegistryError& AError) {
    // A value of the wrong type is someone else's data: keep running on the defaults.
    os::DebugOutput(std::string("profile reload: ") + AError.what());
  }
  if (!loaded) FDM.kxProfile1->RestoreToDefault();
  FDM.kxProfile1->Read(&FDM.FProfile, static_cast<int>(sizeof(FDM.FProfile)));
}

}  // namespace kovra
