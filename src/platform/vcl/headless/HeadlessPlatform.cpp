// A build without a windowing system runs on the headless widget set.
#include "platform/vcl/Headless.h"

namespace vcl {

IWidgetSet& PlatformWidgetSet() { return HeadlessWidgetSet(); }

}  // namespace vcl
