#include "platform/vg/win32/vgGdiPlusCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// GDI+'s headers use min and max unqualified.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>

#include "platform/os/Text.h"

namespace vg {

namespace {

using namespace Gdiplus;

// Names tried, in order, when a font is not installed: the skin's own face, then the CJK
// face the installer ships, then whatever sans serif the system has.
const char* const kFallbackFamilies[] = {"Tahoma", "Microsoft YaHei", "WenQuanYi Micro Hei", "SimSun", "Arial"};

bool DecodeWithGdiPlus(const std::string& AFileName, TvgBitmap& ABitmap) {
  if (!InitGdiPlus()) return false;
  std::wstring name = os::Widen(AFileName);
  Gdiplus::Bitmap source(name.c_str());
  if (source.GetLastStatus() != Ok) return false;
  UINT w = source.GetWidth(), h = source.GetHeight();
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  ABitmap.SetSize(static_cast<int>(w), static_cast<int>(h));
  if (ABitmap.IsEmpty()) return false;
  BitmapData data{};
  Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  // Converted to premultiplied on the way out of the decoder.
  if (source.LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok || !data.Scan0) {
    ABitmap.SetSize(0, 0);
    return false;
  }
  for (UINT y = 0; y < h; ++y) {
    const BYTE* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    std::memcpy(ABitmap.Bits() + static_cast<size_t>(y) * w, row, static_cast<size_t>(w) * 4);
  }
  source.UnlockBits(&data);
  return true;
}

Color ToColor(TvgColor AColor, float AOpacity) {
  TvgColor c = ColorWithOpacity(AColor, AOpacity);
  return Color(static_cast<BYTE>(c >> 24), static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c));
}

RectF ToRectF(const TvgRect& R) { return RectF(R.Left, R.Top, R.Width(), R.Height()); }

void AddRoundRect(GraphicsPath& APath, const TvgRect& R, float ARX, float ARY) {
  float rx = std::min(ARX, R.Width() / 2), ry = std::min(ARY, R.Height() / 2);
  float dx = rx * 2, dy = ry * 2;
  APath.AddArc(R.Left, R.Top, dx, dy, 180, 90);
  APath.AddArc(R.Right - dx, R.Top, dx, dy, 270, 90);
  APath.AddArc(R.Right - dx, R.Bottom - dy, dx, dy, 0, 90);
  APath.AddArc(R.Left, R.Bottom - dy, dx, dy, 90, 90);
  APath.CloseFigure();
}

// A GDI+ bitmap over a TvgBitmap's pixels, without copying.
std::unique_ptr<Gdiplus::Bitmap> Wrap(const TvgBitmap& ABitmap) {
  return std::make_unique<Gdiplus::Bitmap>(ABitmap.Width(), ABitmap.Height(), ABitmap.Width() * 4,
                                           PixelFormat32bppPARGB,
                                           reinterpret_cast<BYTE*>(const_cast<uint32_t*>(ABitmap.Bits())));
}

void SetOpacityMatrix(ImageAttributes& AAttributes, float AOpacity) {
  ColorMatrix m = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, AOpacity, 0}, {0, 0, 0, 0, 1}}};
  AAttributes.SetColorMatrix(&m);
}

