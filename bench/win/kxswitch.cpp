// Measures (not a test) how long the monitor takes from a change of the window in front to the
// profile of the new program in force, with the real monitor running. The bench names its own
// executable in the programs of profile 2 (slot index 1), opens a plain window of its own (as a
// game's is: no control in it takes the focus) and starts notepad (profile 1, every other
// program). It then brings the two to the front in turn with SetForegroundWindow (Wine lets any
// program do that) and times, with the performance counter, from just before the call to:
//   - the window being in front, as GetForegroundWindow tells this program;
//   - the monitor's debug line "profiles: profile N in force" (written after the new hooks are
//     in), read through the system's debug output buffer as a debug viewer reads it;
//   - the monitor answering WM_ACTIVESLOT with the new slot, asked every 0.2 ms.
// A pause of a random length comes between the changes, so that they fall anywhere between two
// looks of the monitor's foreground watch. Then the switch alone: the monitor's own foreground
// message is sent to it directly, naming one window and the other in turn, and each send returns
// once the monitor has handled it; beside it the same message for the profile already in force
// (the look-up of the program alone), a bare message, and what taking away and putting in both
// low-level hooks costs in this program.
//
//   kxswitch.exe [ROUNDS]   (default 50; the monitor must be running in the same session)
//
// Exit code 0 when every switch was seen, 1 otherwise. The settings record is put back as it was.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "monitor/KovraExMonitorMain.h"
#include "platform/os/Text.h"
#include "shared/DMUnit.h"
#include "shared/kxProfileSlots.h"
#include "shared/kxPrograms.h"
#include "shared/pubunit_kovra.h"

namespace {

LARGE_INTEGER GFrequency;

double NowMs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(GFrequency.QuadPart);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Waits AMs milliseconds serving this program's window, without a timer's granularity.
void PumpFor(double AMs) {
  const double end = NowMs() + AMs;
  while (NowMs() < end) {
    Pump();
    if (end - NowMs() > 2) {
      MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    } else {
      SwitchToThread();
    }
  }
}

// The lines written to the system's debug output while it runs, as a debug viewer takes them: a
// shared buffer and two events, one handshake per line. Each line is stamped when it arrives.
class TDebugOutputReader {
 public:
  struct TLine {
    double Ms;
    DWORD Process;
    std::string Text;
  };

  bool Start() {
    FBufferReady = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    FDataReady = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    FMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER");
    if (!FBufferReady || !FDataReady || !FMapping) return false;
    // Another reader already serves the buffer: two would take each other's lines.
    if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
    FView = static_cast<const char*>(MapViewOfFile(FMapping, FILE_MAP_READ, 0, 0, 4096));
    if (!FView) return false;
    FThread = std::thread([this] { Run(); });
    return true;
  }

  ~TDebugOutputReader() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    if (FView) UnmapViewOfFile(FView);
    for (HANDLE h : {FMapping, FDataReady, FBufferReady})
      if (h) CloseHandle(h);
  }

  // The time of the first line of AProcess at or after AFrom that holds AText; 0 when none came.
  double FirstSince(double AFrom, DWORD AProcess, const std::string& AText) {
    std::lock_guard<std::mutex> lock(FLock);
    for (const TLine& line : FLines)
      if (line.Ms >= AFrom && line.Process == AProcess && line.Text.find(AText) != std::string::npos)
        return line.Ms;
    return 0;
  }

 private:
  void Run() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    while (!FStop) {
      SetEvent(FBufferReady);
      if (WaitForSingleObject(FDataReady, 100) != WAIT_OBJECT_0) continue;
      const double ms = NowMs();
      TLine line;
      line.Ms = ms;
      std::memcpy(&line.Process, FView, sizeof(DWORD));
      line.Text.assign(FView + sizeof(DWORD), strnlen(FView + sizeof(DWORD), 4096 - sizeof(DWORD)));
      std::lock_guard<std::mutex> lock(FLock);
      FLines.push_back(std::move(line));
    }
  }

  HANDLE FBufferReady = nullptr, FDataReady = nullptr, FMapping = nullptr;
  const char* FView = nullptr;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::vector<TLine> FLines;
};

