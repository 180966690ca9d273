/*
 * Implements the test widget set over in-memory tables. Windows, trays and timers are map entries
 * keyed by ids drawn from one counter. Posted messages wait in a deque, and time is a counter
 * moved by Wait, AdvanceTime or the idle step. ProcessOneMessage hands one queued message to its
 * window's sink, or, once the queue is empty, runs the earliest due timer. WaitForMessage decides
 * what happens when nothing is ready, and Send skips the queue and calls the sink at once. Tray
 * and popup calls only record what they get, for tests to read or answer through hooks.
 */
#include "HeadlessWidgetSet.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace fakes {

namespace wm = vcl::wm;
namespace sc = vcl::sc;

// Handles come from the same counter as timers and tray icons. It starts at 1 and Reset leaves it
// alone, so 0 stays free to mean no window for FindWndByClass, Foreground and the quit message.
THandle THeadlessWidgetSet::CreateWnd(const TWindowParams& AParams, IWindowSink* ASink) {
  const THandle h = FNextId++;
  TWindow& w = FWindows[h];
  w.Params = AParams;
  w.Sink = ASink;
  return h;
}

// Messages already queued for the window stay in the queue and are dropped when ProcessOneMessage
// reaches them. A destroyed foreground window leaves no foreground.
void THeadlessWidgetSet::DestroyWnd(THandle AHandle) {
  FWindows.erase(AHandle);
  if (Foreground == AHandle) Foreground = 0;
}

void THeadlessWidgetSet::SetWndText(THandle AHandle, const std::string& AText) {
  auto it = FWindows.find(AHandle);
  if (it != FWindows.end()) it->second.Params.Caption = AText;
}

void THeadlessWidgetSet::SetWndBounds(THandle AHandle, const TBounds& ABounds) {
  auto it = FWindows.find(AHandle);
  if (it != FWindows.end()) it->second.Params.Bounds = ABounds;
}

// Hide leaves Minimized as it was, so a hidden minimised window is still minimised when shown
// again by Minimize. Every showing command makes the window visible, and unknown handles are
// ignored.
void THeadlessWidgetSet::ShowWnd(THandle AHandle, TShowCommand ACommand) {
  auto it = FWindows.find(AHandle);
  if (it == FWindows.end()) return;
  TWindow& w = it->second;
  switch (ACommand) {
    case TShowCommand::Hide:
      w.Visible = false;
      break;
    case TShowCommand::Show:
    case TShowCommand::ShowNoActivate:
    case TShowCommand::Restore:
      w.Visible = true;
      w.Minimized = false;
      break;
    case TShowCommand::Minimize:
      w.Visible = true;
      w.Minimized = true;
      break;
  }
}

void THeadlessWidgetSet::EnableWnd(THandle AHandle, bool AEnabled) {
  auto it = FWindows.find(AHandle);
  if (it != FWindows.end()) it->second.Enabled = AEnabled;
}

// Only a known window can become foreground; the result says whether it did, which BringToFront
// ignores.
bool THeadlessWidgetSet::SetForeground(THandle AHandle) {
  if (!FWindows.count(AHandle)) return false;
  Foreground = AHandle;
  return true;
}

void THeadlessWidgetSet::BringToFront(THandle AHandle) { SetForeground(AHandle); }

// Only system commands get default handling, matched after masking WParam with sc::Mask. Close
// becomes a sent wm::Close, so the window's sink handles it before this call returns rather than
// through the queue.
void THeadlessWidgetSet::DefaultHandler(THandle AHandle, TMessage& AMessage) {
  if (AMessage.Msg != wm::SysCommand) return;
  switch (AMessage.WParam & sc::Mask) {
    case sc::Close:
      Send(AHandle, wm::Close, 0, 0);
      break;
    case sc::Minimize:
      ShowWnd(AHandle, TShowCommand::Minimize);
      break;
    case sc::Restore:
      // As on the system: the forms hide with the minimised application and come back with it;
      // a window that is not minimised (a hidden one included) is left as it is.
      if (ApplicationMinimized)
        ApplicationMinimized = false;
      else if (FWindows.count(AHandle) && FWindows[AHandle].Minimized)
        ShowWnd(AHandle, TShowCommand::Restore);
      break;
    default:
      break;
  }
}

