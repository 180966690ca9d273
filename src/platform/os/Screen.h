#pragma once
// The part of the screen windows may take: the desktop less the task bar, on the monitor
// nearest a point. Win32 implementation in win32/; the tests' stand-in is a fixed desktop of
// HeadlessWorkArea, so placement is the same on every test machine.
#include <cstdint>

#include "platform/os/Types.h"

namespace os {

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

inline constexpr TRect HeadlessWorkArea{0, 0, 1280, 1024};

class IScreen {
 public:
  virtual ~IScreen() = default;
  // The work area of the monitor that holds APoint (or is nearest to it).
  virtual TRect WorkAreaAt(TPoint APoint) = 0;
};

// ABox moved (not resized) to lie inside AArea; a box larger than the area keeps its left or
// top edge on the area's.
TRect FitInto(const TRect& ABox, const TRect& AArea);

}  // namespace os
