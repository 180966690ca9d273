/*
 * Timers and tray icons hand their work to the widget set and keep only its id plus their own
 * settings. Each setter stores the value, then Update pushes the whole state to the widget set
 * again. The widget set calls back through the timer lambda or the private ITraySink overrides,
 * which raise the public events.
 */
#include "platform/vcl/ExtCtrls.h"

namespace vcl {

TTimer::~TTimer() {
  if (FTimer) WidgetSet().StopTimer(FTimer);
}

void TTimer::SetEnabled(bool AEnabled) {
  // An unchanged value returns early, so re-enabling a running timer does not restart its count.
  if (FEnabled == AEnabled) return;
  FEnabled = AEnabled;
  Update();
}

void TTimer::SetInterval(uint32_t AInterval) {
  FInterval = AInterval;
  Update();
}

// Stops any running timer and starts a fresh one, so every call restarts the count. Disabled or
// interval 0 leaves no timer and Running() false.
void TTimer::Update() {
  if (FTimer) {
    WidgetSet().StopTimer(FTimer);
    FTimer = 0;
  }
  if (FEnabled && FInterval > 0)
    FTimer = WidgetSet().StartTimer(FInterval, [this] {
      if (OnTimer) OnTimer(this);
    });
}

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner) { FId = WidgetSet().TrayCreate(this); }

TTrayIcon::~TTrayIcon() {
  if (FId) WidgetSet().TrayDestroy(FId);
}

void TTrayIcon::SetHint(const std::string& AHint) {
  FHint = AHint;
  Update();
}

void TTrayIcon::SetVisible(bool AVisible) {
  if (FVisible == AVisible) return;
  FVisible = AVisible;
  Update();
}

void TTrayIcon::SetIcon(const TIconSource& AIcon) {
  FIcon = AIcon;
  Update();
}

void TTrayIcon::Update() {
  // An id of 0 sends nothing, so settings are only stored.
  if (FId) WidgetSet().TrayUpdate(FId, FVisible, FHint, FIcon);
}

bool TTrayIcon::ShowBalloonHint() {
  // Returns false without asking the widget set when there is no icon or it is hidden.
  if (!FId || !FVisible) return false;
  return WidgetSet().TrayBalloon(FId, BalloonTitle, BalloonHint, BalloonFlags, BalloonTimeout);
}

void TTrayIcon::TrayClick() {
  if (OnClick) OnClick(this);
}

void TTrayIcon::TrayDblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TTrayIcon::TrayContextMenu(os::TPoint APoint) {
  if (PopupMenu) PopupMenu->Popup(APoint.X, APoint.Y);
}

}  // namespace vcl