std::wstring KeyPath() { return os::Widen(kovra::ProfileKeyPath); }

bool ReadSettings(std::vector<BYTE>& AData) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const std::wstring name = os::Widen(kovra::SettingsValueName);
  DWORD size = 0, type = 0;
  LONG r = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  if (r == ERROR_SUCCESS) {
    AData.resize(size);
    r = RegQueryValueExW(key, name.c_str(), nullptr, &type, AData.data(), &size);
    AData.resize(size);
  }
  RegCloseKey(key);
  return r == ERROR_SUCCESS && AData.size() == sizeof(kovra::TALLPROFILESETTINGINFO);
}

bool WriteSettings(const void* AData, DWORD ASize) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const LONG r = RegSetValueExW(key, os::Widen(kovra::SettingsValueName).c_str(), 0, REG_BINARY,
                                static_cast<const BYTE*>(AData), ASize);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

bool Send(HWND AWindow, UINT AMessage, WPARAM AParam, DWORD_PTR& AResult) {
  return SendMessageTimeoutW(AWindow, AMessage, AParam, 0, SMTO_ABORTIFHUNG, 5000, &AResult) != 0;
}

std::wstring OwnPath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

struct TWindowSearch {
  DWORD Process;
  HWND Found;
};

BOOL CALLBACK FindProcessWindow(HWND AWindow, LPARAM AData) {
  auto* search = reinterpret_cast<TWindowSearch*>(AData);
  DWORD process = 0;
  GetWindowThreadProcessId(AWindow, &process);
  if (process != search->Process || !IsWindowVisible(AWindow) || GetWindow(AWindow, GW_OWNER)) return TRUE;
  search->Found = AWindow;
  return FALSE;
}