// A brush for a box; null when there is nothing to paint. AHolder keeps a wrapped picture alive.
std::unique_ptr<Brush> MakeBrush(const TvgBrush& ABrush, const TvgRect& ARect, float AOpacity,
                                 std::unique_ptr<Gdiplus::Bitmap>& AHolder) {
  switch (ABrush.Style) {
    case vgBrushNone: return nullptr;
    case vgBrushSolid: return std::make_unique<SolidBrush>(ToColor(ABrush.Color, AOpacity));
    case vgBrushGradient: {
      if (ABrush.Gradient.empty()) return nullptr;
      PointF from(ARect.Left + ABrush.StartPoint.X * ARect.Width(), ARect.Top + ABrush.StartPoint.Y * ARect.Height());
      PointF to(ARect.Left + ABrush.StopPoint.X * ARect.Width(), ARect.Top + ABrush.StopPoint.Y * ARect.Height());
      if (from.X == to.X && from.Y == to.Y) to.Y += 1;
      const auto& stops = ABrush.Gradient;
      auto brush = std::make_unique<LinearGradientBrush>(from, to, ToColor(stops.front().Color, AOpacity),
                                                         ToColor(stops.back().Color, AOpacity));
      // Beyond its ends the gradient keeps its end colours instead of repeating.
      brush->SetWrapMode(WrapModeTileFlipXY);
      if (stops.size() > 2) {
        std::vector<Color> colors;
        std::vector<REAL> offsets;
        for (auto& s : stops) {
          colors.push_back(ToColor(s.Color, AOpacity));
          offsets.push_back(std::clamp(s.Offset, 0.0f, 1.0f));
        }
        offsets.front() = 0;
        offsets.back() = 1;
        brush->SetInterpolationColors(colors.data(), offsets.data(), static_cast<INT>(colors.size()));
      }
      return brush;
    }
    case vgBrushBitmap: {
      if (!ABrush.Bitmap || ABrush.Bitmap->IsEmpty()) return nullptr;
      AHolder = Wrap(*ABrush.Bitmap);
      std::unique_ptr<TextureBrush> brush;
      RectF whole(0, 0, static_cast<REAL>(ABrush.Bitmap->Width()), static_cast<REAL>(ABrush.Bitmap->Height()));
      if (AOpacity < 1) {
        ImageAttributes attributes;
        SetOpacityMatrix(attributes, AOpacity);
        brush = std::make_unique<TextureBrush>(AHolder.get(), whole, &attributes);
      } else {
        brush = std::make_unique<TextureBrush>(AHolder.get(), WrapModeTile);
      }
      if (ABrush.WrapMode == vgWrapStretch)
        brush->ScaleTransform(ARect.Width() / whole.Width, ARect.Height() / whole.Height);
      // Tiles start at the box's corner, wherever the box is.
      brush->TranslateTransform(ARect.Left, ARect.Top, MatrixOrderAppend);
      return brush;
    }
  }
  return nullptr;
}

}  // namespace

bool InitGdiPlus() {
  static bool ok = [] {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Never shut down: pictures and canvases may live until the process ends.
    bool started = GdiplusStartup(&token, &input, nullptr) == Ok;
    if (started) TvgBitmap::SetDecoder(DecodeWithGdiPlus);
    return started;
  }();
  return ok;
}

namespace {
// Pictures load through GDI+ as soon as a program links the canvas.
const bool kDecoderInstalled = [] {
  TvgBitmap::SetDecoder(DecodeWithGdiPlus);
  return true;
}();
}  // namespace

TvgGdiPlusCanvas::TvgGdiPlusCanvas(int AWidth, int AHeight) {
  (void)kDecoderInstalled;
  InitGdiPlus();
  Resize(AWidth, AHeight);
}

TvgGdiPlusCanvas::~TvgGdiPlusCanvas() { Release(); }

void TvgGdiPlusCanvas::Release() {
  FGraphics.reset();
  FSurface.reset();
  if (FDC) {
    if (FOldBitmap) SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
  if (FBitmap) DeleteObject(FBitmap);
  FDC = nullptr;
  FBitmap = nullptr;
  FOldBitmap = nullptr;
  FBits = nullptr;
  FWidth = FHeight = 0;
}

void TvgGdiPlusCanvas::Resize(int AWidth, int AHeight) {
  Release();
  FClips.clear();
  if (!InitGdiPlus()) return;
  AWidth = std::clamp(AWidth, 1, 16384);
  AHeight = std::clamp(AHeight, 1, 16384);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = AWidth;
  info.bmiHeader.biHeight = -AHeight;  // top-down rows, like TvgBitmap
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FBitmap || !bits) {
    Release();
    return;
  }
  FBits = static_cast<uint32_t*>(bits);
  std::memset(FBits, 0, static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight) * 4);
  FDC = CreateCompatibleDC(nullptr);
  FOldBitmap = SelectObject(FDC, FBitmap);
  FWidth = AWidth;
  FHeight = AHeight;
  // GDI+ draws straight into the DIB's memory, keeping the alpha channel.
  FSurface = std::make_unique<Gdiplus::Bitmap>(AWidth, AHeight, AWidth * 4, PixelFormat32bppPARGB,
                                               reinterpret_cast<BYTE*>(FBits));
  FGraphics = std::make_unique<Graphics>(FSurface.get());
  if (FGraphics->GetLastStatus() != Ok) {
    Release();
    return;
  }
  FGraphics->SetSmoothingMode(SmoothingModeAntiAlias);
  FGraphics->SetPixelOffsetMode(PixelOffsetModeHalf);
  // ClearType needs an opaque background to blend against; these surfaces have alpha.
  FGraphics->SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
  FGraphics->SetCompositingQuality(CompositingQualityHighSpeed);
}

