// The pointer artwork: readable descriptions (data/cursors/) drawn into cursor files and
// pictures. Host-side code of tools/kxartgen, kept apart from its main() so that the unit tests
// can reach the encoders.
//
// Descriptions use a grid of 32 units: one unit is one pixel of the 32-px cursor; larger
// images are the same drawing scaled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovra::art {

// A description that cannot be used: the message names the file and line.
class EArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TColor {
  float R = 0, G = 0, B = 0, A = 0;  // straight, 0..1
};
// "#RRGGBB" or "#AARRGGBB"; false for anything else.
bool ParseColor(const std::string& AText, TColor& AColor);

struct TPoint {
  float X = 0, Y = 0;
};
// Closed outlines, curves already flattened into short lines.
using TOutline = std::vector<std::vector<TPoint>>;

// Reads outlines from path text: "M x y" starts a contour, "L x y" draws a line, "Q cx cy x y" a
// quadratic curve, "C c1x c1y c2x c2y x y" a cubic one, "Z" closes the contour.
TOutline ParsePath(const std::string& AText);

// shapes.txt: "shape NAME" followed by path lines, up to "end".
std::map<std::string, TOutline> ParseShapes(const std::string& AText, const std::string& AFileName);

struct TPointer {
  std::string Shape;
  TOutline Outline;
  float Scale = 1;
  TPoint Tip{1.5f, 1.5f};  // where the shape's (0, 0) lands: the hotspot
  bool Mirror = false;     // left-handed: the shape flipped across its tip
  TColor FillTop{1, 1, 1, 1}, FillBottom{1, 1, 1, 1};
  TColor Stroke{0, 0, 0, 1};
  float StrokeWidth = 1;
  TColor Inner{};  // a light line just inside the outline; alpha 0 = none
  float InnerWidth = 0;
  TPoint ShadowOffset{0, 0};
  float ShadowBlur = 0;
  TColor Shadow{};  // alpha 0 = none
};
TPointer ParsePointer(const std::string& AText, const std::string& AFileName,
                      const std::map<std::string, TOutline>& AShapes);

// The hotspot of the cursor of ASize pixels: the pixel that holds the tip.
TPoint HotspotFor(const TPointer& APointer, int ASize);

// Straight (not premultiplied) RGBA, rows from the top.
struct TImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> RGBA;
  TImage() = default;
  TImage(int AWidth, int AHeight) : Width(AWidth), Height(AHeight), RGBA(static_cast<size_t>(AWidth) * AHeight * 4) {}
};

// The pointer as the cursor of ASize x ASize pixels shows it, the tip at its hotspot.
TImage RenderCursor(const TPointer& APointer, int ASize);
// The pointer centred in a picture of ASize x ASize pixels, drawn at the scale of APixelsPerUnit.
TImage RenderPicture(const TPointer& APointer, int ASize, float APixelsPerUnit);

uint32_t Crc32(const uint8_t* AData, size_t ASize, uint32_t ACrc = 0);
uint32_t Adler32(const uint8_t* AData, size_t ASize, uint32_t AAdler = 1);
// A zlib stream (deflate with fixed codes and back-references) of AData.
std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& AData);

std::vector<uint8_t> EncodePng(const TImage& AImage);

struct TCursorImage {
  TImage Image;
  int HotspotX = 0, HotspotY = 0;
};
// A cursor file holding each image as a 32-bit DIB with its colour and mask planes.
std::vector<uint8_t> EncodeCur(const std::vector<TCursorImage>& AImages);

}  // namespace kovra::art
