#pragma once
// What the framework asks of the windowing system. Forms, timers, tray icons and menus talk only
// to this interface; the Win32 build puts real windows behind it (win32/), the tests a headless
// queue they drive by hand (tests/fakes/HeadlessWidgetSet.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/Types.h"
#include "platform/vcl/Messages.h"

namespace vcl {

struct TBounds {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TBounds&) const = default;
};

enum class TBorderStyle { None, Single, Sizeable, Dialog, ToolWindow };

enum class TShowCommand { Hide, Show, ShowNoActivate, Minimize, Restore };

// Receives the messages of one window.
class IWindowSink {
 public:
  virtual ~IWindowSink() = default;
  virtual void WindowMessage(TMessage& AMessage) = 0;
  // What the widget sets call: AHandle is the window the message is for, which a sink may not
  // know yet (messages come while CreateWnd runs).
  virtual void WindowMessageFor(THandle AHandle, TMessage& AMessage) {
    (void)AHandle;
    WindowMessage(AMessage);
  }
};

struct TWindowParams {
  std::string ClassName;  // the window class name other programs look the window up by
  std::string Caption;
  TBounds Bounds;
  TBorderStyle BorderStyle = TBorderStyle::Single;
  bool MinimizeBox = true;
  bool MaximizeBox = false;
  bool SystemMenu = true;
  bool TopMost = false;
  bool CenterOnScreen = false;
  bool Layered = false;           // per-pixel alpha, painted by its owner
  bool OwnedByApplication = true; // no task bar button of its own
};

// A tray icon's picture: a resource of the program when ResourceId is set and found, otherwise
// a small square of Color (0xRRGGBB) drawn at run time.
struct TIconSource {
  int ResourceId = 0;
  uint32_t Color = 0x2060C0;
};

enum class TBalloonFlags { None = 0, Info = 1, Warning = 2, Error = 3 };

class ITraySink {
 public:
  virtual ~ITraySink() = default;
  virtual void TrayClick() = 0;
  virtual void TrayDblClick() = 0;
  // The user asked for the icon's menu at screen point APoint.
  virtual void TrayContextMenu(os::TPoint APoint) = 0;
};

// One entry of a native popup menu; Caption "-" is a separator.
struct TMenuEntry {
  std::string Caption;
  uint32_t Command = 0;
  bool Enabled = true;
  bool Checked = false;
  std::vector<TMenuEntry> Items;
};

enum class TPeekResult { None, Dispatched, Quit };

class IWidgetSet {
 public:
  virtual ~IWidgetSet() = default;

  // Windows.
  virtual THandle CreateWnd(const TWindowParams& AParams, IWindowSink* ASink) = 0;
  virtual void DestroyWnd(THandle AHandle) = 0;
  virtual void SetWndText(THandle AHandle, const std::string& AText) = 0;
  virtual void SetWndBounds(THandle AHandle, const TBounds& ABounds) = 0;
  // Where the window is now (window position, client size): the user or the system may have
  // moved it since the form last set it. False when the set cannot tell.
  virtual bool GetWndBounds(THandle AHandle, TBounds& ABounds) {
    (void)AHandle;
    (void)ABounds;
    return false;
  }
  virtual void ShowWnd(THandle AHandle, TShowCommand ACommand) = 0;
  virtual void EnableWnd(THandle AHandle, bool AEnabled) = 0;
  virtual bool SetForeground(THandle AHandle) = 0;
  virtual void BringToFront(THandle AHandle) = 0;
  // The system's handling of a message no one else handled (DefWindowProc).
  virtual void DefaultHandler(THandle AHandle, TMessage& AMessage) = 0;
  // The first top-level window of class AClassName, of any program; 0 when there is none.
  virtual THandle FindWndByClass(const std::string& AClassName) = 0;
  virtual bool Post(THandle AHandle, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) = 0;
  virtual intptr_t Send(THandle AHandle, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) = 0;

  // The application's own window, which owns the forms and carries the task bar button.
  virtual void SetApplicationTitle(const std::string& ATitle) = 0;
  virtual void ShowApplicationWindow(bool AVisible) = 0;
  virtual void MinimizeApplication() = 0;

  // The calling thread's message queue.
  virtual TPeekResult ProcessOneMessage() = 0;
  // Blocks until something arrives in the queue.
  virtual void WaitForMessage() = 0;
  virtual void PostQuit(int AExitCode) = 0;
  // Lets time pass while answering sent messages, without dispatching posted ones.
  virtual void Wait(uint32_t AMilliseconds) = 0;

  // Timers deliver through the message queue, at low priority, coalesced like WM_TIMER.
  virtual uintptr_t StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) = 0;
  virtual void StopTimer(uintptr_t ATimer) = 0;

  // Tray icons: created hidden; Update shows, changes or hides.
  virtual uintptr_t TrayCreate(ITraySink* ASink) = 0;
  virtual bool TrayUpdate(uintptr_t AIcon, bool AVisible, const std::string& AHint, const TIconSource& AIconSource) = 0;
  virtual bool TrayBalloon(uintptr_t AIcon, const std::string& ATitle, const std::string& AText, TBalloonFlags AFlags,
                           uint32_t ATimeout) = 0;
  virtual void TrayDestroy(uintptr_t AIcon) = 0;

  // Shows a popup menu at APoint (screen) and returns the command chosen, 0 when none.
  virtual uint32_t TrackPopup(const std::vector<TMenuEntry>& AEntries, os::TPoint APoint) = 0;
  virtual os::TPoint CursorPos() = 0;
};

// The application's widget set, from the platform services its program installed
// (TApplication::Initialize); throws std::logic_error when none was installed.
IWidgetSet& WidgetSet();

}  // namespace vcl
