// The skin stream component as a form's designer data feeds it: three panel pictures, the
// scene object they cover and the buttons on it, in any size and place the stored form holds;
// switching ActiveKX off cuts the pictures into the buttons.
//
// Input (little-endian): the bound object's width and height (floats); a count of children
// and per child its kind and bounds (a kind byte and four floats); then the three pictures
// (normal, pressed, hot), each a 16-bit width and height and its pixels, 4 bytes each (zero
// where the input ends first).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "components/kxstream.h"
#include "platform/vg/vgShapes.h"

namespace {

using vg::TvgBitmap;
using vg::TvgBitmapStateButton;

constexpr int MaxChildren = 8;
// Pictures, and slices, larger than these cost time without reaching code smaller ones do not.
// Buttons too large to be cut at all stay in: their refusal costs nothing.
constexpr int MaxPictureSide = 512;
constexpr double MaxSlicedPixels = 256 * 256;

enum TKind : uint8_t {
  ButtonOnBound,   // cut for
  OtherOnBound,    // not a bitmap-state button: left alone
  ButtonBelow,     // a button inside another child, not directly on the bound object: left alone
};

struct TChild {
  TKind Kind;
  TvgBitmapStateButton* Button = nullptr;
  float Width = 0;
  float Height = 0;
};

TvgBitmap ReadPicture(fuzz::TInput& AIn) {
  const int w = AIn.U16() % (MaxPictureSide + 1);
  const int h = AIn.U16() % (MaxPictureSide + 1);
  TvgBitmap b(w, h);
  const std::string pixels = AIn.Bytes(static_cast<size_t>(b.Width()) * static_cast<size_t>(b.Height()) * 4);
  if (!pixels.empty()) std::memcpy(b.Bits(), pixels.data(), pixels.size());
  return b;
}

// The picture a button had before the cut; a cut replaces it whole or not at all.
TvgBitmap Marker() {
  TvgBitmap b(1, 1);
  b.SetPixel(0, 0, 0x12345678);
  return b;
}

bool IsMarker(const TvgBitmap& B) { return B.Width() == 1 && B.Height() == 1 && B.Pixel(0, 0) == 0x12345678; }

void CheckPicture(const TvgBitmap& APicture, const TChild& AChild) {
  if (IsMarker(APicture)) return;
  KOVRA_FUZZ_CHECK(AChild.Kind == ButtonOnBound);
  // A slice has the button's size, and a slice of a pixel or less is never taken.
  KOVRA_FUZZ_CHECK(APicture.Width() > 1 && APicture.Height() > 1);
  KOVRA_FUZZ_CHECK(static_cast<double>(APicture.Width()) * APicture.Height() <= kovra::KXMaxSlicePixels);
  KOVRA_FUZZ_CHECK(APicture.Width() == static_cast<int>(std::trunc(AChild.Width)));
  KOVRA_FUZZ_CHECK(APicture.Height() == static_cast<int>(std::trunc(AChild.Height)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  fuzz::TInput in(AData, ASize);
  vg::TvgLayout bound;
  const float boundWidth = in.F32();
  const float boundHeight = in.F32();
  bound.SetBounds(0, 0, boundWidth, boundHeight);

  std::vector<TChild> children;
  const int count = in.U8() % (MaxChildren + 1);
  for (int i = 0; i < count; ++i) {
    TChild child;
    child.Kind = static_cast<TKind>(in.U8() % 3);
    const float x = in.F32(), y = in.F32(), w = in.F32(), h = in.F32();
    vg::TvgVisualObject* object = nullptr;
    switch (child.Kind) {
      case ButtonOnBound:
        object = child.Button = bound.Add<TvgBitmapStateButton>();
        break;
      case OtherOnBound:
        object = bound.Add<vg::TvgLayout>();
        break;
      case ButtonBelow:
        object = child.Button = bound.Add<vg::TvgLayout>()->Add<TvgBitmapStateButton>();
        break;
    }
    object->SetBounds(x, y, w, h);
    child.Width = object->Width();
    child.Height = object->Height();
    if (child.Button) child.Button->Bitmap = child.Button->BitmapDown = child.Button->BitmapHot = Marker();
    children.push_back(child);
  }

  double sliced = 0;
  for (const TChild& child : children) {
    const double area = std::trunc(child.Width) * std::trunc(child.Height);
    if (child.Kind == ButtonOnBound && area <= kovra::KXMaxSlicePixels) sliced += area;
  }
  if (sliced > MaxSlicedPixels) return -1;  // not worth keeping in the corpus either

  kovra::TKXStream stream;
  stream.SetBitmap(ReadPicture(in));
  stream.SetBitmapDown(ReadPicture(in));
  stream.SetBitmapHot(ReadPicture(in));
  stream.SetBoundComponent(&bound);
  stream.SetActiveKX(false);

  KOVRA_FUZZ_CHECK(stream.ActiveKX());
  KOVRA_FUZZ_CHECK(kovra::TKXStream::BusyCount() == 0);
  for (const TChild& child : children) {
    if (!child.Button) continue;
    CheckPicture(child.Button->Bitmap, child);
    CheckPicture(child.Button->BitmapDown, child);
    CheckPicture(child.Button->BitmapHot, child);
  }
  return 0;
}