// The map is ordered by handle and handles only grow, so with several windows of one class the
// earliest created is returned; 0 when none matches.
THandle THeadlessWidgetSet::FindWndByClass(const std::string& AClassName) {
  for (const auto& [h, w] : FWindows)
    if (w.Params.ClassName == AClassName) return h;
  return 0;
}

// Unknown windows are refused, so the only entry ever queued for window 0 is the quit from
// PostQuit.
bool THeadlessWidgetSet::Post(THandle AHandle, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  if (!FWindows.count(AHandle)) return false;
  FQueue.push_back({AHandle, {AMsg, AWParam, ALParam, 0}});
  return true;
}

// Synchronous: the result is whatever the sink left in m.Result, and an unknown window or one
// without a sink answers 0.
intptr_t THeadlessWidgetSet::Send(THandle AHandle, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  auto it = FWindows.find(AHandle);
  if (it == FWindows.end() || !it->second.Sink) return 0;
  TMessage m{AMsg, AWParam, ALParam, 0};
  it->second.Sink->WindowMessageFor(AHandle, m);
  return m.Result;
}

// The loop only skips messages whose window is gone; each call dispatches at most one message or
// timer. The quit is addressed to window 0 and ends the loop undelivered. Timers are looked at
// only once the queue is empty, which keeps them behind every posted message.
TPeekResult THeadlessWidgetSet::ProcessOneMessage() {
  while (!FQueue.empty()) {
    TQueued q = FQueue.front();
    FQueue.pop_front();
    if (q.Message.Msg == wm::Quit && q.Window == 0) return TPeekResult::Quit;
    auto it = FWindows.find(q.Window);
    // A window destroyed after the post never sees the message.
    if (it == FWindows.end() || !it->second.Sink) continue;
    it->second.Sink->WindowMessageFor(q.Window, q.Message);
    return TPeekResult::Dispatched;
  }
  return DispatchDueTimer() ? TPeekResult::Dispatched : TPeekResult::None;
}

// Picks the earliest due timer; on equal Due times the strict comparison keeps the one found
// first, the lower id.
bool THeadlessWidgetSet::DispatchDueTimer() {
  auto due = FTimers.end();
  for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
    if (it->second.Due <= FNow && (due == FTimers.end() || it->second.Due < due->second.Due)) due = it;
  if (due == FTimers.end()) return false;
  // However long the clock ran, a timer fires once and starts over from now.
  due->second.Due = FNow + due->second.Interval;
  // The handler may stop or restart its own timer.
  std::function<void()> onTimer = due->second.OnTimer;
  // The copy runs, so a handler that stops its own timer erases the entry without destroying the
  // function it is executing; the iterator is not used after this.
  if (onTimer) onTimer();
  return true;
}

// Returns at once if a message or a due timer waits. Otherwise OnIdle gets one chance to post or
// move time. Then the clock jumps straight to the earliest timer instead of stepping; with no
// timer and nothing queued, the loop is ended with a quit.
void THeadlessWidgetSet::WaitForMessage() {
  auto anythingDue = [this] {
    if (!FQueue.empty()) return true;
    for (const auto& [id, t] : FTimers)
      if (t.Due <= FNow) return true;
    return false;
  };
  if (anythingDue()) return;
  if (OnIdle) OnIdle();
  if (anythingDue()) return;
  if (!FTimers.empty()) {
    uint64_t next = std::numeric_limits<uint64_t>::max();
    for (const auto& [id, t] : FTimers) next = std::min(next, t.Due);
    // Example: clock at 40, timers due at 100 and 250: the clock becomes 100, and the next
    // ProcessOneMessage fires the first timer.
    FNow = next;
    return;
  }
  Starved = true;
  PostQuit(0);
}

// Goes behind messages already posted, so those are dispatched first; the exit code rides in
// WParam.
void THeadlessWidgetSet::PostQuit(int AExitCode) {
  FQueue.push_back({0, {wm::Quit, static_cast<uintptr_t>(AExitCode), 0, 0}});
}

// Unlike AdvanceTime, the wait is recorded and OnWait runs after the clock moved, so it sees the
// new time.
void THeadlessWidgetSet::Wait(uint32_t AMilliseconds) {
  FNow += AMilliseconds;
  Waits.push_back(AMilliseconds);
  if (OnWait) OnWait(AMilliseconds);
}

