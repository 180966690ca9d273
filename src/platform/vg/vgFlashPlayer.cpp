/*
 * Plays a parsed vector animation in the control's box. SetMovie loads the file into a shared,
 * read-only movie and applies frame 0 to the display list FDisplay. GotoFrame replays each frame's
 * changes forward onto that list. Tick advances one frame; it is driven by a timer that
 * UpdateTimer creates on first need and enables only while playing, unpaused and with more than
 * one frame. Paint renders the display list into the cached bitmap FPicture at the box's pixel
 * size; SetMovie and GotoFrame clear FPictureValid, so the next paint renders it again.
 */
#include "platform/vg/vgFlashPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vg/vgCanvas.h"

namespace vg {

namespace {
// A file's rate of 0 ("as fast as the machine goes") and absurd rates are played at sane ones.
constexpr float DefaultFrameRate = 12;
constexpr float MaxFrameRate = 120;
}  // namespace

TvgFlashPlayer::TvgFlashPlayer() = default;

TvgFlashPlayer::TvgFlashPlayer(const TvgFlashPlayer& AOther)
    : TvgVisualObject(AOther),
      Volume(AOther.Volume),
      Skin(AOther.Skin),
      FMovieName(AOther.FMovieName),
      FMovie(AOther.FMovie),
      FDisplay(AOther.FDisplay),
      FFrame(AOther.FFrame),
      FLoop(AOther.FLoop),
      FPause(AOther.FPause),
      FPicture(AOther.FPicture),
      FPictureValid(AOther.FPictureValid) {}

TvgFlashPlayer::~TvgFlashPlayer() = default;

void TvgFlashPlayer::SetMovie(const std::string& AFileName) {
  // The timer is switched off before the movie is replaced, so no Tick runs against a half-loaded
  // one.
  FPlaying = false;
  UpdateTimer();
  FMovieName = AFileName;
  FMovie.reset();
  FDisplay.clear();
  FFrame = 0;
  if (!AFileName.empty()) {
    // A failed load leaves FMovie null; every other method checks for that before touching frames.
    if (auto movie = LoadSwfFile(AFileName)) FMovie = std::make_shared<const TvgSwfMovie>(std::move(*movie));
  }
  if (FMovie) ApplySwfFrame(*FMovie, 0, FDisplay);
  FPictureValid = false;
  FPicture = {};
  Repaint();
}

size_t TvgFlashPlayer::FrameCount() const { return FMovie ? FMovie->Frames.size() : 0; }

uint32_t TvgFlashPlayer::FrameInterval() const {
  float rate = FMovie ? FMovie->FrameRate : DefaultFrameRate;
  // The negated test also catches NaN. Example: a rate of 0 becomes 12, and round(1000/12) = 83
  // ms; a rate of 1000 is cut to 120, and round(8.33) = 8 ms.
  if (!(rate > 0)) rate = DefaultFrameRate;
  rate = std::min(rate, MaxFrameRate);
  return static_cast<uint32_t>(std::max(1.0f, std::round(1000.0f / rate)));
}

void TvgFlashPlayer::GotoFrame(size_t AFrame) {
  if (!FMovie) return;
  AFrame = std::min(AFrame, FMovie->Frames.size() - 1);
  if (AFrame < FFrame) {
    // The changes only go forward: going back builds the list again from the first frame.
    FDisplay.clear();
    FFrame = 0;
    ApplySwfFrame(*FMovie, 0, FDisplay);
  }
  while (FFrame < AFrame) ApplySwfFrame(*FMovie, ++FFrame, FDisplay);
  FPictureValid = false;
  Repaint();
}

void TvgFlashPlayer::Play() {
  if (!FMovie) return;
  // Without looping, Play from the last frame starts again at frame 0 instead of stopping at once.
  if (!FLoop && FFrame + 1 >= FMovie->Frames.size()) GotoFrame(0);
  FPlaying = true;
  UpdateTimer();
}

void TvgFlashPlayer::StopPlay() {
  FPlaying = false;
  UpdateTimer();
}

void TvgFlashPlayer::SetPause(bool APause) {
  FPause = APause;
  UpdateTimer();
}

void TvgFlashPlayer::UpdateTimer() {
  // A one-frame movie has nothing to advance, so the timer stays off.
  const bool run = FPlaying && !FPause && FMovie && FMovie->Frames.size() > 1;
  if (!run) {
    if (FTimer) FTimer->SetEnabled(false);
    return;
  }
  if (!FTimer) {
    FTimer = std::make_unique<vcl::TTimer>();
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](vcl::TComponent*) { Tick(); };
  }
  // The interval is set on every start, so a newly loaded movie's rate takes effect.
  FTimer->SetInterval(FrameInterval());
  FTimer->SetEnabled(true);
}

void TvgFlashPlayer::Tick() {
  if (!FMovie || !FPlaying) return;
  if (FFrame + 1 < FMovie->Frames.size()) {
    GotoFrame(FFrame + 1);
    // Play stops on reaching the last frame rather than one tick later.
    if (!FLoop && FFrame + 1 >= FMovie->Frames.size()) {
      // The last frame stays on show.
      FPlaying = false;
      UpdateTimer();
    }
  } else if (FLoop) {
    GotoFrame(0);
  } else {
    FPlaying = false;
    UpdateTimer();
  }
}

void TvgFlashPlayer::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  if (!FMovie || ARect.IsEmpty()) return;
  // Rounding up covers a fractional box: 100.2 × 50 gives a 101 × 50 bitmap.
  const int w = static_cast<int>(std::ceil(ARect.Width())), h = static_cast<int>(std::ceil(ARect.Height()));
  if (!FPictureValid || FPicture.Width() != w || FPicture.Height() != h) {
    FPicture.SetSize(w, h);
    RenderSwfFrame(FPicture, *FMovie, FDisplay);
    FPictureValid = true;
  }
  if (FPicture.IsEmpty()) return;
  ACanvas.PushClip(ARect);
  const TvgRect source{0, 0, static_cast<float>(w), static_cast<float>(h)};
  ACanvas.DrawBitmap(FPicture, source, TvgRect::FromSize(ARect.Left, ARect.Top, source.Right, source.Bottom), AOpacity);
  ACanvas.PopClip();
}

}  // namespace vg
