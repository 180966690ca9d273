#pragma once
// A horizontal track bar: a thumb on a track picks a value between Min and Max in steps of
// Frequency. The thumb follows the pointer while dragged; a press on the track jumps the thumb
// to the step under the pointer and drags on from there (a short bar has few steps, so paging
// toward the pointer would take several presses to get where the user pointed). The arrow
// keys, Home and End move it while it has the focus.
#include <string>

#include "platform/vg/vgControls.h"

namespace vg {

class TvgTrackBar : public TvgControl {
  VG_CLASS(TvgTrackBar, TvgControl)
  TvgTrackBar();

  float Min() const { return FMin; }
  float Max() const { return FMax; }
  // A new range keeps the value inside it without firing OnChange (a form sets the range
  // before it shows a value); a Max below Min is taken as Min, and a Min above Max moves Max.
  void SetMin(float AMin);
  void SetMax(float AMax);
  // The step, counted from Min; 0 (or less) lets the value take any point of the range.
  float Frequency() const { return FFrequency; }
  void SetFrequency(float AFrequency);

  float Value() const { return FValue; }
  // Rounded to the nearest step and kept within Min..Max; a value that is not a number is
  // ignored. OnChange fires only when the value differs from before.
  void SetValue(float AValue);
  // The value AValue would become: the nearest step, within the range.
  float SnapValue(float AValue) const;

  // True: OnChange fires at every step while the thumb is dragged. False: the value still
  // follows the thumb, but OnChange fires once on release (when the value changed).
  bool Tracking = true;
  TvgNotifyEvent OnChange;

  // The thumb's size along and across the track.
  float ThumbLength = 10;
  // The thumb and the track, in local coordinates.
  TvgRect ThumbRect() const;
  TvgRect TrackRect() const;
  bool IsDragging() const { return FDragging; }

  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseMove(TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;
  void CancelMode() override;

 protected:
  TvgTrackBar(const TvgTrackBar& AOther);
  // A style may name its parts "track" and "thumb": the control then places the thumb element
  // and draws nothing itself. Without such a style it draws in the window's dark look.
  std::string DefaultStyleName() const override { return "trackbarstyle"; }
  void ApplyStyle() override;
  void FreeStyle() override;
  void Realign() override;

 private:
  // The value at a point along the track, for a thumb whose centre is there.
  float ValueAt(float AX) const;
  // Sets the value; fires OnChange when ANotify and the value changed.
  void ChangeValue(float AValue, bool ANotify);
  void PlaceThumbElement();
  void EndDrag();

  float FMin = 0;
  float FMax = 10;
  float FFrequency = 1;
  float FValue = 0;
  bool FDragging = false;
  // Where in the thumb the pointer holds it, and the value when the drag began.
  float FGrab = 0;
  float FDragStartValue = 0;
  TvgVisualObject* FThumbElement = nullptr;
};

}  // namespace vg
