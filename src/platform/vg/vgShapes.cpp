/*
 * Paint routines for the primitive shapes, each drawing within the rect it is given at the given
 * opacity. The text object also keeps its box sized to the text and repaints when the language
 * changes.
 */
#include "platform/vg/vgShapes.h"

#include <algorithm>
#include <cmath>

#include "platform/vg/vgScene.h"

namespace vg {

void TvgRectangle::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  ACanvas.FillRect(ARect, XRadius, YRadius, Fill, AOpacity);
  // A stroke is drawn only when it has a thickness and a visible brush.
  if (StrokeThickness > 0 && Stroke.Visible()) {
    // The stroke lies inside the box, so neighbours never paint over each other's outlines.
    float half = StrokeThickness / 2;
    // Example: thickness 2 on a box from 0 to 10 strokes along 1..9, so the line covers 0..2 and
    // 8..10.
    TvgRect inner{ARect.Left + half, ARect.Top + half, ARect.Right - half, ARect.Bottom - half};
    ACanvas.DrawRect(inner, XRadius, YRadius, Stroke, StrokeThickness, AOpacity);
  }
}

void TvgBackground::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  if (Fill.Visible()) ACanvas.FillRect(ARect, 0, 0, Fill, AOpacity);
}

void TvgPolygon::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  if (Points.size() < 3) return;
  std::vector<TvgPoint> pts;
  pts.reserve(Points.size());
  // Example: point (0.5, 1) in a rect from (10,10) to (110,60) maps to (60,60).
  for (auto p : Points) pts.push_back({ARect.Left + p.X * ARect.Width(), ARect.Top + p.Y * ARect.Height()});
  ACanvas.FillPolygon(pts, Fill, AOpacity);
}

void TvgImage::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  if (Bitmap.IsEmpty()) return;
  float bw = static_cast<float>(Bitmap.Width()), bh = static_cast<float>(Bitmap.Height());
  TvgRect src{0, 0, bw, bh};
  switch (WrapMode) {
    case vgImageOriginal:
      ACanvas.DrawBitmap(Bitmap, src, TvgRect::FromSize(ARect.Left, ARect.Top, bw, bh), AOpacity);
      break;
    case vgImageStretch:
      ACanvas.DrawBitmap(Bitmap, src, ARect, AOpacity);
      break;
    case vgImageFit: {
      // Fit never enlarges and centres the image. Example: a 200x100 bitmap in a 100x100 box
      // scales by 0.5 to 100x50, placed 25 down.
      float scale = std::min({ARect.Width() / bw, ARect.Height() / bh, 1.0f});
      float w = bw * scale, h = bh * scale;
      TvgRect dst = TvgRect::FromSize(ARect.Left + (ARect.Width() - w) / 2, ARect.Top + (ARect.Height() - h) / 2, w, h);
      ACanvas.DrawBitmap(Bitmap, src, dst, AOpacity);
      break;
    }
    case vgImageTile: {
      // The clip trims the last row and column of tiles at the box's edge.
      ACanvas.PushClip(ARect);
      for (float y = ARect.Top; y < ARect.Bottom; y += bh)
        for (float x = ARect.Left; x < ARect.Right; x += bw)
          ACanvas.DrawBitmap(Bitmap, src, TvgRect::FromSize(x, y, bw, bh), AOpacity);
      ACanvas.PopClip();
      break;
    }
  }
}

void TvgText::SetText(const std::string& AText) {
  if (FText == AText) return;
  FText = AText;
  Repaint();
  // The layout is redone only when the box follows its text.
  if (AutoSize) NeedRealign();
}

std::string TvgText::DisplayText() const { return AutoTranslate ? SceneTranslate(FText) : FText; }

void TvgText::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  std::string text = DisplayText();
  if (text.empty()) return;
  ACanvas.FillText(ARect, text, Font, Fill, HorzTextAlign, VertTextAlign, WordWrap, AOpacity);
}

// Only translated text can change with the language.
void TvgText::LanguageChanged() {
  if (AutoTranslate) {
    Repaint();
    if (AutoSize) NeedRealign();
  }
}

void TvgText::UpdateSelfSize() {
  if (!AutoSize) return;
  TvgScene* scene = Scene();
  if (!scene) return;
  // When wrapping, the text is measured at the current width and only the height follows it;
  // heights and widths are rounded up to whole pixels.
  TvgSize s = scene->MeasureCanvas().MeasureText(DisplayText(), Font, WordWrap ? Width() : 0, WordWrap);
  SetSize(WordWrap ? Width() : std::ceil(s.Width), std::ceil(s.Height));
}

}  // namespace vg