// The visible top-level window of a process that a user switches to.
HWND ProcessWindow(DWORD AProcess) {
  TWindowSearch search{AProcess, nullptr};
  EnumWindows(&FindProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

LRESULT CALLBACK PassOn(int ACode, WPARAM AParam, LPARAM ALParam) {
  return CallNextHookEx(nullptr, ACode, AParam, ALParam);
}

struct TStats {
  std::vector<double> Values;
  void Add(double AValue) { Values.push_back(AValue); }
  double Median() const {
    if (Values.empty()) return 0;
    std::vector<double> v = Values;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double Worst() const { return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end()); }
};

void Row(const char* AName, const TStats& AStats) {
  std::printf("  %-52s %8.2f %8.2f   (%u)\n", AName, AStats.Median(), AStats.Worst(),
              static_cast<unsigned>(AStats.Values.size()));
}

int Fail(const char* AText) {
  std::fprintf(stderr, "kxswitch: %s\n", AText);
  return 1;
}

// Puts the settings record back and tells the monitor, however the bench ends.
struct TRestore {
  HWND Monitor = nullptr;
  std::vector<BYTE> Settings;
  ~TRestore() {
    if (Settings.empty()) return;
    WriteSettings(Settings.data(), static_cast<DWORD>(Settings.size()));
    DWORD_PTR ignored = 0;
    if (Monitor) Send(Monitor, kovra::WM_PROFILECHANGED, 0, ignored);
  }
};

struct TNotepad {
  PROCESS_INFORMATION Process{};
  ~TNotepad() {
    if (!Process.hProcess) return;
    TerminateProcess(Process.hProcess, 0);
    WaitForSingleObject(Process.hProcess, 10000);
    CloseHandle(Process.hProcess);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  QueryPerformanceFrequency(&GFrequency);
  const int rounds = argc > 1 ? std::max(2, _wtoi(argv[1])) : 50;

  const std::wstring monitorClass = os::Widen(kovra::MonitorWindowClass);
  HWND monitor = nullptr;
  for (int i = 0; i < 300 && !(monitor = FindWindowW(monitorClass.c_str(), nullptr)); ++i) Sleep(100);
  if (!monitor) return Fail("no monitor window");
  DWORD monitorProcess = 0;
  GetWindowThreadProcessId(monitor, &monitorProcess);

  // The monitor stores its settings record when it starts.
  TRestore restore;
  restore.Monitor = monitor;
  std::vector<BYTE> stored;
  for (int i = 0; i < 100 && !ReadSettings(stored); ++i) Sleep(100);
  if (stored.size() != sizeof(kovra::TALLPROFILESETTINGINFO)) return Fail("no settings record stored");
  restore.Settings = stored;
  auto settings = std::make_unique<kovra::TALLPROFILESETTINGINFO>();
  std::memcpy(settings.get(), stored.data(), sizeof(*settings));
  const std::wstring ownPath = OwnPath();
  const std::string ownName = kovra::ProgramFileName(os::Narrow(ownPath));
  kovra::TGAMESETINFO& slot = settings->Allgameset[1];
  if (!kovra::SetSlotPrograms(slot, {ownName})) return Fail("the program's name does not fit a slot");
  slot.nGameSetState = kovra::ProfileSlotEnabled;
  std::wstring system(MAX_PATH, L'\0');
  system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
  const std::wstring notepadPath = system + L"\\notepad.exe";
  if (kovra::SlotForProgram(*settings, os::Narrow(ownPath)) != 1 ||
      kovra::SlotForProgram(*settings, os::Narrow(notepadPath)) != 0)
    return Fail("the stored slots name this program or notepad elsewhere");
  if (!WriteSettings(settings.get(), sizeof(*settings))) return Fail("cannot store the settings record");
  DWORD_PTR answer = 0;
  if (!Send(monitor, kovra::WM_PROFILECHANGED, 0, answer)) return Fail("the monitor did not take the reload");

  TDebugOutputReader debug;
  const bool reading = debug.Start();
  if (!reading)
    std::fprintf(stderr, "kxswitch: the debug output is not readable here; no \"in force\" times\n");

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"KxSwitchBench";
  RegisterClassW(&wc);
  // A popup: Wine waits for a window manager to let a framed window go.
  HWND own = CreateWindowExW(0, wc.lpszClassName, L"kxswitch", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                             nullptr, nullptr, wc.hInstance, nullptr);
  if (!own) return Fail("no window");

  TNotepad notepad;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring command = L"\"" + notepadPath + L"\"";
  if (!CreateProcessW(notepadPath.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &notepad.Process))
    return Fail("notepad did not start");
  CloseHandle(notepad.Process.hThread);
  WaitForInputIdle(notepad.Process.hProcess, 10000);
  HWND other = nullptr;
  for (int i = 0; i < 100 && !(other = ProcessWindow(notepad.Process.dwProcessId)); ++i) PumpFor(100);
  if (!other) return Fail("no notepad window");
  SetWindowPos(other, nullptr, 550, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);

  // Brings ATarget to the front and times the parts; false when the monitor never answered
  // AExpected within 5 s.
  struct TRound {
    double InFront = 0, InForce = 0, Answered = 0;
  };
  auto bringToFront = [&](HWND ATarget, int AExpected, TRound& ARound) {
    const double start = NowMs();
    SetForegroundWindow(ATarget);
    ARound = {};
    const double end = start + 5000;
    while (NowMs() < end) {
      Pump();
      if (ARound.InFront == 0 && GetForegroundWindow() == ATarget) ARound.InFront = NowMs() - start;
      DWORD_PTR slotNow = 0;
      if (SendMessageTimeoutW(monitor, kovra::WM_ACTIVESLOT, 0, 0, SMTO_ABORTIFHUNG, 1000, &slotNow) &&
          static_cast<int>(slotNow) == AExpected) {
        ARound.Answered = NowMs() - start;
        if (ARound.InFront == 0) ARound.InFront = ARound.Answered;
        break;
      }
      const double next = NowMs() + 0.2;
      while (NowMs() < next) SwitchToThread();
    }
    if (ARound.Answered == 0) return false;
    if (reading) {
      // The line is written before the answer can be given; a moment for the reader's thread.
      const std::string line = "profiles: profile " + std::to_string(AExpected + 1) + " in force";
      for (int i = 0; i < 50 && ARound.InForce == 0; ++i) {
        const double at = debug.FirstSince(start, monitorProcess, line);
        if (at > 0)
          ARound.InForce = at - start;
        else
          Sleep(1);
      }
    }
    return true;
  };

  // Where each round starts: notepad in front, profile 1 in force.
  TRound round;
  if (!bringToFront(own, 1, round) || !bringToFront(other, 0, round))
    return Fail(
        "the monitor did not follow the window in front (is it running the profiles that follow programs?)");
  PumpFor(300);

  DWORD_PTR hookState = 0;
  Send(monitor, kovra::WM_HOOKSTATE, 0, hookState);

  TStats all, toOwn, toOther, inFront, inForce, inForceToOwn, inForceToOther;
  unsigned seed = 12345;
  int missed = 0;
  for (int i = 0; i < rounds; ++i) {
    const bool toBench = i % 2 == 0;
    if (!bringToFront(toBench ? own : other, toBench ? 1 : 0, round)) {
      ++missed;
      std::fprintf(stderr, "kxswitch: round %d: the monitor never answered the new slot\n", i);
      continue;
    }
    all.Add(round.Answered);
    (toBench ? toOwn : toOther).Add(round.Answered);
    inFront.Add(round.InFront);
    if (round.InForce > 0) {
      inForce.Add(round.InForce);
      (toBench ? inForceToOwn : inForceToOther).Add(round.InForce);
    }
    // Anywhere between two looks of the monitor's watch: 150..450 ms.
    seed = seed * 1103515245u + 12345u;
    PumpFor(150 + (seed >> 16) % 300);
  }

  // The switch alone. The bench's window is in front, so the monitor's watch stays quiet; each
  // send returns once the monitor has handled the message.
  if (!bringToFront(own, 1, round)) return Fail("the monitor did not go back to profile 2");
  PumpFor(300);
  TStats bare, lookUp, sw, swInForce;
  // One switch by the monitor's own message: to AWindow, whose profile is AExpected.
  auto sendSwitch = [&](HWND AWindow, int AExpected) {
    const double t = NowMs();
    Send(monitor, kovra::WM_FOREGROUNDCHANGED, reinterpret_cast<WPARAM>(AWindow), answer);
    sw.Add(NowMs() - t);
    if (reading) {
      const std::string line = "profiles: profile " + std::to_string(AExpected + 1) + " in force";
      double at = 0;
      for (int k = 0; k < 50 && !(at = debug.FirstSince(t, monitorProcess, line)); ++k) Sleep(1);
      if (at > 0) swInForce.Add(at - t);
    }
    Send(monitor, kovra::WM_ACTIVESLOT, 0, answer);
    if (static_cast<int>(answer) != AExpected) ++missed;
  };
  for (int i = 0; i < rounds / 2; ++i) {
    double t = NowMs();
    Send(monitor, kovra::WM_ACTIVESLOT, 0, answer);
    bare.Add(NowMs() - t);
    t = NowMs();
    Send(monitor, kovra::WM_FOREGROUNDCHANGED, reinterpret_cast<WPARAM>(own), answer);
    lookUp.Add(NowMs() - t);
    PumpFor(5);
    sendSwitch(other, 0);
    PumpFor(5);
    // Back to the profile of the window in front, for the next look-up.
    sendSwitch(own, 1);
    PumpFor(5);
  }

  // What taking away and putting in both low-level hooks costs here, without the monitor.
  TStats hooks;
  const HOOKPROC pass = &PassOn;
  HHOOK mouse = SetWindowsHookExW(WH_MOUSE_LL, pass, GetModuleHandleW(nullptr), 0);
  HHOOK keys = SetWindowsHookExW(WH_KEYBOARD_LL, pass, GetModuleHandleW(nullptr), 0);
  for (int i = 0; i < rounds; ++i) {
    const double t = NowMs();
    UnhookWindowsHookEx(mouse);
    mouse = SetWindowsHookExW(WH_MOUSE_LL, pass, GetModuleHandleW(nullptr), 0);
    UnhookWindowsHookEx(keys);
    keys = SetWindowsHookExW(WH_KEYBOARD_LL, pass, GetModuleHandleW(nullptr), 0);
    hooks.Add(NowMs() - t);
  }
  UnhookWindowsHookEx(mouse);
  UnhookWindowsHookEx(keys);

  // What changing a tray icon's tip costs here, as the monitor shows the profile in force: with
  // the icon sent along, and the tip alone.
  TStats tipWithIcon, tipAlone;
  NOTIFYICONDATAW tray{};
  tray.cbSize = sizeof tray;
  tray.hWnd = own;
  tray.uID = 1;
  tray.uFlags = NIF_ICON | NIF_TIP;
  tray.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wcscpy(tray.szTip, L"kxswitch");
  if (Shell_NotifyIconW(NIM_ADD, &tray)) {
    for (int i = 0; i < rounds; ++i) {
      tray.uFlags = i % 2 ? NIF_TIP : NIF_ICON | NIF_TIP;
      wcscpy(tray.szTip, i % 4 < 2 ? L"kxswitch\nProfile 1" : L"kxswitch\nProfile 2");
      const double t = NowMs();
      Shell_NotifyIconW(NIM_MODIFY, &tray);
      (i % 2 ? tipAlone : tipWithIcon).Add(NowMs() - t);
      PumpFor(5);
    }
    Shell_NotifyIconW(NIM_DELETE, &tray);
  }

  std::printf(
      "foreground change to the new profile in force (the monitor answering WM_ACTIVESLOT with it),\n"
      "under wine64, %d switches between this bench's plain window (profile 2) and notepad's\n"
      "(profile 1); the monitor's hooks: keyboard %s, mouse %s. Goal: under 16 ms.\n",
      rounds, (hookState & 1) ? "on" : "off", (hookState & 2) ? "on" : "off");
  std::printf("  %-52s %8s %8s\n", "(ms)", "median", "worst");
  Row("all switches", all);
  Row("  to the plain window (profile 2)", toOwn);
  Row("  to notepad (profile 1)", toOther);
  std::printf("  parts, from the change:\n");
  Row("  window in front, as this program sees it", inFront);
  if (reading) {
    Row("  \"profile N in force\" in the monitor's debug output", inForce);
    Row("    to the plain window", inForceToOwn);
    Row("    to notepad", inForceToOther);
  }
  std::printf("  the switch alone (the monitor's foreground message sent to it, handled on return):\n");
  Row("  bare message round trip (WM_ACTIVESLOT)", bare);
  Row("  foreground message, profile already in force", lookUp);
  Row("  foreground message, switch to the other profile", sw);
  if (reading) Row("    of it, to \"profile N in force\" (new hooks in)", swInForce);
  std::printf("  the same calls in this program:\n");
  Row("  both low-level hooks taken away and put in", hooks);
  Row("  a tray icon's tip changed, the icon sent along", tipWithIcon);
  Row("  a tray icon's tip changed alone", tipAlone);
  if (missed) std::printf("  %d switches were not seen\n", missed);
  return missed ? 1 : 0;
}
