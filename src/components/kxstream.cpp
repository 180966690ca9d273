#include "components/kxstream.h"

#include <cmath>
#include <cstdint>

#include "platform/vg/vgBlend.h"

namespace kovra {

std::function<void(bool ABusy)> TKXStream::BusyCursorHook;

namespace {
int GBusyCount = 0;

// Nests, so a cut that runs inside another keeps the cursor the outer one saved.
class TBusyCursor {
 public:
  TBusyCursor() {
    if (GBusyCount == 0 && TKXStream::BusyCursorHook) TKXStream::BusyCursorHook(true);
    ++GBusyCount;
  }
  ~TBusyCursor() {
    if (GBusyCount <= 0) return;
    if (--GBusyCount == 0 && TKXStream::BusyCursorHook) TKXStream::BusyCursorHook(false);
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

uint32_t SampleOrClear(const vg::TvgBitmap& APicture, int AX, int AY) {
  if (AX < 0 || AY < 0 || AX >= APicture.Width() || AY >= APicture.Height()) return 0;
  return APicture.Pixel(AX, AY);
}

// The pixel column (or row) of a source coordinate. Every place left of (or above) the picture
// samples the same transparent outside, and so does every place beyond it, so coordinates far
// off, infinite or no number at all become an index just outside before they are integers:
// two steps out on the near side, so that the neighbour a sample blends with is outside too.
int PixelIndex(double ACoordinate, int ASide) {
  if (!(ACoordinate >= -1)) return -2;
  if (ACoordinate >= ASide) return ASide;
  return static_cast<int>(std::floor(ACoordinate));
}

// Where between two pixels a coordinate lies; 0 for one that is no finite number.
double Fraction(double ACoordinate) { return std::isfinite(ACoordinate) ? ACoordinate - std::floor(ACoordinate) : 0; }
}  // namespace

int TKXStream::BusyCount() { return GBusyCount; }

TKXStream::TKXStream(vcl::TComponent* AOwner, bool ADesigning) : vcl::TComponent(AOwner) {
  if (ADesigning) {
    FBoundComponentWidth = 0;
    FKXBackgroundBitmapWidth = 0;
    FKXRate = 1;
  }
  FActiveKX = true;
}

TKXStream::~TKXStream() = default;

void TKXStream::SetActiveKX(bool AValue) {
  if (AValue) return;
  CutPictures();
  FActiveKX = true;
}

void TKXStream::CutPictures() {
  if (!FBoundComponent) return;
  TBusyCursor busy;
  vg::TvgVisualObject* bound = FBoundComponent->AsVisual();
  FBoundComponentWidth = bound ? bound->Width() : 0;
  if (!FBitmap.IsEmpty())
    FKXBackgroundBitmapWidth = static_cast<float>(FBitmap.Width());
  else if (!FBitmapDown.IsEmpty())
    FKXBackgroundBitmapWidth = static_cast<float>(FBitmapDown.Width());
  else if (!FBitmapHot.IsEmpty())
    FKXBackgroundBitmapWidth = static_cast<float>(FBitmapHot.Width());
  else
    FKXBackgroundBitmapWidth = 0;
  FKXRate = 1;
  if (FBoundComponentWidth > 0 && FKXBackgroundBitmapWidth > 0) {
    FKXRate = FKXBackgroundBitmapWidth / FBoundComponentWidth;
    if (FKXRate == 0) FKXRate = 1;
  }

  for (size_t i = 0; i < FBoundComponent->ChildrenCount(); ++i) {
    auto* button = dynamic_cast<vg::TvgBitmapStateButton*>(FBoundComponent->Child(i));
    if (!button || button->Parent() != FBoundComponent) continue;
    const std::pair<const vg::TvgBitmap*, vg::TvgBitmap*> pairs[] = {
        {&FBitmap, &button->Bitmap}, {&FBitmapDown, &button->BitmapDown}, {&FBitmapHot, &button->BitmapHot}};
    for (const auto& [picture, target] : pairs) {
      vg::TvgBitmap slice = MakeSlice(*picture, button);
      if (slice.Width() > 1 && slice.Height() > 1) {
        *target = std::move(slice);
        button->Repaint();
      }
    }
  }
}

vg::TvgBitmap TKXStream::MakeSlice(const vg::TvgBitmap& APicture, vg::TvgObject* AButton) const {
  vg::TvgBitmap result;
  auto* button = dynamic_cast<vg::TvgBitmapStateButton*>(AButton);
  if (APicture.IsEmpty() || !button) return result;
  const vg::TvgRect r = button->BoundsRect();
  const vg::TvgRect s{r.Left * FKXRate, r.Top * FKXRate, r.Right * FKXRate, r.Bottom * FKXRate};
  // A form's stored sizes may be anything: a part of the panel that is no place at all (a bound
  // object too narrow to scale by) has nothing to cut.
  if (!std::isfinite(s.Left) || !std::isfinite(s.Top) || !std::isfinite(s.Right) || !std::isfinite(s.Bottom))
    return result;
  const double w = std::trunc(static_cast<double>(r.Width()));
  const double h = std::trunc(static_cast<double>(r.Height()));
  // No skin has a button larger than a screen, and the cut keeps every slice it makes (three
  // per button): refusing larger ones keeps a garbled form from taking gigabytes and minutes.
  if (!(w >= 1 && h >= 1 && w * h <= KXMaxSlicePixels)) return result;
  vg::TvgBitmap work(static_cast<int>(w), static_cast<int>(h));
  if (work.IsEmpty()) return result;
  StretchDrawBitmap(APicture, s, work);
  result = std::move(work);
  return result;
}

void StretchDrawBitmap(const vg::TvgBitmap& APicture, const vg::TvgRect& ASource, vg::TvgBitmap& ADest) {
  if (ADest.IsEmpty() || APicture.IsEmpty()) return;
  const double sx = ASource.Width() / ADest.Width();
  const double sy = ASource.Height() / ADest.Height();
  // The edge pixels of the source part, to which samples are clamped so that its border is
  // not blended with the transparent outside.
  const int minX = PixelIndex(std::floor(ASource.Left), APicture.Width());
  const int minY = PixelIndex(std::floor(ASource.Top), APicture.Height());
  const int maxX = PixelIndex(std::ceil(ASource.Right) - 1, APicture.Width());
  const int maxY = PixelIndex(std::ceil(ASource.Bottom) - 1, APicture.Height());
  for (int y = 0; y < ADest.Height(); ++y) {
    // Pixel centres map to pixel centres, as a filtering canvas does.
    const double fy = ASource.Top + (y + 0.5) * sy - 0.5;
    const int y0 = PixelIndex(fy, APicture.Height());
    const double ty = Fraction(fy);
    for (int x = 0; x < ADest.Width(); ++x) {
      const double fx = ASource.Left + (x + 0.5) * sx - 0.5;
      const int x0 = PixelIndex(fx, APicture.Width());
      const double tx = Fraction(fx);
      auto at = [&](int AX, int AY) {
        AX = AX < minX ? minX : (AX > maxX ? maxX : AX);
        AY = AY < minY ? minY : (AY > maxY ? maxY : AY);
        return SampleOrClear(APicture, AX, AY);
      };
      const uint32_t p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        auto c = [shift](uint32_t p) { return static_cast<double>((p >> shift) & 0xFF); };
        const double top = c(p00) * (1 - tx) + c(p10) * tx;
        const double bottom = c(p01) * (1 - tx) + c(p11) * tx;
        const double v = top * (1 - ty) + bottom * ty;
        out |= static_cast<uint32_t>(std::lround(v < 0 ? 0 : (v > 255 ? 255 : v))) << shift;
      }
      vg::BlendPixel(ADest.Bits()[static_cast<size_t>(y) * static_cast<size_t>(ADest.Width()) + static_cast<size_t>(x)],
                     out);
    }
  }
}

}  // namespace kovra
