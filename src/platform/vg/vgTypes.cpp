/*
 * Covers rectangle intersection and union, parsing of '#' or '$' hex colours, alpha scaling, a
 * bounds-checked bitmap of premultiplied pixels, and brush builders with a visibility test.
 * Colours keep alpha in the top byte. Loading a bitmap from a file goes through one shared decoder
 * function that SetDecoder replaces.
 */
#include "platform/vg/vgTypes.h"

#include <algorithm>
#include <cmath>

namespace vg {

TvgRect TvgRect::Intersect(const TvgRect& R) const {
  TvgRect r{std::max(Left, R.Left), std::max(Top, R.Top), std::min(Right, R.Right), std::min(Bottom, R.Bottom)};
  // Rects that do not overlap give the default-constructed rect instead of one turned inside out.
  if (r.IsEmpty()) return {};
  return r;
}

TvgRect TvgRect::Union(const TvgRect& R) const {
  // An empty side is ignored, so it does not stretch the union toward its corner.
  if (R.IsEmpty()) return *this;
  if (IsEmpty()) return R;
  return {std::min(Left, R.Left), std::min(Top, R.Top), std::max(Right, R.Right), std::max(Bottom, R.Bottom)};
}

namespace {
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}
}  // namespace

bool TryParseColor(std::string_view AText, TvgColor& AColor) {
  if (AText.empty() || (AText[0] != '#' && AText[0] != '$')) return false;
  AText.remove_prefix(1);
  // Eight digits are AARRGGBB; six are RRGGBB and get full alpha, so "#3399FF" gives 0xFF3399FF.
  if (AText.size() != 8 && AText.size() != 6) return false;
  uint32_t v = 0;
  for (char c : AText) {
    int d = HexDigit(c);
    // A bad digit returns false and leaves AColor as it was.
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  if (AText.size() == 6) v |= 0xFF000000u;
  AColor = v;
  return true;
}

TvgColor ColorWithOpacity(TvgColor AColor, float AOpacity) {
  AOpacity = std::clamp(AOpacity, 0.0f, 1.0f);
  // Only alpha is scaled: 0x80112233 at 0.5 gets alpha 64 and keeps its colour bytes.
  auto a = static_cast<uint32_t>(std::lround(static_cast<float>(AColor >> 24) * AOpacity));
  return (a << 24) | (AColor & 0x00FFFFFFu);
}

namespace {
TvgBitmap::TDecoder& Decoder() {
  // One function-static decoder serves every bitmap; it starts empty, and LoadFromFile fails until
  // SetDecoder fills it.
  static TvgBitmap::TDecoder decoder;
  return decoder;
}
constexpr int kMaxBitmapSide = 16384;
}  // namespace

void TvgBitmap::SetSize(int AWidth, int AHeight) {
  // A side of 0 or less, or beyond 16384, leaves an empty bitmap.
  if (AWidth <= 0 || AHeight <= 0 || AWidth > kMaxBitmapSide || AHeight > kMaxBitmapSide) {
    FWidth = FHeight = 0;
    FPixels.clear();
    return;
  }
  FWidth = AWidth;
  FHeight = AHeight;
  // Pixels start at 0, which is fully transparent in premultiplied form.
  FPixels.assign(static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight), 0);
}

void TvgBitmap::Clear(TvgColor AColor) {
  uint32_t a = AColor >> 24;
  // Each channel is premultiplied by alpha with rounding: 0x80FF0000 stores red as (255 * 128 +
  // 127) / 255 = 128.
  auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
  uint32_t p = (a << 24) | (pm((AColor >> 16) & 0xFF) << 16) | (pm((AColor >> 8) & 0xFF) << 8) | pm(AColor & 0xFF);
  std::fill(FPixels.begin(), FPixels.end(), p);
}

uint32_t TvgBitmap::Pixel(int AX, int AY) const {
  // Reads outside the bitmap give 0, and writes outside it are dropped.
  if (AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight) return 0;
  return FPixels[static_cast<size_t>(AY) * static_cast<size_t>(FWidth) + static_cast<size_t>(AX)];
}

void TvgBitmap::SetPixel(int AX, int AY, uint32_t APremultiplied) {
  if (AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight) return;
  FPixels[static_cast<size_t>(AY) * static_cast<size_t>(FWidth) + static_cast<size_t>(AX)] = APremultiplied;
}

TvgBitmap TvgBitmap::Slice(int AX, int AY, int AWidth, int AHeight) const {
  int x0 = std::max(AX, 0), y0 = std::max(AY, 0);
  // The requested area is clipped to the bitmap; a negative width or height counts as 0, and an
  // area with no overlap gives an empty bitmap.
  int x1 = std::min(AX + std::max(AWidth, 0), FWidth), y1 = std::min(AY + std::max(AHeight, 0), FHeight);
  TvgBitmap result;
  if (x1 <= x0 || y1 <= y0) return result;
  result.SetSize(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) result.SetPixel(x - x0, y - y0, Pixel(x, y));
  return result;
}

bool TvgBitmap::LoadFromFile(const std::string& AFileName) {
  // The bitmap is emptied first, so every failure leaves it empty.
  SetSize(0, 0);
  if (!Decoder()) return false;
  TvgBitmap loaded;
  // Decoding goes into a temporary, and only a non-empty result replaces this bitmap.
  if (!Decoder()(AFileName, loaded) || loaded.IsEmpty()) return false;
  *this = std::move(loaded);
  return true;
}

void TvgBitmap::SetDecoder(TDecoder ADecoder) { Decoder() = std::move(ADecoder); }

TvgBrush TvgBrush::LinearGradient(TvgColor AFrom, TvgColor ATo, TvgPoint AStart, TvgPoint AStop) {
  TvgBrush b;
  b.Style = vgBrushGradient;
  b.Gradient = {{AFrom, 0}, {ATo, 1}};
  b.StartPoint = AStart;
  b.StopPoint = AStop;
  return b;
}

TvgBrush TvgBrush::Tiled(std::shared_ptr<const TvgBitmap> ABitmap) {
  TvgBrush b;
  b.Style = vgBrushBitmap;
  b.Bitmap = std::move(ABitmap);
  b.WrapMode = vgWrapTile;
  return b;
}

bool TvgBrush::Visible() const {
  switch (Style) {
    case vgBrushNone: return false;
    // A solid brush with zero alpha counts as invisible.
    case vgBrushSolid: return (Color >> 24) != 0;
    case vgBrushGradient: return !Gradient.empty();
    case vgBrushBitmap: return Bitmap && !Bitmap->IsEmpty();
  }
  return false;
}

}  // namespace vg
