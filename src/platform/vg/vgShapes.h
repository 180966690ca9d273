#pragma once
// The primitive visual objects that styles and forms are built from.
#include <string>
#include <vector>

#include "platform/vg/vgObject.h"

namespace vg {

// An object that only groups and aligns its children.
class TvgLayout : public TvgVisualObject {
  VG_CLASS(TvgLayout, TvgVisualObject)
};

class TvgShape : public TvgVisualObject {
  VG_CLASS(TvgShape, TvgVisualObject)
  TvgBrush Fill = TvgBrush::Solid(vgColorWhite);
  TvgBrush Stroke = TvgBrush::Solid(vgColorBlack);
  float StrokeThickness = 1;
};

class TvgRectangle : public TvgShape {
  VG_CLASS(TvgRectangle, TvgShape)
  float XRadius = 0;
  float YRadius = 0;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
  TvgPoint ShapeRadius() const override { return {XRadius, YRadius}; }
};

// The root of a form's scene: fills it, draws its fill (none by default).
class TvgBackground : public TvgVisualObject {
  VG_CLASS(TvgBackground, TvgVisualObject)
  TvgBrush Fill = TvgBrush::None();
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
};

// A closed polygon; points are relative to the box (0..1), so it scales with it.
class TvgPolygon : public TvgShape {
  VG_CLASS(TvgPolygon, TvgShape)
  std::vector<TvgPoint> Points;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
};

enum TvgImageWrap { vgImageOriginal, vgImageFit, vgImageStretch, vgImageTile };

class TvgImage : public TvgVisualObject {
  VG_CLASS(TvgImage, TvgVisualObject)
  TvgBitmap Bitmap;
  TvgImageWrap WrapMode = vgImageFit;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
};

class TvgText : public TvgVisualObject {
  VG_CLASS(TvgText, TvgVisualObject)
  TvgText() { HitTest = false; }

  const std::string& Text() const { return FText; }
  void SetText(const std::string& AText);
  // The text as shown: translated through the active language when AutoTranslate is on.
  std::string DisplayText() const;

  TvgFont Font;
  TvgBrush Fill = TvgBrush::Solid(vgColorBlack);
  TvgTextAlign HorzTextAlign = vgTextAlignCenter;
  TvgTextAlign VertTextAlign = vgTextAlignCenter;
  bool WordWrap = false;
  bool AutoTranslate = true;
  // Sizes the box to the text at every layout (to its width when WordWrap is on).
  bool AutoSize = false;

  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
  void LanguageChanged() override;

 protected:
  void UpdateSelfSize() override;

 private:
  std::string FText;
};

}  // namespace vg