// The first firing is one interval from now; an interval of 0 leaves the timer due on every step
// with an empty queue.
uintptr_t THeadlessWidgetSet::StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) {
  const uintptr_t id = FNextId++;
  FTimers[id] = {AInterval, FNow + AInterval, std::move(AOnTimer)};
  return id;
}

void THeadlessWidgetSet::StopTimer(uintptr_t ATimer) { FTimers.erase(ATimer); }

uintptr_t THeadlessWidgetSet::TrayCreate(ITraySink* ASink) {
  const uintptr_t id = FNextId++;
  FTrays[id].Sink = ASink;
  return id;
}

// Fails only for an unknown icon; hint and icon are kept as given for tests to read through Tray.
bool THeadlessWidgetSet::TrayUpdate(uintptr_t AIcon, bool AVisible, const std::string& AHint,
                                    const TIconSource& AIconSource) {
  auto it = FTrays.find(AIcon);
  if (it == FTrays.end()) return false;
  it->second.Visible = AVisible;
  it->second.Hint = AHint;
  it->second.Icon = AIconSource;
  return true;
}

// A balloon on an unknown or hidden icon is refused and not recorded; the timeout is ignored.
bool THeadlessWidgetSet::TrayBalloon(uintptr_t AIcon, const std::string& ATitle, const std::string& AText,
                                     TBalloonFlags AFlags, uint32_t) {
  auto it = FTrays.find(AIcon);
  if (it == FTrays.end() || !it->second.Visible) return false;
  Balloons.push_back({AIcon, ATitle, AText, AFlags});
  return true;
}

void THeadlessWidgetSet::TrayDestroy(uintptr_t AIcon) { FTrays.erase(AIcon); }

// Keeps the menu and point for the test; the chosen command comes from OnTrackPopup, or 0 (nothing
// chosen) without one.
uint32_t THeadlessWidgetSet::TrackPopup(const std::vector<TMenuEntry>& AEntries, os::TPoint APoint) {
  LastPopup = AEntries;
  LastPopupPoint = APoint;
  return OnTrackPopup ? OnTrackPopup(AEntries) : 0;
}

const THeadlessWidgetSet::TWindow* THeadlessWidgetSet::Window(THandle AHandle) const {
  auto it = FWindows.find(AHandle);
  return it == FWindows.end() ? nullptr : &it->second;
}

const THeadlessWidgetSet::TTray* THeadlessWidgetSet::Tray(uintptr_t AIcon) const {
  auto it = FTrays.find(AIcon);
  return it == FTrays.end() ? nullptr : &it->second;
}

// Like the other two tray helpers, acts only on a visible icon with a sink, as a user can only
// click an icon that is shown.
void THeadlessWidgetSet::ClickTray(uintptr_t AIcon) {
  auto it = FTrays.find(AIcon);
  if (it != FTrays.end() && it->second.Visible && it->second.Sink) it->second.Sink->TrayClick();
}

void THeadlessWidgetSet::DblClickTray(uintptr_t AIcon) {
  auto it = FTrays.find(AIcon);
  if (it != FTrays.end() && it->second.Visible && it->second.Sink) it->second.Sink->TrayDblClick();
}

void THeadlessWidgetSet::ContextMenuTray(uintptr_t AIcon, os::TPoint APoint) {
  auto it = FTrays.find(AIcon);
  if (it != FTrays.end() && it->second.Visible && it->second.Sink) it->second.Sink->TrayContextMenu(APoint);
}

// FNextId is not reset, so a handle from before the Reset is never handed out again and simply
// finds nothing.
void THeadlessWidgetSet::Reset() {
  FWindows.clear();
  FQueue.clear();
  FTimers.clear();
  FTrays.clear();
  FNow = 0;
  ApplicationTitle.clear();
  ApplicationWindowVisible = false;
  ApplicationMinimized = false;
  Foreground = 0;
  Cursor = {};
  Balloons.clear();
  Waits.clear();
  OnWait = nullptr;
  OnIdle = nullptr;
  Starved = false;
  OnTrackPopup = nullptr;
  LastPopup.clear();
  LastPopupPoint = {};
}

THeadlessWidgetSet& HeadlessWidgetSet() {
  // Never destroyed: forms held by globals may still let go of their windows at exit.
  static THeadlessWidgetSet* instance = new THeadlessWidgetSet;
  return *instance;
}

}  // namespace fakes
