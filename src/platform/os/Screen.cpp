/*
 * Moves a box into an area without resizing it.
 */
#include "platform/os/Screen.h"

namespace os {

TRect FitInto(const TRect& ABox, const TRect& AArea) {
  TRect r = ABox;
  auto shift = [](int32_t& ALow, int32_t& AHigh, int32_t AMin, int32_t AMax) {
    const int32_t size = AHigh - ALow;
    if (AHigh > AMax) ALow = AMax - size;
    // Checked last, so an oversized box ends at AMin: 300 wide in 0..200 gives 0..300.
    if (ALow < AMin) ALow = AMin;
    AHigh = ALow + size;
  };
  shift(r.Left, r.Right, AArea.Left, AArea.Right);
  shift(r.Top, r.Bottom, AArea.Top, AArea.Bottom);
  return r;
}

}  // namespace os
