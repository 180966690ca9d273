#pragma once
// Timers and the tray icon.
#include <cstdint>
#include <string>

#include "platform/vcl/Component.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

// Fires OnTimer every Interval milliseconds through the message queue while Enabled. Like
// WM_TIMER, a tick comes after the messages already waiting, and ticks missed while the thread
// was busy fold into one.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner = nullptr) : TComponent(AOwner) { Update(); }
  ~TTimer() override;

  std::string ClassName() const override { return "TTimer"; }

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AEnabled);
  uint32_t Interval() const { return FInterval; }
  // Starts the count again; 0 stops the timer.
  void SetInterval(uint32_t AInterval);
  bool Running() const { return FTimer != 0; }

  TNotifyEvent OnTimer;

 private:
  void Update();
  bool FEnabled = true;
  uint32_t FInterval = 1000;
  uintptr_t FTimer = 0;
};

class TTrayIcon : public TComponent, private ITraySink {
 public:
  explicit TTrayIcon(TComponent* AOwner = nullptr);
  ~TTrayIcon() override;

  std::string ClassName() const override { return "TTrayIcon"; }
  std::string* HintText() override { return &FHint; }
  void TextChanged() override { Update(); }

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& AHint);
  bool Visible() const { return FVisible; }
  void SetVisible(bool AVisible);
  const TIconSource& Icon() const { return FIcon; }
  void SetIcon(const TIconSource& AIcon);

  std::string BalloonTitle;
  std::string BalloonHint;
  TBalloonFlags BalloonFlags = TBalloonFlags::None;
  uint32_t BalloonTimeout = 3000;
  // Shows BalloonTitle and BalloonHint beside the icon; nothing when the icon is hidden.
  bool ShowBalloonHint();

  // Shown on a right click at the pointer.
  TPopupMenu* PopupMenu = nullptr;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

  // The widget set's id of the icon (tests drive the headless one by it).
  uintptr_t Id() const { return FId; }

 private:
  void Update();
  void TrayClick() override;
  void TrayDblClick() override;
  void TrayContextMenu(os::TPoint APoint) override;

  uintptr_t FId = 0;
  std::string FHint;
  bool FVisible = false;
  TIconSource FIcon;
};

}  // namespace vcl
