#include "monitor/MonitorData.h"

#include <memory>

namespace kovra {

void TDMMonitorData::ReloadProfile() {
  // Whatever the store raises (a value of the wrong type, a stream that cannot grow) leaves the
  // profile in use untouched: the image is read whole before it replaces the profile.
  if (!FDM.kxProfile1->LoadStreamFromRegistry()) FDM.kxProfile1->RestoreToDefault();
  auto image = std::make_unique<TMouseProfileInfoEx>();
  FDM.kxProfile1->Read(image.get(), static_cast<int>(sizeof(*image)));
  FDM.FProfile = *image;
}

}  // namespace kovra
