#pragma once
// Vector animation files: the part of the format that simple vector animations use and that our
// own writer (tools/swfgen) produces. A file is read whole into a movie: the frame's size and
// rate, a background colour, shapes (solid fills and lines; curves flattened into points) and,
// per frame, what is placed, moved and removed at which depth. Tags the player does not know
// are skipped. The file comes from outside the program, so every length and index is checked:
// a file that is broken anywhere (truncated, a length past its end, a bad compressed stream)
// gives no movie at all, never a fault or a hang. Objects placed that are not shapes draw
// nothing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vg/vgTypes.h"

namespace vg {

class TvgCanvas;

// A 2-D affine map in pixels: x' = A x + C y + TX, y' = B x + D y + TY.
struct TvgSwfMatrix {
  float A = 1, B = 0, C = 0, D = 1, TX = 0, TY = 0;
  TvgPoint Map(TvgPoint P) const { return {A * P.X + C * P.Y + TX, B * P.X + D * P.Y + TY}; }
  bool operator==(const TvgSwfMatrix&) const = default;
};

// Colour channels become channel * Mul + Add (Add in 0..255), clamped.
struct TvgSwfColorTransform {
  float MulR = 1, MulG = 1, MulB = 1, MulA = 1;
  float AddR = 0, AddG = 0, AddB = 0, AddA = 0;
  TvgColor Apply(TvgColor AColor) const;
  bool operator==(const TvgSwfColorTransform&) const = default;
};

// A filled area: its outlines joined into one point list that fills even-odd (each closed
// outline returns to the first one's start, so the joins cancel out), holes included.
struct TvgSwfFill {
  TvgColor Color = vgColorBlack;
  std::vector<TvgPoint> Points;
};

// A line of some width along connected edges; one entry per unbroken run.
struct TvgSwfStroke {
  TvgColor Color = vgColorBlack;
  float Width = 1;  // pixels
  std::vector<std::vector<TvgPoint>> Runs;
};

struct TvgSwfShape {
  TvgRect Bounds;
  // Drawn in this order: fills first, then the lines over them.
  std::vector<TvgSwfFill> Fills;
  std::vector<TvgSwfStroke> Strokes;
};

// One change of the display list.
struct TvgSwfPlacement {
  enum TKind { Place, Remove } Kind = Place;
  uint16_t Depth = 0;
  // Place: a new object at an empty depth, a changed one (Move) at an occupied depth, or
  // another shape at the same depth (both set). What is not given stays as it was.
  bool Move = false;
  bool HasCharacter = false;
  uint16_t CharacterId = 0;
  bool HasMatrix = false;
  TvgSwfMatrix Matrix;
  bool HasColorTransform = false;
  TvgSwfColorTransform ColorTransform;
};

struct TvgSwfFrame {
  std::vector<TvgSwfPlacement> Changes;
};

struct TvgSwfMovie {
  int Version = 0;
  bool Compressed = false;
  // The stage in pixels (usually from (0, 0)).
  TvgRect FrameRect;
  // Frames per second as the file gives it (0 in a file means "as fast as possible").
  float FrameRate = 0;
  bool HasBackground = false;
  TvgColor Background = vgColorBlack;
  std::map<uint16_t, TvgSwfShape> Shapes;
  // Every frame the file shows, in order; at least one.
  std::vector<TvgSwfFrame> Frames;
};

// What is on the stage: by depth, drawn from the lowest.
struct TvgSwfDisplayItem {
  uint16_t CharacterId = 0;
  TvgSwfMatrix Matrix;
  TvgSwfColorTransform ColorTransform;
};
using TvgSwfDisplayList = std::map<uint16_t, TvgSwfDisplayItem>;

// Limits a file has to keep: what the reader refuses as broken beyond them.
inline constexpr size_t SwfMaxFileSize = 16u << 20;
// Points of all shapes (a curve counts as 16): simple animations use hundreds, and a frame's
// cost grows with them.
inline constexpr size_t SwfMaxPoints = 1u << 16;
inline constexpr size_t SwfMaxFrames = 65535;
// Points one frame draws at most (a shape placed many times counts each time).
inline constexpr size_t SwfMaxFramePoints = 4 * SwfMaxPoints;

// The movie in a file's bytes; nullopt when it is not one or is broken anywhere. AReason (when
// given) says what was wrong.
std::optional<TvgSwfMovie> ReadSwf(const uint8_t* AData, size_t ASize, std::string* AReason = nullptr);
// The same from a file through the os file helpers; nullopt as well when it cannot be read.
std::optional<TvgSwfMovie> LoadSwfFile(const std::string& AFileName, std::string* AReason = nullptr);

// A zlib stream (RFC 1950 wrapper around deflate) inflated into at most AMaxSize bytes; nullopt
// when the stream is broken, its check sum differs or it would inflate past the limit.
std::optional<std::vector<uint8_t>> ZlibInflate(const uint8_t* AData, size_t ASize, size_t AMaxSize);

// Applies frame AFrame's changes to a display list (changes naming shapes that are not there
// are ignored).
void ApplySwfFrame(const TvgSwfMovie& AMovie, size_t AFrame, TvgSwfDisplayList& AList);
// Draws a display list with the movie's stage fitted to ADest (stretched both ways), the
// background first when the movie has one.
void PaintSwfFrame(TvgCanvas& ACanvas, const TvgSwfMovie& AMovie, const TvgSwfDisplayList& AList,
                   const TvgRect& ADest, float AOpacity);
// The same onto a picture with the kit's rasteriser, the stage stretched over all of it: what
// the player shows, so a frame costs one picture on any canvas and is drawn alike everywhere.
void RenderSwfFrame(TvgBitmap& ATarget, const TvgSwfMovie& AMovie, const TvgSwfDisplayList& AList);

}  // namespace vg