uint32_t TvgGdiPlusCanvas::Pixel(int AX, int AY) const {
  if (!FBits || AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight) return 0;
  // Make sure GDI+ finished what it queued before reading its memory.
  if (FGraphics) FGraphics->Flush(FlushIntentionSync);
  return FBits[static_cast<size_t>(AY) * static_cast<size_t>(FWidth) + static_cast<size_t>(AX)];
}

void TvgGdiPlusCanvas::ApplyClip() {
  if (!FGraphics) return;
  if (FClips.empty())
    FGraphics->ResetClip();
  else
    FGraphics->SetClip(ToRectF(FClips.back()), CombineModeReplace);
}

void TvgGdiPlusCanvas::PushClip(const TvgRect& ARect) {
  TvgRect r = FClips.empty() ? ARect : FClips.back().Intersect(ARect);
  FClips.push_back(r);
  ApplyClip();
}

void TvgGdiPlusCanvas::PopClip() {
  if (!FClips.empty()) FClips.pop_back();
  ApplyClip();
}

TvgRect TvgGdiPlusCanvas::ClipBox() const {
  TvgRect all{0, 0, static_cast<float>(FWidth), static_cast<float>(FHeight)};
  return FClips.empty() ? all : FClips.back().Intersect(all);
}

namespace {
// Whether R covers none of the four corner boxes of a box with rounded corners, where the
// rounding is; elsewhere the box is a plain rectangle.
bool AvoidsCorners(const TvgRect& R, const TvgRect& ABox, float ARX, float ARY) {
  float rx = std::min(ARX, ABox.Width() / 2), ry = std::min(ARY, ABox.Height() / 2);
  const TvgRect corners[] = {{ABox.Left, ABox.Top, ABox.Left + rx, ABox.Top + ry},
                             {ABox.Right - rx, ABox.Top, ABox.Right, ABox.Top + ry},
                             {ABox.Left, ABox.Bottom - ry, ABox.Left + rx, ABox.Bottom},
                             {ABox.Right - rx, ABox.Bottom - ry, ABox.Right, ABox.Bottom}};
  for (const TvgRect& c : corners)
    if (R.Intersects(c)) return false;
  return true;
}
}  // namespace

void TvgGdiPlusCanvas::ClearRect(const TvgRect& ARect) {
  if (!FGraphics) return;
  // Cleared in memory: a pixel belongs to the rectangle when its centre does, as GDI+ fills.
  const TvgRect r = ARect.Intersect(ClipBox());
  const int x0 = std::max(0, static_cast<int>(std::ceil(r.Left - 0.5f)));
  const int x1 = std::min(FWidth, static_cast<int>(std::ceil(r.Right - 0.5f)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(r.Top - 0.5f)));
  const int y1 = std::min(FHeight, static_cast<int>(std::ceil(r.Bottom - 0.5f)));
  if (x0 >= x1 || y0 >= y1) return;
  FGraphics->Flush(FlushIntentionSync);
  for (int y = y0; y < y1; ++y)
    std::memset(FBits + static_cast<size_t>(y) * static_cast<size_t>(FWidth) + x0, 0, static_cast<size_t>(x1 - x0) * 4);
}

void TvgGdiPlusCanvas::FillRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& ABrush,
                                float AOpacity) {
  if (!FGraphics || ARect.IsEmpty() || AOpacity <= 0) return;
  // Only what the clip lets through is filled: a repaint of a small spot over a large box
  // costs the spot, not the box. The brush keeps its place on the whole box.
  const TvgRect visible = ARect.Intersect(ClipBox());
  if (visible.IsEmpty()) return;
  const bool rounded = ARadiusX > 0 && ARadiusY > 0;
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(ABrush, ARect, AOpacity, holder);
  if (!brush) return;
  if (!rounded || AvoidsCorners(visible, ARect, ARadiusX, ARadiusY)) {
    // Square boxes are pixel-aligned fills: no soft edges to blend with what lies beside them.
    FGraphics->SetSmoothingMode(SmoothingModeNone);
    FGraphics->FillRectangle(brush.get(), ToRectF(visible));
    FGraphics->SetSmoothingMode(SmoothingModeAntiAlias);
    return;
  }
  GraphicsPath path;
  AddRoundRect(path, ARect, ARadiusX, ARadiusY);
  FGraphics->FillPath(brush.get(), &path);
}

