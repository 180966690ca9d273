#include "monitor/MonitorData.h"

#include <memory>

namespace kovra {

void TDMMonitorData::ReloadProfile() {
  // Whatever the first profile's store raises (a value of the wrong type, a stream that cannot
  // grow) leaves the profiles in use untouched: it is read before any other.
  if (!FDM.kxProfile1->LoadStreamFromRegistry()) FDM.kxProfile1->RestoreToDefault();
  // The others are used only for the programs their slots name: one that cannot be read runs
  // on the defaults rather than keep the whole reload from happening.
  FDM.ReloadOtherSlots(Report);
  FDM.SelectSlot(FDM.SelectedSlot());
}

}  // namespace kovra
