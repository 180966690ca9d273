#pragma once
// A page that folds: a header with its text and an arrow, and below it a content area of
// ContentHeight that shows while the page is expanded. Clicking the header folds or unfolds
// it; the expander's height follows (header alone, or header and content), so a scroll box
// or any parent that aligns it lays its siblings out anew.
#include <string>
#include <vector>

#include "platform/vg/vgControls.h"

namespace vg {

class TvgExpander : public TvgTextControl {
  VG_CLASS(TvgExpander, TvgTextControl)
  TvgExpander();

  // Children added here sit below the header, in the content's own coordinates, and are
  // hidden with it when the page folds.
  TvgVisualObject* Content() const;

  bool IsExpanded() const { return FIsExpanded; }
  void SetIsExpanded(bool AExpanded);
  float ContentHeight() const { return FContentHeight; }
  void SetContentHeight(float AHeight);
  float HeaderHeight() const { return FHeaderHeight; }
  void SetHeaderHeight(float AHeight);
  // The header's part of the box, in local coordinates.
  TvgRect HeaderRect() const { return {0, 0, Width(), FHeaderHeight}; }
  // After the page folded or unfolded.
  TvgNotifyEvent OnExpandedChanged;

  void SetText(const std::string& AText) override;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;
  void Realign() override;

 protected:
  TvgExpander(const TvgExpander& AOther);
  // A style may hold a "text" element (placed over the header) and an "arrow"; without one
  // the expander draws its header itself.
  std::string DefaultStyleName() const override { return "expanderstyle"; }

 private:
  void FollowHeight();
  bool FIsExpanded = true;
  float FContentHeight = 100;
  float FHeaderHeight = 25;
  // The press began on the header: only a release there folds the page.
  bool FHeaderPressed = false;
};

}  // namespace vg