void TvgGdiPlusCanvas::DrawRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& AStroke,
                                float AThickness, float AOpacity) {
  if (!FGraphics || AThickness <= 0 || AOpacity <= 0) return;
  // The outline lies within half its thickness (and a pixel of smoothing) of the box's edge,
  // or of its corner boxes where it is rounded: a clip that misses that band draws nothing.
  const TvgRect clip = ClipBox();
  const float reach = AThickness / 2 + 1.5f;
  const float corner = ARadiusX > 0 && ARadiusY > 0 ? std::max(ARadiusX, ARadiusY) : 0.0f;
  const TvgRect inside = ARect.Inflate(-(reach + corner));
  if (!ARect.Inflate(reach).Intersects(clip) || (!inside.IsEmpty() && inside.Intersect(clip) == clip)) return;
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(AStroke, ARect, AOpacity, holder);
  if (!brush) return;
  Pen pen(brush.get(), AThickness);
  if (corner == 0 || AvoidsCorners(clip, ARect.Inflate(reach), corner + reach, corner + reach)) {
    // Where the outline is straight, only the stretches of its edges that reach into the clip
    // are drawn, with the same pen.
    const float x0 = std::max(ARect.Left, clip.Left - reach), x1 = std::min(ARect.Right, clip.Right + reach);
    const float y0 = std::max(ARect.Top, clip.Top - reach), y1 = std::min(ARect.Bottom, clip.Bottom + reach);
    auto touches = [&](float AEdge, float ALow, float AHigh) { return AEdge >= ALow - reach && AEdge <= AHigh + reach; };
    if (x0 < x1) {
      if (touches(ARect.Top, clip.Top, clip.Bottom)) FGraphics->DrawLine(&pen, x0, ARect.Top, x1, ARect.Top);
      if (touches(ARect.Bottom, clip.Top, clip.Bottom)) FGraphics->DrawLine(&pen, x0, ARect.Bottom, x1, ARect.Bottom);
    }
    if (y0 < y1) {
      if (touches(ARect.Left, clip.Left, clip.Right)) FGraphics->DrawLine(&pen, ARect.Left, y0, ARect.Left, y1);
      if (touches(ARect.Right, clip.Left, clip.Right)) FGraphics->DrawLine(&pen, ARect.Right, y0, ARect.Right, y1);
    }
    return;
  }
  GraphicsPath path;
  AddRoundRect(path, ARect, ARadiusX, ARadiusY);
  FGraphics->DrawPath(&pen, &path);
}

void TvgGdiPlusCanvas::FillPolygon(const std::vector<TvgPoint>& APoints, const TvgBrush& ABrush, float AOpacity) {
  if (!FGraphics || APoints.size() < 3 || AOpacity <= 0) return;
  std::vector<PointF> pts;
  TvgRect box{APoints[0].X, APoints[0].Y, APoints[0].X, APoints[0].Y};
  for (auto p : APoints) {
    pts.emplace_back(p.X, p.Y);
    box = {std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X), std::max(box.Bottom, p.Y)};
  }
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(ABrush, box, AOpacity, holder);
  if (brush) FGraphics->FillPolygon(brush.get(), pts.data(), static_cast<INT>(pts.size()));
}

void TvgGdiPlusCanvas::DrawBitmap(const TvgBitmap& ABitmap, const TvgRect& ASource, const TvgRect& ADest,
                                  float AOpacity) {
  if (!FGraphics || ABitmap.IsEmpty() || ADest.IsEmpty() || AOpacity <= 0) return;
  auto image = Wrap(ABitmap);
  bool sameSize = std::fabs(ASource.Width() - ADest.Width()) < 0.01f &&
                  std::fabs(ASource.Height() - ADest.Height()) < 0.01f;
  FGraphics->SetInterpolationMode(sameSize ? InterpolationModeNearestNeighbor : InterpolationModeHighQualityBilinear);
  ImageAttributes attributes;
  // Stretched edges take their own pixels, not transparent ones from beyond the picture.
  attributes.SetWrapMode(WrapModeTileFlipXY);
  if (AOpacity < 1) SetOpacityMatrix(attributes, AOpacity);
  FGraphics->DrawImage(image.get(), ToRectF(ADest), ASource.Left, ASource.Top, ASource.Width(), ASource.Height(),
                       UnitPixel, &attributes);
}

