#include "platform/vcl/WidgetSet.h"

#include "platform/vcl/Headless.h"

namespace vcl {

#ifdef _WIN32
IWidgetSet& Win32WidgetSet();
#endif

namespace {
IWidgetSet* GWidgetSetOverride = nullptr;
}

IWidgetSet& WidgetSet() {
  if (GWidgetSetOverride) return *GWidgetSetOverride;
#ifdef _WIN32
  return Win32WidgetSet();
#else
  return HeadlessWidgetSet();
#endif
}

IWidgetSet* SetWidgetSet(IWidgetSet* AWidgetSet) {
  IWidgetSet* previous = GWidgetSetOverride;
  GWidgetSetOverride = AWidgetSet;
  return previous;
}

}  // namespace vcl
