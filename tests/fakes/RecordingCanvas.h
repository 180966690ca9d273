/*
 * Records a canvas's drawing calls as a flat list of operations for tests to inspect, on top of
 * the null canvas it derives from. A clip stack narrows each pushed rectangle by the one below.
 * Drawing whose rectangle misses the innermost clip is dropped, as is drawing that would paint
 * nothing (invisible brush, zero stroke, empty text or bitmap). Texts and CountIn read the list
 * back.
 */
#pragma once
// A canvas for native tests: measures text from the font size alone, as the scene's own
// measuring canvas does (so layout tests give the same numbers on every machine), and records
// what was drawn.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/vg/vgCanvas.h"

namespace fakes {

class TRecordingCanvas : public vg::TvgNullCanvas {
 public:
  // One recorded call: its kind, the rectangle it covered (a polygon's bounding box), and text,
  // colour and opacity where the call had them; the other parameters are not kept.
  struct TOp {
    std::string Kind;  // "clear", "fill", "stroke", "polygon", "bitmap", "text"
    vg::TvgRect Rect;
    std::string Text;
    vg::TvgColor Color = 0;
    float Opacity = 1;
  };
  std::vector<TOp> Ops;

  void PushClip(const vg::TvgRect& ARect) override {
    // Each clip is the intersection with the one below, so Clipped needs to test only the top
    // entry.
    FClips.push_back(FClips.empty() ? ARect : FClips.back().Intersect(ARect));
  }
  void PopClip() override {
    // Popping an empty stack is ignored.
    if (!FClips.empty()) FClips.pop_back();
  }
  // Clears are recorded whatever the clip, and CountIn leaves them out.
  void ClearRect(const vg::TvgRect& ARect) override { Ops.push_back({"clear", ARect, {}, 0, 1}); }
  void FillRect(const vg::TvgRect& ARect, float, float, const vg::TvgBrush& ABrush, float AOpacity) override {
    if (Clipped(ARect) || !ABrush.Visible()) return;
    Ops.push_back({"fill", ARect, {}, ABrush.Color, AOpacity});
  }
  void DrawRect(const vg::TvgRect& ARect, float, float, const vg::TvgBrush& AStroke, float AThickness,
                float AOpacity) override {
    if (Clipped(ARect) || !AStroke.Visible() || AThickness <= 0) return;
    Ops.push_back({"stroke", ARect, {}, AStroke.Color, AOpacity});
  }
  void FillPolygon(const std::vector<vg::TvgPoint>& APoints, const vg::TvgBrush& ABrush, float AOpacity) override {
    if (APoints.empty()) return;
    // Bounding box of the points; for (0,0), (10,5), (4,12) it becomes Left 0, Top 0, Right 10,
    // Bottom 12, which the clip test and CountIn use.
    vg::TvgRect r{APoints[0].X, APoints[0].Y, APoints[0].X, APoints[0].Y};
    for (auto p : APoints)
      r = {std::min(r.Left, p.X), std::min(r.Top, p.Y), std::max(r.Right, p.X), std::max(r.Bottom, p.Y)};
    if (Clipped(r) || !ABrush.Visible()) return;
    Ops.push_back({"polygon", r, {}, ABrush.Color, AOpacity});
  }
  void DrawBitmap(const vg::TvgBitmap& ABitmap, const vg::TvgRect&, const vg::TvgRect& ADest,
                  float AOpacity) override {
    if (Clipped(ADest) || ABitmap.IsEmpty()) return;
    Ops.push_back({"bitmap", ADest, {}, 0, AOpacity});
  }
  void FillText(const vg::TvgRect& ARect, const std::string& AText, const vg::TvgFont&, const vg::TvgBrush& ABrush,
                vg::TvgTextAlign, vg::TvgTextAlign, bool, float AOpacity) override {
    if (Clipped(ARect) || AText.empty()) return;
    Ops.push_back({"text", ARect, AText, ABrush.Color, AOpacity});
  }

  // The texts drawn, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> r;
    for (auto& op : Ops)
      if (op.Kind == "text") r.push_back(op.Text);
    return r;
  }
  // Operations whose rectangle lies (partly) inside R.
  size_t CountIn(const vg::TvgRect& R) const {
    return static_cast<size_t>(std::count_if(Ops.begin(), Ops.end(), [&](const TOp& op) {
      // Zero-size rectangles, such as a one-point polygon, also count when their top-left corner
      // lies inside R.
      return op.Kind != "clear" &&
             (op.Rect.Intersects(R) || (op.Rect.IsEmpty() && R.Contains({op.Rect.Left, op.Rect.Top})));
    }));
  }

 private:
  // With no clip pushed nothing is dropped.
  bool Clipped(const vg::TvgRect& ARect) const { return !FClips.empty() && !FClips.back().Intersects(ARect); }
  std::vector<vg::TvgRect> FClips;
};

}  // namespace fakes
