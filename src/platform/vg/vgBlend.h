#pragma once
// The one premultiplied source-over of the kit. Every painter that writes pixels itself (the
// rasteriser, the canvas's cached text and pictures, the skin's own pictures, the skin stream's
// stretch) blends through these, so the same source on the same pixel gives the same result
// wherever it is drawn. Pixels are premultiplied 0xAARRGGBB.
#include <cstdint>

namespace vg {

// Each channel of a premultiplied pixel times A / 255, rounded.
inline uint32_t ScalePixel(uint32_t P, uint32_t A) {
  uint32_t rb = (P & 0x00FF00FFu) * A + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((P >> 8) & 0x00FF00FFu) * A + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Channel-wise sum, saturated, so a picture with colour above its alpha cannot carry into
// the next channel.
inline uint32_t AddPixels(uint32_t A, uint32_t B) {
  uint32_t rb = (A & 0x00FF00FFu) + (B & 0x00FF00FFu);
  rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
  uint32_t ag = ((A >> 8) & 0x00FF00FFu) + ((B >> 8) & 0x00FF00FFu);
  ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// Source-over of a premultiplied pixel, scaled by its coverage 0..255, onto the destination.
inline void BlendPixel(uint32_t& ADest, uint32_t ASource, uint32_t ACover = 255) {
  if (ACover != 255) ASource = ScalePixel(ASource, ACover);
  const uint32_t a = ASource >> 24;
  if (a == 255)
    ADest = ASource;
  else if (ASource != 0)
    ADest = AddPixels(ASource, ScalePixel(ADest, 255 - a));
}

// A straight 0xAARRGGBB colour as a premultiplied pixel, rounded.
inline uint32_t Premultiply(uint32_t AColor) {
  const uint32_t a = AColor >> 24;
  auto ch = [&](int AShift) { return ((((AColor >> AShift) & 0xFF) * a + 127) / 255) << AShift; };
  return (a << 24) | ch(16) | ch(8) | ch(0);
}

}  // namespace vg
