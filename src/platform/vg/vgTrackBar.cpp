#include "platform/vg/vgTrackBar.h"

#include <algorithm>
#include <cmath>

#include "platform/vg/vgScene.h"
#include "platform/vg/vgScrollBox.h"

namespace vg {

namespace {
// The window's dark look (the configurator's skin), for a bar without a style of its own.
constexpr TvgColor kTrackFill = 0xFF1B1E23;
constexpr TvgColor kTrackStroke = 0xFF3F454E;
constexpr TvgColor kFilledTop = 0xFF38B516;
constexpr TvgColor kFilledBottom = 0xFF23820A;
constexpr TvgColor kThumbTop = 0xFF4A505A;
constexpr TvgColor kThumbBottom = 0xFF2A2E35;
constexpr TvgColor kThumbStroke = 0xFF6A727E;
constexpr TvgColor kThumbStrokeHot = 0xFF5BD13A;
constexpr float kTrackThickness = 4;
}  // namespace

TvgTrackBar::TvgTrackBar() { SetSize(106, 12); }

TvgTrackBar::TvgTrackBar(const TvgTrackBar& AOther)
    : TvgControl(AOther),
      Tracking(AOther.Tracking),
      OnChange(AOther.OnChange),
      ThumbLength(AOther.ThumbLength),
      FMin(AOther.FMin),
      FMax(AOther.FMax),
      FFrequency(AOther.FFrequency),
      FValue(AOther.FValue) {}

void TvgTrackBar::SetMin(float AMin) {
  if (!std::isfinite(AMin)) return;
  FMin = AMin;
  if (FMax < FMin) FMax = FMin;
  FValue = SnapValue(FValue);
  PlaceThumbElement();
  Repaint();
}

void TvgTrackBar::SetMax(float AMax) {
  if (!std::isfinite(AMax)) return;
  FMax = std::max(AMax, FMin);
  FValue = SnapValue(FValue);
  PlaceThumbElement();
  Repaint();
}

void TvgTrackBar::SetFrequency(float AFrequency) {
  FFrequency = std::isfinite(AFrequency) && AFrequency > 0 ? AFrequency : 0;
  FValue = SnapValue(FValue);
  PlaceThumbElement();
  Repaint();
}

float TvgTrackBar::SnapValue(float AValue) const {
  if (std::isnan(AValue)) return FValue;
  // In double: a float step count drifts off the grid far from Min.
  const double lo = FMin, hi = FMax;
  double v = std::clamp(static_cast<double>(AValue), lo, hi);
  if (FFrequency > 0) {
    const double step = FFrequency;
    double n = std::round((v - lo) / step);
    // A range that is not a whole number of steps: the last step inside it.
    if (lo + n * step > hi) n = std::floor((hi - lo) / step);
    v = lo + n * step;
  }
  return static_cast<float>(v);
}

void TvgTrackBar::SetValue(float AValue) { ChangeValue(AValue, true); }

void TvgTrackBar::ChangeValue(float AValue, bool ANotify) {
  const float v = SnapValue(AValue);
  if (v == FValue) return;
  FValue = v;
  PlaceThumbElement();
  Repaint();
  if (ANotify && OnChange) OnChange(this);
}

TvgRect TvgTrackBar::ThumbRect() const {
  const float length = std::min(ThumbLength, Width());
  const float room = Width() - length;
  const float range = FMax - FMin;
  const float at = range > 0 ? room * (FValue - FMin) / range : 0;
  return {at, 0, at + length, Height()};
}

TvgRect TvgTrackBar::TrackRect() const {
  const float half = std::min(ThumbLength, Width()) / 2;
  const float top = (Height() - kTrackThickness) / 2;
  return {half, top, std::max(Width() - half, half), top + kTrackThickness};
}

float TvgTrackBar::ValueAt(float AX) const {
  const float length = std::min(ThumbLength, Width());
  const float room = Width() - length;
  if (room <= 0) return FValue;
  return FMin + (AX - length / 2) / room * (FMax - FMin);
}

void TvgTrackBar::ApplyStyle() {
  FThumbElement = dynamic_cast<TvgVisualObject*>(FindStyleResource("thumb"));
  if (FThumbElement) FThumbElement->SetAlign(vaNone);
  PlaceThumbElement();
}

void TvgTrackBar::FreeStyle() { FThumbElement = nullptr; }

void TvgTrackBar::Realign() {
  TvgControl::Realign();
  PlaceThumbElement();
}

void TvgTrackBar::PlaceThumbElement() {
  if (!FThumbElement) return;
  const TvgRect t = ThumbRect();
  FThumbElement->SetBounds(t.Left, t.Top, t.Width(), t.Height());
}

void TvgTrackBar::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  if (FThumbElement) return;  // the style draws it
  const TvgRect track = TrackRect().Offset(ARect.Left, ARect.Top);
  const TvgRect thumb = ThumbRect().Offset(ARect.Left, ARect.Top);
  ACanvas.FillRect(track, 2, 2, TvgBrush::Solid(kTrackFill), AOpacity);
  ACanvas.DrawRect(track, 2, 2, TvgBrush::Solid(kTrackStroke), 1, AOpacity);
  // The part up to the thumb shows how much of the range is taken.
  const TvgRect filled{track.Left, track.Top, (thumb.Left + thumb.Right) / 2, track.Bottom};
  if (!filled.IsEmpty()) ACanvas.FillRect(filled, 2, 2, TvgBrush::LinearGradient(kFilledTop, kFilledBottom), AOpacity);
  ACanvas.FillRect(thumb, 2, 2, TvgBrush::LinearGradient(kThumbTop, kThumbBottom), AOpacity);
  const bool hot = FDragging || IsMouseOver() || IsFocused();
  ACanvas.DrawRect(thumb.Inflate(-0.5f), 2, 2, TvgBrush::Solid(hot ? kThumbStrokeHot : kThumbStroke), 1, AOpacity);
}

