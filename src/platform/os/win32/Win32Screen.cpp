#include <windows.h>

#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

class TWin32Screen final : public IScreen {
 public:
  TRect WorkAreaAt(TPoint APoint) override {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR monitor = MonitorFromPoint(POINT{APoint.X, APoint.Y}, MONITOR_DEFAULTTONEAREST);
    RECT r{};
    if (monitor && GetMonitorInfoW(monitor, &info))
      r = info.rcWork;
    else
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return {r.left, r.top, r.right, r.bottom};
  }
};

}  // namespace

IScreen& Win32Screen() {
  static TWin32Screen instance;
  return instance;
}

}  // namespace os
