#pragma once
// A skin designer's helper: three pictures of a whole panel (normal, pressed, hot), cut into
// the pictures of the bitmap-state buttons lying directly on one scene object. Cutting happens
// when ActiveKX is switched off; it switches itself on again, so forms always store it on and
// at run time the component only keeps its pictures.
#include <functional>
#include <string>

#include "platform/vcl/Component.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgTypes.h"

namespace kovra {

// The most pixels a slice may have: a full-HD screen's. A button's size comes from a stored
// form, and a larger one is taken for a garbled form rather than cut.
inline constexpr double KXMaxSlicePixels = 1920.0 * 1080.0;

class TKXStream : public vcl::TComponent {
 public:
  explicit TKXStream(vcl::TComponent* AOwner = nullptr, bool ADesigning = false);
  ~TKXStream() override;
  std::string ClassName() const override { return "TKXStream"; }

  vg::TvgObject* BoundComponent() const { return FBoundComponent; }
  void SetBoundComponent(vg::TvgObject* AValue) { FBoundComponent = AValue; }
  float BoundComponentWidth() const { return FBoundComponentWidth; }
  float KXBackgroundBitmapWidth() const { return FKXBackgroundBitmapWidth; }
  float KXRate() const { return FKXRate; }

  bool ActiveKX() const { return FActiveKX; }
  // False cuts the pictures once; the property stays true.
  void SetActiveKX(bool AValue);

  const vg::TvgBitmap& Bitmap() const { return FBitmap; }
  const vg::TvgBitmap& BitmapDown() const { return FBitmapDown; }
  const vg::TvgBitmap& BitmapHot() const { return FBitmapHot; }
  void SetBitmap(const vg::TvgBitmap& AValue) { FBitmap = AValue; }
  void SetBitmapDown(const vg::TvgBitmap& AValue) { FBitmapDown = AValue; }
  void SetBitmapHot(const vg::TvgBitmap& AValue) { FBitmapHot = AValue; }

  // The part of APicture under AButton, scaled back to the button's size; empty when the
  // picture is empty or AButton is no bitmap-state button.
  vg::TvgBitmap MakeSlice(const vg::TvgBitmap& APicture, vg::TvgObject* AButton) const;

  // The screen's busy cursor, shared by every cut in the process: the hook is told true when
  // the first cut begins and false when the last one ends. Unset: nothing is shown.
  static std::function<void(bool ABusy)> BusyCursorHook;
  static int BusyCount();

 private:
  void CutPictures();

  vg::TvgObject* FBoundComponent = nullptr;
  float FBoundComponentWidth = 0;
  float FKXBackgroundBitmapWidth = 0;
  float FKXRate = 0;
  bool FActiveKX = true;
  vg::TvgBitmap FBitmap;
  vg::TvgBitmap FBitmapDown;
  vg::TvgBitmap FBitmapHot;
};

// Draws the part ASource of APicture over the whole of ADest with bilinear filtering (the
// canvas's normal, not its fast, interpolation), blended over what ADest holds. Source parts
// outside the picture read as transparent.
void StretchDrawBitmap(const vg::TvgBitmap& APicture, const vg::TvgRect& ASource, vg::TvgBitmap& ADest);

}  // namespace kovra