void TvgTrackBar::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton != mbLeft) return;
  FDragStartValue = FValue;
  const TvgRect thumb = ThumbRect();
  if (AX >= thumb.Left && AX < thumb.Right) {
    FGrab = AX - thumb.Left;
  } else {
    // Off the thumb: the thumb comes to the pointer, held at its middle.
    FGrab = thumb.Width() / 2;
    ChangeValue(ValueAt(AX), Tracking);
  }
  // The scene keeps the pointer here until the release, wherever it goes.
  FDragging = true;
  Repaint();
}

void TvgTrackBar::MouseMove(TvgShiftState AShift, float AX, float AY) {
  TvgControl::MouseMove(AShift, AX, AY);
  if (!FDragging) return;
  ChangeValue(ValueAt(AX - FGrab + ThumbRect().Width() / 2), Tracking);
}

void TvgTrackBar::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  if (AButton == mbLeft && FDragging) EndDrag();
  TvgControl::MouseUp(AButton, AShift, AX, AY);
}

void TvgTrackBar::CancelMode() {
  // The thumb stays where it was let go, and a bar that reports on release reports it now.
  if (FDragging) EndDrag();
  TvgControl::CancelMode();
}

void TvgTrackBar::EndDrag() {
  FDragging = false;
  Repaint();
  if (!Tracking && FValue != FDragStartValue && OnChange) OnChange(this);
}

void TvgTrackBar::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  TvgControl::KeyDown(AKey, AKeyChar, AShift);
  const float step = FFrequency > 0 ? FFrequency : (FMax - FMin) / 10;
  switch (AKey) {
    // As the system's own track bars: up goes toward Min.
    case vgKeyLeft:
    case vgKeyUp: SetValue(FValue - step); break;
    case vgKeyRight:
    case vgKeyDown: SetValue(FValue + step); break;
    case vgKeyHome: SetValue(FMin); break;
    case vgKeyEnd: SetValue(FMax); break;
    default: return;
  }
  AKey = 0;
}

}  // namespace vg
