#pragma once
// What the scene draws with. Coordinates are scene coordinates; the scene clips each paint
// pass to the region that changed. Windows draws with GDI+ and the kit's rasteriser (vg/win32);
// without a window the scene measures with TvgNullCanvas.
#include <string>
#include <vector>

#include "platform/vg/vgTypes.h"

namespace vg {

class TvgCanvas {
 public:
  virtual ~TvgCanvas() = default;

  // Clipping nests: each push intersects with the current clip.
  virtual void PushClip(const TvgRect& ARect) = 0;
  virtual void PopClip() = 0;
  // Makes the rectangle fully transparent (the start of a repaint of a transparent scene).
  virtual void ClearRect(const TvgRect& ARect) = 0;

  virtual void FillRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& ABrush,
                        float AOpacity) = 0;
  virtual void DrawRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& AStroke,
                        float AThickness, float AOpacity) = 0;
  virtual void FillPolygon(const std::vector<TvgPoint>& APoints, const TvgBrush& ABrush, float AOpacity) = 0;
  virtual void DrawBitmap(const TvgBitmap& ABitmap, const TvgRect& ASource, const TvgRect& ADest,
                          float AOpacity) = 0;

  // The extent of a text laid out in AMaxWidth (wrapped at blanks when AWordWrap).
  virtual TvgSize MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth,
                              bool AWordWrap) = 0;
  virtual void FillText(const TvgRect& ARect, const std::string& AText, const TvgFont& AFont,
                        const TvgBrush& ABrush, TvgTextAlign AHorz, TvgTextAlign AVert, bool AWordWrap,
                        float AOpacity) = 0;
};

// Draws nothing and measures text from the font size alone (every character 0.6 em wide,
// bold 0.65, lines 1.25 em high): what a scene measures with when no window shows it, and
// what layout gives the same numbers with on every machine.
class TvgNullCanvas : public TvgCanvas {
 public:
  void PushClip(const TvgRect&) override {}
  void PopClip() override {}
  void ClearRect(const TvgRect&) override {}
  void FillRect(const TvgRect&, float, float, const TvgBrush&, float) override {}
  void DrawRect(const TvgRect&, float, float, const TvgBrush&, float, float) override {}
  void FillPolygon(const std::vector<TvgPoint>&, const TvgBrush&, float) override {}
  void DrawBitmap(const TvgBitmap&, const TvgRect&, const TvgRect&, float) override {}
  TvgSize MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth, bool AWordWrap) override;
  void FillText(const TvgRect&, const std::string&, const TvgFont&, const TvgBrush&, TvgTextAlign, TvgTextAlign, bool,
                float) override {}
};

// Lines of a text wrapped greedily to AMaxWidth at blanks and around East Asian characters,
// using AWidthOf to measure a piece.
// Shared by the canvases so both break lines the same way. Explicit line breaks always break.
std::vector<std::string> WrapText(const std::string& AText, float AMaxWidth, bool AWordWrap,
                                  const std::function<float(const std::string&)>& AWidthOf);

}  // namespace vg