const FontFamily* TvgGdiPlusCanvas::Family(const std::string& AName) {
  auto it = FFamilies.find(AName);
  if (it != FFamilies.end()) return it->second.get();
  std::unique_ptr<FontFamily> family;
  auto tryName = [&](const std::string& name) {
    if (name.empty()) return false;
    std::wstring w = os::Widen(name);
    auto f = std::make_unique<FontFamily>(w.c_str());
    if (f->GetLastStatus() != Ok || !f->IsAvailable()) return false;
    family = std::move(f);
    return true;
  };
  if (!tryName(AName))
    for (const char* fallback : kFallbackFamilies)
      if (tryName(fallback)) break;
  if (!family) family.reset(FontFamily::GenericSansSerif()->Clone());
  const FontFamily* raw = family.get();
  FFamilies[AName] = std::move(family);
  return raw;
}

std::string TvgGdiPlusCanvas::ResolvedFamily(const std::string& AName) {
  const FontFamily* f = Family(AName);
  WCHAR name[LF_FACESIZE] = {};
  if (!f || f->GetFamilyName(name) != Ok) return {};
  return os::Narrow(name);
}

namespace {
INT FontStyleOf(const TvgFont& AFont) {
  switch (AFont.Style) {
    case vgFontBold: return FontStyleBold;
    case vgFontItalic: return FontStyleItalic;
    case vgFontBoldItalic: return FontStyleBoldItalic;
    case vgFontRegular: break;
  }
  return FontStyleRegular;
}

StringAlignment AlignmentOf(TvgTextAlign AAlign) {
  switch (AAlign) {
    case vgTextAlignNear: return StringAlignmentNear;
    case vgTextAlignFar: return StringAlignmentFar;
    case vgTextAlignCenter: break;
  }
  return StringAlignmentCenter;
}
}  // namespace

TvgSize TvgGdiPlusCanvas::MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth,
                                      bool AWordWrap) {
  if (!FGraphics || AText.empty()) return {0, 0};
  const FontFamily* family = Family(AFont.Family);
  Font font(family, std::max(AFont.Size, 1.0f), FontStyleOf(AFont), UnitPixel);
  StringFormat format(StringFormat::GenericTypographic());
  if (!AWordWrap) format.SetFormatFlags(format.GetFormatFlags() | StringFormatFlagsNoWrap);
  std::wstring text = os::Widen(AText);
  RectF layout(0, 0, AWordWrap && AMaxWidth > 0 ? AMaxWidth : 100000.0f, 100000.0f);
  RectF bounds;
  FGraphics->MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, layout, &format, &bounds);
  return {bounds.Width, bounds.Height};
}

void TvgGdiPlusCanvas::FillText(const TvgRect& ARect, const std::string& AText, const TvgFont& AFont,
                                const TvgBrush& ABrush, TvgTextAlign AHorz, TvgTextAlign AVert, bool AWordWrap,
                                float AOpacity) {
  if (!FGraphics || AText.empty() || ARect.IsEmpty() || AOpacity <= 0) return;
  // Text is laid out and clipped within its box.
  if (!ARect.Intersects(ClipBox())) return;
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(ABrush, ARect, AOpacity, holder);
  if (!brush) return;
  const FontFamily* family = Family(AFont.Family);
  Font font(family, std::max(AFont.Size, 1.0f), FontStyleOf(AFont), UnitPixel);
  StringFormat format;
  format.SetAlignment(AlignmentOf(AHorz));
  format.SetLineAlignment(AlignmentOf(AVert));
  if (!AWordWrap) format.SetFormatFlags(format.GetFormatFlags() | StringFormatFlagsNoWrap);
  format.SetTrimming(StringTrimmingNone);
  std::wstring text = os::Widen(AText);
  FGraphics->DrawString(text.c_str(), static_cast<INT>(text.size()), &font, ToRectF(ARect), &format, brush.get());
}

}  // namespace vg
