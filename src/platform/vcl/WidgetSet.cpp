/*
 * Chooses the widget set: one installed with SetWidgetSet takes precedence over the platform's,
 * and SetWidgetSet returns the one it replaces.
 */
#include "platform/vcl/WidgetSet.h"

namespace vcl {

namespace {
IWidgetSet* GWidgetSetOverride = nullptr;
}

IWidgetSet& WidgetSet() { return GWidgetSetOverride ? *GWidgetSetOverride : PlatformWidgetSet(); }

IWidgetSet* SetWidgetSet(IWidgetSet* AWidgetSet) {
  IWidgetSet* previous = GWidgetSetOverride;
  GWidgetSetOverride = AWidgetSet;
  return previous;
}

}  // namespace vcl
