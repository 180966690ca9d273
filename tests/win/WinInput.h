#pragma once
// Real input for the Windows tests: through the system's input queue, as a user's hand would
// give it, so that hit testing, capture and the message loop all take part.
#include <windows.h>

#include <cmath>

#include "platform/vg/vgTypes.h"

namespace kovra::test {

// A left click at a place on the screen.
inline void ClickScreen(vg::TvgPoint APoint) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[3]{};
  for (INPUT& i : in) i.type = INPUT_MOUSE;
  in[0].mi.dx = static_cast<LONG>(std::lround(APoint.X * 65535.0 / (w - 1)));
  in[0].mi.dy = static_cast<LONG>(std::lround(APoint.Y * 65535.0 / (h - 1)));
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(3, in, sizeof(INPUT));
}

}  // namespace kovra::test
