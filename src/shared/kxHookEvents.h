#pragma once
// What a low-level mouse event names, read the same way by the filters (kxHook.cpp) and the
// mouse macro recorder (kxHookRecorders.cpp). Internal to the hook component.
#include <cstdint>

#include "shared/kxHook.h"

namespace kovra::hookevent {

// 0 for a button going up, 1 for anything else.
inline int32_t ReleaseState(uintptr_t AMessage) {
  switch (AMessage) {
    case mousemsg::LButtonUp:
    case mousemsg::RButtonUp:
    case mousemsg::MButtonUp:
    case mousemsg::XButtonUp:
      return 0;
    default:
      return 1;
  }
}

// The button a mouse message names, and the high word of its mouse data where that carries the
// wheel delta or the X button number.
inline TMouseButtons MouseButtonOf(uintptr_t AMessage, uint32_t AMouseData, int16_t& AExValue) {
  const uint16_t high = static_cast<uint16_t>(AMouseData >> 16);
  AExValue = 0;
  switch (AMessage) {
    case mousemsg::XButtonDown:
    case mousemsg::XButtonUp:
      AExValue = static_cast<int16_t>(high);
      if (high == 1) return XCLICK4;
      if (high == 2) return XCLICK5;
      return BUTTON_NONE;
    case mousemsg::Wheel:
      AExValue = static_cast<int16_t>(high);
      if (AExValue < 0) return WHEELDOWN;
      if (AExValue > 0) return WHEELUP;
      return BUTTON_NONE;
    case mousemsg::LButtonDown:
    case mousemsg::LButtonUp:
      return LCLICK;
    case mousemsg::RButtonDown:
    case mousemsg::RButtonUp:
      return RCLICK;
    case mousemsg::MButtonDown:
    case mousemsg::MButtonUp:
      return MCLICK;
    default:
      return BUTTON_NONE;
  }
}

}  // namespace kovra::hookevent
