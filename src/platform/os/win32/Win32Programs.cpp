#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/os/Debug.h"
#include "platform/os/Programs.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

// Room for any path the system gives, long paths included.
constexpr DWORD ProgramsPathRoom = 32768;
// How long one window may take to hand over its icon: a window that is slow to answer (or hung,
// where the system knows it) costs the list its icon, never more.
constexpr UINT ProgramsIconAnswerMs = 100;
constexpr DWORD ProgramsDwmCloaked = 14;  // DWMWA_CLOAKED
// How often the window in front is looked at besides the system's events. Some systems never
// send the foreground event (Wine 8 does not), and their focus event comes only from the
// controls that send it themselves (an edit box taking the focus), never from a plain window
// made active, which is what a game's window is; there this look is all there is for many
// changes, and a change missed would keep a profile for the wrong program until the next one.
constexpr UINT ProgramsForegroundPollMs = 250;
// Once the foreground event has told of another program's window coming to the front, the system
// tells of every change and the look is only kept for one it misses. The focus event proves
// nothing of the kind: it may come for some windows and not for others.
constexpr UINT ProgramsForegroundSafetyPollMs = 1000;

using TDwmGetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

std::string ProgramsImagePath(DWORD AProcessId) {
  // Limited information is what an ordinary program may ask of an elevated one.
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, AProcessId);
  if (!process) return {};
  std::wstring path(ProgramsPathRoom, L'\0');
  DWORD size = ProgramsPathRoom;
  const BOOL ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
  CloseHandle(process);
  if (!ok || size == 0 || size >= ProgramsPathRoom) return {};
  path.resize(size);
  return Narrow(path);
}

// The icon a window shows for itself, not to be destroyed: its own small one, the one the system
// makes small from its big one, or its class's.
HICON ProgramsWindowIcon(HWND AWindow) {
  for (WPARAM kind : {static_cast<WPARAM>(ICON_SMALL2), static_cast<WPARAM>(ICON_SMALL)}) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(AWindow, WM_GETICON, kind, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, ProgramsIconAnswerMs,
                            &answer) &&
        answer)
      return reinterpret_cast<HICON>(answer);
  }
  if (ULONG_PTR icon = GetClassLongPtrW(AWindow, GCLP_HICONSM)) return reinterpret_cast<HICON>(icon);
  if (ULONG_PTR icon = GetClassLongPtrW(AWindow, GCLP_HICON)) return reinterpret_cast<HICON>(icon);
  return nullptr;
}

// A premultiplied picture of AIcon at the given size; false when nothing of it shows. The icon is
// drawn once on black and once on white: where the two agree it covers fully, and how far they
// part tells how transparent it is. That reads the icon's alpha channel where it has one, and its
// mask where it has none, whichever way the system draws it.
bool ProgramsIconPixels(HICON AIcon, int AWidth, int AHeight, std::vector<uint32_t>& APixels) {
  if (!AIcon) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = AWidth;
  info.bmiHeader.biHeight = -AHeight;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  const size_t count = static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight);
  std::vector<uint32_t> drawn[2];
  bool ok = true;
  for (int pass = 0; pass < 2 && ok; ++pass) {
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
      if (bitmap) DeleteObject(bitmap);
      ok = false;
      break;
    }
    HGDIOBJ before = SelectObject(dc, bitmap);
    auto* pixels = static_cast<uint32_t*>(bits);
    std::fill(pixels, pixels + count, pass == 0 ? 0x00000000u : 0xFFFFFFFFu);
    ok = DrawIconEx(dc, 0, 0, AIcon, AWidth, AHeight, 0, nullptr, DI_NORMAL) != FALSE;
    GdiFlush();
    drawn[pass].assign(pixels, pixels + count);
    SelectObject(dc, before);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  if (!ok) return false;
  APixels.assign(count, 0);
  bool visible = false;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t black = drawn[0][i], white = drawn[1][i];
    int alpha = 255;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int part = static_cast<int>((white >> shift) & 0xFF) - static_cast<int>((black >> shift) & 0xFF);
      alpha = std::min(alpha, 255 - std::clamp(part, 0, 255));
    }
    if (alpha == 0) continue;
    visible = true;
    uint32_t pixel = static_cast<uint32_t>(alpha) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t channel = std::min<uint32_t>((black >> shift) & 0xFF, static_cast<uint32_t>(alpha));
      pixel |= channel << shift;
    }
    APixels[i] = pixel;
  }
  return visible;
}

