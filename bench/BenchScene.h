// What the benchmarks of the scene share: a canvas that counts what would be drawn, without
// drawing (the cost left is the scene's and the controls' own), and where a bar's thumb stands.
#pragma once

#include <string>
#include <vector>

#include "platform/vg/vgCanvas.h"
#include "platform/vg/vgTrackBar.h"

namespace bench {

class TCountingCanvas : public vg::TvgCanvas {
 public:
  size_t Ops = 0;    // every drawing call, texts included
  size_t Texts = 0;  // the texts alone
  void PushClip(const vg::TvgRect&) override {}
  void PopClip() override {}
  void ClearRect(const vg::TvgRect&) override { ++Ops; }
  void FillRect(const vg::TvgRect&, float, float, const vg::TvgBrush&, float) override { ++Ops; }
  void DrawRect(const vg::TvgRect&, float, float, const vg::TvgBrush&, float, float) override { ++Ops; }
  void FillPolygon(const std::vector<vg::TvgPoint>&, const vg::TvgBrush&, float) override { ++Ops; }
  void DrawBitmap(const vg::TvgBitmap&, const vg::TvgRect&, const vg::TvgRect&, float) override { ++Ops; }
  // Text measured as a fixed share of the font per character: no font machinery in the cost.
  vg::TvgSize MeasureText(const std::string& AText, const vg::TvgFont& AFont, float, bool) override {
    return {AFont.Size * 0.6f * static_cast<float>(AText.size()), AFont.Size * 1.25f};
  }
  void FillText(const vg::TvgRect&, const std::string&, const vg::TvgFont&, const vg::TvgBrush&, vg::TvgTextAlign,
                vg::TvgTextAlign, bool, float) override {
    ++Ops;
    ++Texts;
  }
};

// Where on the scene the thumb of ABar stands at AValue.
inline vg::TvgPoint ThumbAt(vg::TvgTrackBar* ABar, float AValue) {
  const vg::TvgRect track = ABar->TrackRect();
  // The thumb's centre runs along the track from end to end.
  const float x = track.Left + track.Width() * (AValue - ABar->Min()) / (ABar->Max() - ABar->Min());
  const vg::TvgPoint origin = ABar->AbsolutePosition();
  return {origin.X + x, origin.Y + ABar->Height() / 2};
}

}  // namespace bench
