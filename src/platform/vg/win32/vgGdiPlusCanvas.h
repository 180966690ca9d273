#pragma once
// The scene's canvas on Windows: GDI+ drawing into a 32-bit premultiplied DIB section, the
// pixel format UpdateLayeredWindow takes, so transparent corners stay transparent.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/vg/vgCanvas.h"
#include "platform/vg/vgRaster.h"

namespace Gdiplus {
class Bitmap;
class Graphics;
class FontFamily;
}  // namespace Gdiplus

namespace vg {

// Starts GDI+ once per process and installs the picture decoder of TvgBitmap. Safe to call
// any number of times; false when GDI+ is not available.
bool InitGdiPlus();

class TvgGdiPlusCanvas : public TvgCanvas {
 public:
  TvgGdiPlusCanvas(int AWidth, int AHeight);
  ~TvgGdiPlusCanvas() override;
  TvgGdiPlusCanvas(const TvgGdiPlusCanvas&) = delete;
  TvgGdiPlusCanvas& operator=(const TvgGdiPlusCanvas&) = delete;

  bool IsValid() const { return FGraphics != nullptr; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // A new, fully transparent surface of this size.
  void Resize(int AWidth, int AHeight);
  // The memory DC that holds the DIB (for UpdateLayeredWindow).
  HDC DC() const { return FDC; }
  // Premultiplied 0xAARRGGBB; 0 outside the surface.
  uint32_t Pixel(int AX, int AY) const;
  // The family a font name resolves to (after falling back when the name is not installed).
  std::string ResolvedFamily(const std::string& AName);
  // Fills and outlines go through GDI+ alone, not through the canvas's own rasteriser: the
  // reference its results are compared against.
  void SetGdiPlusOnly(bool AValue) { FUseGdiPlusOnly = AValue; }

  void PushClip(const TvgRect& ARect) override;
  void PopClip() override;
  void ClearRect(const TvgRect& ARect) override;
  void FillRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& ABrush,
                float AOpacity) override;
  void DrawRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& AStroke, float AThickness,
                float AOpacity) override;
  void FillPolygon(const std::vector<TvgPoint>& APoints, const TvgBrush& ABrush, float AOpacity) override;
  void DrawBitmap(const TvgBitmap& ABitmap, const TvgRect& ASource, const TvgRect& ADest, float AOpacity) override;
  TvgSize MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth, bool AWordWrap) override;
  void FillText(const TvgRect& ARect, const std::string& AText, const TvgFont& AFont, const TvgBrush& ABrush,
                TvgTextAlign AHorz, TvgTextAlign AVert, bool AWordWrap, float AOpacity) override;

 private:
  void Release();
  void ApplyClip();
  // The current clip within the surface.
  TvgRect ClipBox() const;
  const Gdiplus::FontFamily* Family(const std::string& AName);
  // The family a text is laid out in: AFont's, or a Chinese face when the text has Chinese
  // characters that AFont's face has no glyphs for.
  const Gdiplus::FontFamily* FamilyFor(const TvgFont& AFont, const std::wstring& AText);
  // The DIB as the rasteriser's surface, with what GDI+ queued drawn first; empty without one.
  TvgSurface Surface();
  // Whether the rasteriser paints this brush (GDI+ paints the rest).
  bool UseRaster(const TvgBrush& ABrush, const TvgRect& ABrushBox) const;
  static void DrawImageWithGdiPlus(Gdiplus::Graphics& AGraphics, const TvgBitmap& ABitmap, const TvgRect& ASource,
                                   const TvgRect& ADest, float AOpacity);
  // The picture under AKey, drawn by ADraw into a transparent AWidth x AHeight one the first
  // time; null when it is too large to keep.
  const TvgBitmap* Cached(const std::string& AKey, int AWidth, int AHeight,
                          const std::function<void(Gdiplus::Graphics&)>& ADraw);

  int FWidth = 0;
  int FHeight = 0;
  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  uint32_t* FBits = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> FSurface;
  std::unique_ptr<Gdiplus::Graphics> FGraphics;
  std::vector<TvgRect> FClips;
  std::map<std::string, std::unique_ptr<Gdiplus::FontFamily>> FFamilies;
  bool FUseGdiPlusOnly = false;
  TvgRaster FRaster;
  // Text runs, as coverage drawn once by GDI+, that paints blend the text's colour through.
  std::unordered_map<std::string, TvgBitmap> FCache;
  size_t FCachePixels = 0;
};

}  // namespace vg
