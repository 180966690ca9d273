#include "platform/vg/vgExpander.h"

#include <algorithm>
#include <cmath>

#include "platform/vg/vgScene.h"

namespace vg {

namespace {
constexpr char kExpanderContent[] = "ExpanderContent";
// The window's dark look (the configurator's skin), for an expander without a style.
constexpr TvgColor kHeaderTop = 0xFF2A2E35;
constexpr TvgColor kHeaderBottom = 0xFF1C1F24;
constexpr TvgColor kHeaderStroke = 0xFF3F454E;
constexpr TvgColor kHeaderText = 0xFFD5DAE0;
constexpr TvgColor kArrow = 0xFF5BD13A;
constexpr float kTextIndent = 8;
constexpr float kArrowSize = 8;
}  // namespace

TvgExpander::TvgExpander() {
  SetTextAlign(vgTextAlignNear);
  auto* content = Add<TvgVisualObject>();
  content->Name = kExpanderContent;
  // Empty parts of the page take no input of their own.
  content->HitTest = false;
  FollowHeight();
}

TvgExpander::TvgExpander(const TvgExpander& AOther)
    : TvgTextControl(AOther),
      OnExpandedChanged(AOther.OnExpandedChanged),
      FIsExpanded(AOther.FIsExpanded),
      FContentHeight(AOther.FContentHeight),
      FHeaderHeight(AOther.FHeaderHeight) {}

TvgVisualObject* TvgExpander::Content() const {
  // Found by name: a copy gets its content from the clone of the children, not from us.
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (Child(i)->Name == kExpanderContent && !Child(i)->IsStyleElement()) return Child(i)->AsVisual();
  return nullptr;
}

void TvgExpander::SetIsExpanded(bool AExpanded) {
  if (FIsExpanded == AExpanded) return;
  FIsExpanded = AExpanded;
  FollowHeight();
  Repaint();
  if (OnExpandedChanged) OnExpandedChanged(this);
}

void TvgExpander::SetContentHeight(float AHeight) {
  if (!std::isfinite(AHeight)) return;
  FContentHeight = std::max(AHeight, 0.0f);
  FollowHeight();
}

void TvgExpander::SetHeaderHeight(float AHeight) {
  if (!std::isfinite(AHeight)) return;
  FHeaderHeight = std::max(AHeight, 0.0f);
  FollowHeight();
}

void TvgExpander::FollowHeight() {
  // A new height makes the parent align its children again: the pages below move with it.
  SetHeight(FHeaderHeight + (FIsExpanded ? FContentHeight : 0));
  if (TvgVisualObject* content = Content()) {
    content->SetVisible(FIsExpanded);
    content->SetBounds(0, FHeaderHeight, Width(), FContentHeight);
  }
}

void TvgExpander::Realign() {
  TvgTextControl::Realign();
  if (TvgVisualObject* content = Content()) content->SetBounds(0, FHeaderHeight, Width(), FContentHeight);
  // A style dresses the header, not the page below it.
  if (TvgVisualObject* link = ResourceLink()) link->SetBounds(0, 0, Width(), FHeaderHeight);
}

void TvgExpander::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  if (ResourceLink()) return;  // the style draws the header
  const TvgRect header{ARect.Left, ARect.Top, ARect.Right, ARect.Top + FHeaderHeight};
  if (header.IsEmpty()) return;
  ACanvas.FillRect(header, 3, 3, TvgBrush::LinearGradient(kHeaderTop, kHeaderBottom), AOpacity);
  ACanvas.DrawRect(header.Inflate(-0.5f), 3, 3, TvgBrush::Solid(kHeaderStroke), 1, AOpacity);
  // The arrow points down at an open page and right at a folded one.
  const float cx = header.Right - kTextIndent - kArrowSize / 2, cy = (header.Top + header.Bottom) / 2;
  const float h = kArrowSize / 2;
  std::vector<TvgPoint> arrow =
      FIsExpanded ? std::vector<TvgPoint>{{cx - h, cy - h / 2}, {cx + h, cy - h / 2}, {cx, cy + h / 2}}
                  : std::vector<TvgPoint>{{cx - h / 2, cy - h}, {cx + h / 2, cy}, {cx - h / 2, cy + h}};
  ACanvas.FillPolygon(arrow, TvgBrush::Solid(kArrow), AOpacity);
  const std::string text = AutoTranslate() ? SceneTranslate(Text()) : Text();
  if (text.empty()) return;
  const TvgRect textRect{header.Left + kTextIndent, header.Top, cx - h - 4, header.Bottom};
  ACanvas.FillText(textRect, text, Font(), TvgBrush::Solid(kHeaderText), TextAlign(), VertTextAlign(), false,
                   AOpacity);
}

void TvgExpander::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  if (AButton == mbLeft) FHeaderPressed = HeaderRect().Contains({AX, AY});
  TvgTextControl::MouseDown(AButton, AShift, AX, AY);
}

void TvgExpander::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  const bool toggle = AButton == mbLeft && FHeaderPressed && HeaderRect().Contains({AX, AY});
  if (AButton == mbLeft) FHeaderPressed = false;
  TvgTextControl::MouseUp(AButton, AShift, AX, AY);
  if (toggle) SetIsExpanded(!FIsExpanded);
}

void TvgExpander::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  TvgTextControl::KeyDown(AKey, AKeyChar, AShift);
  if (AKey == vgKeyReturn || AKey == vgKeySpace) {
    AKey = 0;
    AKeyChar = 0;
    SetIsExpanded(!FIsExpanded);
  }
}

void TvgExpander::SetText(const std::string& AText) {
  TvgTextControl::SetText(AText);
  // Without a style there is no text element to repaint itself.
  if (!TextObject()) Repaint();
}

}  // namespace vg
