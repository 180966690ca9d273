#pragma once
// Value types of the vector scene kit: geometry in scene units (pixels), colours, brushes,
// fonts and pictures. Everything here is plain data and copies cheaply; pictures are shared.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vg {

struct TvgPoint {
  float X = 0;
  float Y = 0;
  bool operator==(const TvgPoint&) const = default;
};

struct TvgSize {
  float Width = 0;
  float Height = 0;
  bool operator==(const TvgSize&) const = default;
};

struct TvgRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;

  static TvgRect FromSize(float AX, float AY, float AWidth, float AHeight) {
    return {AX, AY, AX + AWidth, AY + AHeight};
  }
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Half-open, so two adjacent rectangles never both contain a point on their common edge.
  bool Contains(TvgPoint P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
  bool Intersects(const TvgRect& R) const {
    return !IsEmpty() && !R.IsEmpty() && Left < R.Right && R.Left < Right && Top < R.Bottom && R.Top < Bottom;
  }
  TvgRect Intersect(const TvgRect& R) const;
  // Union of two rectangles; an empty one adds nothing.
  TvgRect Union(const TvgRect& R) const;
  TvgRect Offset(float DX, float DY) const { return {Left + DX, Top + DY, Right + DX, Bottom + DY}; }
  TvgRect Inflate(float D) const { return {Left - D, Top - D, Right + D, Bottom + D}; }
  TvgPoint Center() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }
  bool operator==(const TvgRect&) const = default;
};

// Four distances: the padding around an aligned object, the margins inside a parent.
struct TvgBounds {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  bool operator==(const TvgBounds&) const = default;
};

// 0xAARRGGBB, not premultiplied.
using TvgColor = uint32_t;
inline constexpr TvgColor vgColorNull = 0x00000000;
inline constexpr TvgColor vgColorBlack = 0xFF000000;
inline constexpr TvgColor vgColorWhite = 0xFFFFFFFF;

// Reads "#AARRGGBB" or "#RRGGBB" (the form descriptions' notation). False on anything else.
bool TryParseColor(std::string_view AText, TvgColor& AColor);
// Scales the alpha of a colour by an opacity 0..1.
TvgColor ColorWithOpacity(TvgColor AColor, float AOpacity);

enum TvgAlign { vaNone, vaTop, vaBottom, vaLeft, vaRight, vaClient };
enum TvgTextAlign { vgTextAlignCenter, vgTextAlignNear, vgTextAlignFar };
enum TvgBrushStyle { vgBrushNone, vgBrushSolid, vgBrushGradient, vgBrushBitmap };
enum TvgWrapMode { vgWrapTile, vgWrapStretch };
enum TvgFontStyle { vgFontRegular, vgFontBold, vgFontItalic, vgFontBoldItalic };

// A picture: premultiplied 0xAARRGGBB pixels, rows top to bottom.
class TvgBitmap {
 public:
  TvgBitmap() = default;
  TvgBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool IsEmpty() const { return FWidth <= 0 || FHeight <= 0; }
  // Negative or absurd sizes give an empty picture rather than a huge allocation.
  void SetSize(int AWidth, int AHeight);
  void Clear(TvgColor AColor);
  uint32_t Pixel(int AX, int AY) const;
  void SetPixel(int AX, int AY, uint32_t APremultiplied);
  const uint32_t* Bits() const { return FPixels.data(); }
  uint32_t* Bits() { return FPixels.data(); }
  // A rectangle of this picture; the part outside is cut off.
  TvgBitmap Slice(int AX, int AY, int AWidth, int AHeight) const;
  // Through the decoder that the platform installed (none natively): false when the file
  // is missing, unreadable or no decoder exists; the picture is then empty.
  bool LoadFromFile(const std::string& AFileName);

  using TDecoder = std::function<bool(const std::string& AFileName, TvgBitmap& ABitmap)>;
  static void SetDecoder(TDecoder ADecoder);

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint32_t> FPixels;
};

struct TvgGradientPoint {
  TvgColor Color = vgColorBlack;
  float Offset = 0;  // 0..1 along the gradient line
};

struct TvgBrush {
  TvgBrushStyle Style = vgBrushSolid;
  TvgColor Color = vgColorWhite;
  // Linear gradient from StartPoint to StopPoint, both relative to the filled box (0..1).
  std::vector<TvgGradientPoint> Gradient;
  TvgPoint StartPoint{0, 0};
  TvgPoint StopPoint{0, 1};
  // Bitmap brush: the picture is shared, never copied, between clones of a style.
  std::shared_ptr<const TvgBitmap> Bitmap;
  TvgWrapMode WrapMode = vgWrapTile;

  static TvgBrush None() {
    TvgBrush b;
    b.Style = vgBrushNone;
    return b;
  }
  static TvgBrush Solid(TvgColor AColor) {
    TvgBrush b;
    b.Color = AColor;
    return b;
  }
  static TvgBrush LinearGradient(TvgColor AFrom, TvgColor ATo, TvgPoint AStart = {0, 0}, TvgPoint AStop = {0, 1});
  static TvgBrush Tiled(std::shared_ptr<const TvgBitmap> ABitmap);
  bool Visible() const;
};

struct TvgFont {
  std::string Family = "Tahoma";
  float Size = 11;
  TvgFontStyle Style = vgFontRegular;
  bool ClearType = true;
  bool operator==(const TvgFont&) const = default;
};

enum TvgShiftFlag : uint32_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};
using TvgShiftState = uint32_t;

enum TvgMouseButton { mbLeft, mbRight, mbMiddle };

// Modal results, as the programs compare them.
enum : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

}  // namespace vg
