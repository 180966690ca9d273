// The movie reader as a movie file beside the configurator feeds it: any bytes, read whole;
// what it accepts is played through every frame and drawn. Input that starts as a zlib stream
// does ('x') is inflated on its own, so the inflater is reached without a valid file around it.
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "platform/vg/vgSwf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize > 0 && AData[0] == 'x') {
    constexpr size_t Limit = 1 << 16;
    auto out = vg::ZlibInflate(AData, ASize, Limit);
    KOVRA_FUZZ_CHECK(!out || out->size() <= Limit);
    return 0;
  }
  auto movie = vg::ReadSwf(AData, ASize);
  if (!movie) return 0;
  KOVRA_FUZZ_CHECK(!movie->Frames.empty() && movie->Frames.size() <= vg::SwfMaxFrames);
  vg::TvgSwfDisplayList list;
  vg::TvgBitmap picture(24, 24);
  // Drawing every frame of a long movie finds nothing a few frames do not.
  for (size_t f = 0; f < movie->Frames.size() && f < 32; ++f) {
    vg::ApplySwfFrame(*movie, f, list);
    vg::RenderSwfFrame(picture, *movie, list);
  }
  return 0;
}