// The icon of the executable itself, for a window that shows none; the caller destroys it.
HICON ProgramsFileIcon(const std::wstring& APath, bool AFromShell) {
  if (!AFromShell) {
    HICON small = nullptr;
    if (ExtractIconExW(APath.c_str(), 0, nullptr, &small, 1) > 0 && small) return small;
    return nullptr;
  }
  SHFILEINFOW file{};
  if (SHGetFileInfoW(APath.c_str(), 0, &file, sizeof file, SHGFI_ICON | SHGFI_SMALLICON)) return file.hIcon;
  return nullptr;
}

// A named callback: the 32-bit system calls it as stdcall, which a lambda does not convert to.
BOOL CALLBACK ProgramsCollectWindow(HWND AWindow, LPARAM AList) {
  reinterpret_cast<std::vector<HWND>*>(AList)->push_back(AWindow);
  return TRUE;
}

bool ProgramsIsCloaked(TDwmGetWindowAttribute AGet, HWND AWindow) {
  if (!AGet) return false;
  DWORD cloaked = 0;
  return SUCCEEDED(AGet(AWindow, ProgramsDwmCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

class TWin32Programs;
// The one watching instance, for the event hook's callback, which carries no context of its own.
TWin32Programs* GProgramsWatcher = nullptr;

class TWin32Programs final : public IPrograms {
 public:
  ~TWin32Programs() override { StopWatchingForeground(); }

  std::string WindowProgram(uintptr_t AWindow) override {
    DWORD process = 0;
    if (!AWindow || !GetWindowThreadProcessId(reinterpret_cast<HWND>(AWindow), &process) || !process)
      return {};
    return ProgramsImagePath(process);
  }

  uintptr_t ForegroundWindow() override { return reinterpret_cast<uintptr_t>(GetForegroundWindow()); }

  std::vector<TWindowProgram> ProgramsWithWindows() override {
    std::vector<HWND> windows;
    EnumWindows(&ProgramsCollectWindow, reinterpret_cast<LPARAM>(&windows));
    // Bound for this call only: the list is asked for rarely, and the monitor needs none of it.
    HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dwm) dwm = LoadLibraryW(L"dwmapi.dll");
    const auto getAttribute = dwm ? reinterpret_cast<TDwmGetWindowAttribute>(
                                        reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
                                  : nullptr;
    const DWORD self = GetCurrentProcessId();
    std::unordered_map<DWORD, std::string> paths;
    std::unordered_map<std::string, HWND> firstWindows;
    std::vector<TWindowProgram> programs;
    for (HWND window : windows) {
      if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) continue;
      // Neither a tool window nor one the system keeps out of sight (a suspended store app) is
      // one a user switches to.
      if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) continue;
      if (ProgramsIsCloaked(getAttribute, window)) continue;
      DWORD process = 0;
      if (!GetWindowThreadProcessId(window, &process) || !process || process == self) continue;
      // Another process's title is read from the system's copy: a hung window cannot block this.
      const int length = GetWindowTextLengthW(window);
      if (length <= 0) continue;
      std::wstring title(static_cast<size_t>(length) + 1, L'\0');
      title.resize(static_cast<size_t>(std::max(0, GetWindowTextW(window, title.data(), length + 1))));
      if (title.empty()) continue;
      auto known = paths.find(process);
      if (known == paths.end()) known = paths.emplace(process, ProgramsImagePath(process)).first;
      // A process that does not tell its executable cannot be given a profile.
      if (known->second.empty()) continue;
      firstWindows.emplace(known->second, window);
      TWindowProgram program;
      program.Path = known->second;
      program.Title = Narrow(title);
      programs.push_back(std::move(program));
    }
    if (dwm) FreeLibrary(dwm);
    MergeWindowPrograms(programs);
    // Icons only for the entries kept: each may wait on a window.
    int width = GetSystemMetrics(SM_CXSMICON), height = GetSystemMetrics(SM_CYSMICON);
    if (width <= 0 || width > 256 || height <= 0 || height > 256) width = height = 16;
    for (TWindowProgram& program : programs) {
      auto first = firstWindows.find(program.Path);
      bool drawn = first != firstWindows.end() &&
                   ProgramsIconPixels(ProgramsWindowIcon(first->second), width, height, program.IconPixels);
      for (bool fromShell : {false, true}) {
        if (drawn) break;
        HICON icon = ProgramsFileIcon(Widen(program.Path), fromShell);
        drawn = ProgramsIconPixels(icon, width, height, program.IconPixels);
        if (icon) DestroyIcon(icon);
      }
      if (drawn) {
        program.IconWidth = width;
        program.IconHeight = height;
      } else {
        program.IconPixels.clear();
      }
    }
    return programs;
  }

  bool WatchForeground(TForegroundChanged AChanged) override {
    StopWatchingForeground();
    // Not WINEVENT_SKIPOWNPROCESS: this program's own window in front is a program in front too.
    // Out of context, the callbacks run in this thread's message retrieval. The focus event
    // comes with every activation too, and on some systems it is the one that comes when the
    // foreground event does not; either is only a cue to look at the window in front.
    FForegroundHook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &EventProc,
                                      0, 0, WINEVENT_OUTOFCONTEXT);
    FFocusHook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, &EventProc, 0, 0,
                                 WINEVENT_OUTOFCONTEXT);
    // A thread timer, dispatched from the same message retrieval.
    FTimer = SetTimer(nullptr, 0, ProgramsForegroundPollMs, &PollProc);
    FPollMs = ProgramsForegroundPollMs;
    if (!FForegroundHook && !FFocusHook && !FTimer) {
      DebugOutput("programs: no way to watch the window in front (" + std::to_string(GetLastError()) + ")");
      return false;
    }
    if (!FForegroundHook && !FFocusHook)
      DebugOutput("programs: no foreground event hook; the window in front is only polled");
    FChanged = std::move(AChanged);
    FLast = GetForegroundWindow();
    GProgramsWatcher = this;
    return true;
  }

  void StopWatchingForeground() override {
    if (FForegroundHook) UnhookWinEvent(FForegroundHook);
    FForegroundHook = nullptr;
    if (FFocusHook) UnhookWinEvent(FFocusHook);
    FFocusHook = nullptr;
    // Also takes away a tick already waiting in the queue.
    if (FTimer) KillTimer(nullptr, FTimer);
    FTimer = 0;
    if (GProgramsWatcher == this) GProgramsWatcher = nullptr;
    FChanged = nullptr;
  }

 private:
  // Each window once, whether an event or the poll saw it first; a moment with nothing in front
  // (during a switch) is no change.
  void Changed(HWND AWindow, bool AByPoll) {
    if (!AWindow || AWindow == FLast) return;
    FLast = AWindow;
    // A change that only the look found: the events miss some, so the look is quick again.
    if (AByPoll) PollEvery(ProgramsForegroundPollMs);
    // A copy: the handler may stop or replace the watch while it runs.
    const TForegroundChanged changed = FChanged;
    if (!changed) return;
    try {
      changed(reinterpret_cast<uintptr_t>(AWindow));
    } catch (const std::exception& e) {
      DebugOutput(std::string("programs: a foreground handler raised an exception: ") + e.what());
    } catch (...) {
      DebugOutput("programs: a foreground handler raised an exception");
    }
  }

  void PollEvery(UINT AMilliseconds) {
    if (!FTimer || AMilliseconds == FPollMs) return;
    // A thread timer is not given a new period in place: a new one, and the old one goes with
    // its ticks (a queued one included).
    const UINT_PTR timer = SetTimer(nullptr, 0, AMilliseconds, &PollProc);
    if (!timer) return;
    KillTimer(nullptr, FTimer);
    FTimer = timer;
    FPollMs = AMilliseconds;
  }

  static void CALLBACK EventProc(HWINEVENTHOOK AHook, DWORD, HWND AWindow, LONG, LONG, DWORD, DWORD) {
    TWin32Programs* self = GProgramsWatcher;
    // An event that was on its way when its hook went is not this watch's.
    if (!self || !AHook || (AHook != self->FForegroundHook && AHook != self->FFocusHook)) return;
    // The system tells of other programs' windows coming to the front (one of this program's own
    // would prove nothing about the others), whether or not the look found this one first.
    if (AHook == self->FForegroundHook) {
      DWORD process = 0;
      if (AWindow && GetWindowThreadProcessId(AWindow, &process) && process &&
          process != GetCurrentProcessId())
        self->PollEvery(ProgramsForegroundSafetyPollMs);
    }
    // The window in front is asked for rather than taken from the event: the focus event names a
    // control, and an event that waited in the queue may name a window that has left the front
    // since.
    self->Changed(GetForegroundWindow(), false);
  }

  static void CALLBACK PollProc(HWND, UINT, UINT_PTR ATimer, DWORD) {
    TWin32Programs* self = GProgramsWatcher;
    if (self && ATimer == self->FTimer) self->Changed(GetForegroundWindow(), true);
  }

  TForegroundChanged FChanged;
  HWINEVENTHOOK FForegroundHook = nullptr;
  HWINEVENTHOOK FFocusHook = nullptr;
  UINT_PTR FTimer = 0;
  UINT FPollMs = 0;      // the timer's period
  HWND FLast = nullptr;  // the window last reported, or in front when the watch began
};

}  // namespace

IPrograms& Win32Programs() {
  // Never destroyed: a form may stop its watch after static destruction has begun.
  static TWin32Programs* const programs = new TWin32Programs;
  return *programs;
}

}  // namespace os
