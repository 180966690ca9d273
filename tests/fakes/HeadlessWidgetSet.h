#pragma once
// The tests' widget set: windows are entries in a table, the message queue is a list, time is
// a counter the test moves. Posting queues, ProcessMessages dispatches in order,
// timers fall due as time passes and come after every posted message, like WM_TIMER.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/vcl/WidgetSet.h"

namespace fakes {

using vcl::IWidgetSet;
using vcl::ITraySink;
using vcl::IWindowSink;
using vcl::TBalloonFlags;
using vcl::TBounds;
using vcl::THandle;
using vcl::TIconSource;
using vcl::TMenuEntry;
using vcl::TMessage;
using vcl::TPeekResult;
using vcl::TShowCommand;
using vcl::TWindowParams;

class THeadlessWidgetSet : public IWidgetSet {
 public:
  struct TWindow {
    TWindowParams Params;
    IWindowSink* Sink = nullptr;
    bool Visible = false;
    bool Enabled = true;
    bool Minimized = false;
  };
  struct TQueued {
    THandle Window = 0;
    TMessage Message;
  };
  struct TTray {
    ITraySink* Sink = nullptr;
    bool Visible = false;
    std::string Hint;
    TIconSource Icon;
  };
  struct TBalloon {
    uintptr_t Icon = 0;
    std::string Title;
    std::string Text;
    TBalloonFlags Flags = TBalloonFlags::None;
  };

  // IWidgetSet
  THandle CreateWnd(const TWindowParams& AParams, IWindowSink* ASink) override;
  void DestroyWnd(THandle AHandle) override;
  void SetWndText(THandle AHandle, const std::string& AText) override;
  void SetWndBounds(THandle AHandle, const TBounds& ABounds) override;
  void ShowWnd(THandle AHandle, TShowCommand ACommand) override;
  void EnableWnd(THandle AHandle, bool AEnabled) override;
  bool SetForeground(THandle AHandle) override;
  void BringToFront(THandle AHandle) override;
  void DefaultHandler(THandle AHandle, TMessage& AMessage) override;
  THandle FindWndByClass(const std::string& AClassName) override;
  bool Post(THandle AHandle, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) override;
  intptr_t Send(THandle AHandle, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) override;
  void SetApplicationTitle(const std::string& ATitle) override { ApplicationTitle = ATitle; }
  void ShowApplicationWindow(bool AVisible) override { ApplicationWindowVisible = AVisible; }
  void MinimizeApplication() override { ApplicationMinimized = true; }
  TPeekResult ProcessOneMessage() override;
  void WaitForMessage() override;
  void PostQuit(int AExitCode) override;
  void Wait(uint32_t AMilliseconds) override;
  uintptr_t StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) override;
  void StopTimer(uintptr_t ATimer) override;
  uintptr_t TrayCreate(ITraySink* ASink) override;
  bool TrayUpdate(uintptr_t AIcon, bool AVisible, const std::string& AHint, const TIconSource& AIconSource) override;
  bool TrayBalloon(uintptr_t AIcon, const std::string& ATitle, const std::string& AText, TBalloonFlags AFlags,
                   uint32_t ATimeout) override;
  void TrayDestroy(uintptr_t AIcon) override;
  uint32_t TrackPopup(const std::vector<TMenuEntry>& AEntries, os::TPoint APoint) override;
  os::TPoint CursorPos() override { return Cursor; }

  // What the tests drive and look at.
  // Moves the clock; timers that fall due are dispatched by the next ProcessMessages.
  void AdvanceTime(uint32_t AMilliseconds) { FNow += AMilliseconds; }
  uint64_t Now() const { return FNow; }
  const TWindow* Window(THandle AHandle) const;
  const std::map<THandle, TWindow>& Windows() const { return FWindows; }
  const std::deque<TQueued>& Queue() const { return FQueue; }
  size_t ActiveTimers() const { return FTimers.size(); }
  const TTray* Tray(uintptr_t AIcon) const;
  const std::map<uintptr_t, TTray>& Trays() const { return FTrays; }
  // Acts as the user on a tray icon.
  void ClickTray(uintptr_t AIcon);
  void DblClickTray(uintptr_t AIcon);
  void ContextMenuTray(uintptr_t AIcon, os::TPoint APoint);
  // Forgets every window, message, timer and tray icon, and sets the clock to 0.
  void Reset();

  std::string ApplicationTitle;
  bool ApplicationWindowVisible = false;
  bool ApplicationMinimized = false;
  THandle Foreground = 0;
  os::TPoint Cursor;
  std::vector<TBalloon> Balloons;
  // Every wait the parts asked for, in milliseconds.
  std::vector<uint32_t> Waits;
  // Runs during each Wait, after the clock moved (a test sends "from another thread" here).
  std::function<void(uint32_t AMilliseconds)> OnWait;
  // Runs when the loop would block; it may post or move time. When the queue is still empty
  // afterwards and no timer runs, nothing could ever arrive: the loop is handed a WM_QUIT so a
  // test cannot hang, and Starved records it.
  std::function<void()> OnIdle;
  bool Starved = false;
  // Answers popup menus: the command to choose (0 = none); the menu shown is kept in LastPopup.
  std::function<uint32_t(const std::vector<TMenuEntry>& AEntries)> OnTrackPopup;
  std::vector<TMenuEntry> LastPopup;
  os::TPoint LastPopupPoint;

 private:
  struct TTimerEntry {
    uint32_t Interval = 0;
    uint64_t Due = 0;
    std::function<void()> OnTimer;
  };
  bool DispatchDueTimer();

  std::map<THandle, TWindow> FWindows;
  std::deque<TQueued> FQueue;
  std::map<uintptr_t, TTimerEntry> FTimers;
  std::map<uintptr_t, TTray> FTrays;
  uint64_t FNow = 0;
  uintptr_t FNextId = 1;
};

// The process's headless widget set: the one the native test program installs at its start.
THeadlessWidgetSet& HeadlessWidgetSet();

}  // namespace fakes
