#pragma once
// A control that plays a vector animation file (vgSwf.h) in its box: the stage stretched over
// the box, one frame per tick of a timer at the file's frame rate. A missing or broken file
// leaves the control showing nothing, and nothing is reported.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/vg/vgObject.h"
#include "platform/vg/vgSwf.h"

namespace vcl {
class TTimer;
}

namespace vg {

class TvgFlashPlayer : public TvgVisualObject {
  VG_CLASS(TvgFlashPlayer, TvgVisualObject)
  TvgFlashPlayer();
  ~TvgFlashPlayer() override;

  // The file played. Setting it (again) stops, reads the file anew and shows its first frame;
  // an empty name, a missing or a broken file leaves no movie.
  const std::string& Movie() const { return FMovieName; }
  void SetMovie(const std::string& AFileName);
  bool HasMovie() const { return FMovie != nullptr; }
  const TvgSwfMovie* MovieData() const { return FMovie.get(); }

  // From the end back to the first frame, or hold the last one.
  bool Loop() const { return FLoop; }
  void SetLoop(bool ALoop) { FLoop = ALoop; }
  // Halts the frames where they are while true; Play runs them on once it is false.
  bool Pause() const { return FPause; }
  void SetPause(bool APause);
  // Kept for the form's settings: the files played have no sound, and the skin is the box.
  int Volume = 50;
  std::string Skin;

  // Runs the frames from the one shown (from the first when the last one was reached).
  void Play();
  // Stops at the frame shown.
  void StopPlay();
  bool IsPlaying() const { return FPlaying; }

  // 0-based; the frame shown. GotoFrame shows another one (clamped to the movie).
  size_t CurrentFrame() const { return FFrame; }
  size_t FrameCount() const;
  void GotoFrame(size_t AFrame);
  // Milliseconds between two frames at the movie's rate.
  uint32_t FrameInterval() const;
  const TvgSwfDisplayList& DisplayList() const { return FDisplay; }
  // The frame shown, as last drawn (empty before the first paint or without a movie).
  const TvgBitmap& FramePicture() const { return FPicture; }

  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;

 protected:
  // Copies the settings and shares the movie read; a copy does not play.
  TvgFlashPlayer(const TvgFlashPlayer& AOther);

 private:
  void Tick();
  void UpdateTimer();

  std::string FMovieName;
  std::shared_ptr<const TvgSwfMovie> FMovie;
  TvgSwfDisplayList FDisplay;
  size_t FFrame = 0;
  bool FLoop = true;
  bool FPause = false;
  bool FPlaying = false;
  std::unique_ptr<vcl::TTimer> FTimer;
  // The frame drawn at the box's size, kept until the frame or the size changes.
  TvgBitmap FPicture;
  bool FPictureValid = false;
};

}  // namespace vg
