// The end-to-end helper: edits the stored profile image the way the configurator would, tells the
// monitor, waits for windows, and plays a stand-in configurator window. Console program; each
// argument group is one operation, run in order; the exit code is 0 when all of them succeeded.
//
//   slot N                        the profile operations below (dump, hash, button, style,
//                                 save, load) act on profile N's stored value (1..5; 1 at start)
//   file PATH                     ... or on the profile file PATH instead
//   dump                          print sizes, every used button's function and each profile's
//                                 programs ("programs N STATE NAMES", NAMES "-" for none)
//   hash                          print a hash of each stored value, to see any byte change
//   clear                         delete every stored value (the five profiles, the settings)
//   button N mouse IDX            button N (1..9) does mouse action IDX
//   button N single VK EXT        button N presses one key
//   button N combo MOD K1 K2      button N presses a key combination on release
//   button N macro STEP...        button N plays a macro; STEP is TYPE:STATE:VALUE:EXT
//   button N program PATH         button N starts a program
//   button N type T               only the function type of button N becomes T (a damaged file)
//   save PATH                     copy the profile's bytes to the file PATH
//   load PATH                     the profile's bytes become those of the file PATH
//   programs N STATE NAMES        profile N (1..5) follows the programs NAMES (';'-separated
//                                 file names, "-" for none), STATE 1 switched on, 0 off
//   language N                    store N as the current language in the settings record
//   style N                       store N as the pointer style (0: the system's own arrow)
//   active-slot                   print "active-slot K", the profile the monitor has in force
//                                 (0-based, as it answers WM_ACTIVESLOT)
//   wait-slot K MS                wait until the monitor has profile K (0-based) in force
//   post                          post the profile-changed message to the monitor
//   wait-window CLASS MS          wait until a window of CLASS exists and answers messages
//   wait-gone CLASS MS            wait until no window of CLASS exists
//   stub-setting LOGFILE MS       stand in for the configurator's window, log what it receives
//   post-to CLASS MSG             post MSG (wParam 0, lParam 0) to the window of CLASS
//   send-to CLASS MSG             send MSG (wParam 0, lParam 0) to the window of CLASS and print
//                                 its answer
//   count CLASS                   print how many top-level windows of CLASS there are
//   window CLASS                  print the window's rectangle, whether it is visible, iconic
//                                 and enabled, its caption, its program's application title and
//                                 whether that application window is minimised
//   wait-free MUTEX MS            wait until no process holds the named mutex (a program ended)
//   restore CLASS                 restore the application window of the program of CLASS
//   menu MS                       wait for an open popup menu, print its rectangle and items
//   shown CLASS                   print the rectangle of each visible window of CLASS, topmost
//                                 first (the skinned popups: menus, message boxes, dialogs)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "shared/pubunit_kovra.h"

namespace {

using kovra::TBUTTONFUNCINFO;
using kovra::TMouseProfileInfoEx;

std::string Utf8(const std::wstring& AText);

const wchar_t* const CKey = L"software\\KovraAdvMouseDriverNL";
const wchar_t* const CSettingValue = L"KovraAdvPROFILE.GPX";
const int CProfileCount = 5;
// The monitor's answer to this sent message is the profile it has in force (its WM_ACTIVESLOT).
const UINT CActiveSlotMessage = 7643;

// The stored value of profile N (1..5).
std::wstring ProfileValueName(int AProfile) {
  return L"KovraMultiTouchMouseProfile" + std::to_wstring(AProfile) + L".PFX";
}

// What the profile operations act on: a stored value, or a profile file when GTargetFile is set.
std::wstring GTargetValue = ProfileValueName(1);
std::wstring GTargetFile;

std::vector<BYTE> ReadValue(const wchar_t* AName) {
  std::vector<BYTE> data;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, CKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return data;
  DWORD size = 0, type = 0;
  if (RegQueryValueExW(key, AName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size) {
    data.resize(size);
    if (RegQueryValueExW(key, AName, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
      data.clear();
    else
      data.resize(size);
  }
  RegCloseKey(key);
  return data;
}

bool WriteValue(const wchar_t* AName, const void* AData, size_t ASize) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, CKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const LONG r = RegSetValueExW(key, AName, 0, REG_BINARY, static_cast<const BYTE*>(AData), (DWORD)ASize);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

// A whole file; empty when it cannot be read.
std::vector<BYTE> ReadFileBytes(const std::wstring& APath) {
  std::vector<BYTE> data;
  FILE* f = _wfopen(APath.c_str(), L"rb");
  if (!f) {
    std::fprintf(stderr, "cannot open the file\n");
    return data;
  }
  BYTE chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
  std::fclose(f);
  return data;
}

bool WriteFileBytes(const std::wstring& APath, const void* AData, size_t ASize) {
  FILE* f = _wfopen(APath.c_str(), L"wb");
  if (!f) return false;
  const bool ok = std::fwrite(AData, 1, ASize, f) == ASize;
  return std::fclose(f) == 0 && ok;
}

std::vector<BYTE> ReadTarget() {
  return GTargetFile.empty() ? ReadValue(GTargetValue.c_str()) : ReadFileBytes(GTargetFile);
}

bool WriteTarget(const void* AData, size_t ASize) {
  return GTargetFile.empty() ? WriteValue(GTargetValue.c_str(), AData, ASize)
                             : WriteFileBytes(GTargetFile, AData, ASize);
}

bool WriteProfile(const TMouseProfileInfoEx& AProfile) { return WriteTarget(&AProfile, sizeof(AProfile)); }

bool LoadProfile(TMouseProfileInfoEx& AProfile) {
  const std::vector<BYTE> data = ReadTarget();
  if (data.size() != sizeof(AProfile)) {
    std::fprintf(stderr, "stored profile has %zu bytes\n", data.size());
    return false;
  }
  std::memcpy(&AProfile, data.data(), sizeof(AProfile));
  return true;
}

int Dump() {
  const std::vector<BYTE> profile = ReadTarget();
  const std::vector<BYTE> setting = ReadValue(CSettingValue);
  std::printf("profile %zu\nsetting %zu\n", profile.size(), setting.size());
  if (profile.size() == sizeof(TMouseProfileInfoEx)) {
    TMouseProfileInfoEx p;
    std::memcpy(&p, profile.data(), sizeof(p));
    for (int i = 0; i < kovra::ButtonCountInUse; ++i) {
      const TBUTTONFUNCINFO& b = p.ConfigInfo.ButtonFuncInfo[i];
      std::printf("button %d type %u index %u single %u combo %u+%u+%u hid %u:%u\n", i + 1,
                  b.nFunctionType, b.nFunctionIndex, b.SingleKey.nKeyValue1, b.ComboKey.nModifier,
                  b.ComboKey.nKeyValue1, b.ComboKey.nKeyValue2, b.HIDKey.nKeyValue1,
                  b.HIDKey.nKeyValue2);
    }
    std::printf("pointer-style %d\n", (int)p.ReservedData.IntegerData[0]);
  }
  if (setting.size() == sizeof(kovra::TALLPROFILESETTINGINFO)) {
    kovra::TALLPROFILESETTINGINFO s;
    std::memcpy(&s, setting.data(), sizeof(s));
    std::printf("language %u\nprofile-index %u\n", s.CurrentLanguage, s.CurrentProfileIndex);
    for (int k = 0; k < CProfileCount; ++k) {
      const kovra::TGAMESETINFO& slot = s.Allgameset[k];
      std::wstring names;
      for (char16_t c : slot.GameSetText) {
        if (!c) break;
        names += (wchar_t)c;
      }
      std::printf("programs %d %u %s\n", k + 1, slot.nGameSetState,
                  names.empty() ? "-" : Utf8(names).c_str());
    }
  }
  return 0;
}

int Hash() {
  auto hash = [](const std::vector<BYTE>& AData) {
    uint32_t h = 2166136261u;
    for (BYTE b : AData) h = (h ^ b) * 16777619u;
    return h;
  };
  std::printf("profile-hash %08x\nsetting-hash %08x\n", hash(ReadTarget()), hash(ReadValue(CSettingValue)));
  return 0;
}

bool Clear() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, CKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return true;
  for (int k = 1; k <= CProfileCount; ++k) RegDeleteValueW(key, ProfileValueName(k).c_str());
  RegDeleteValueW(key, CSettingValue);
  RegCloseKey(key);
  return true;
}

unsigned Num(const wchar_t* AText) { return (unsigned)std::wcstoul(AText, nullptr, 0); }

// Consumes the arguments of one "button" operation starting at argv[i]; returns the next index
// or -1 on a malformed operation.
int SetButton(int argc, wchar_t** argv, int i) {
  if (i + 2 >= argc) return -1;
  const unsigned n = Num(argv[i + 1]);
  const std::wstring kind = argv[i + 2];
  if (n < 1 || n > (unsigned)kovra::ButtonCountInUse) return -1;
  TMouseProfileInfoEx p;
  if (!LoadProfile(p)) return -1;
  TBUTTONFUNCINFO& b = p.ConfigInfo.ButtonFuncInfo[n - 1];
  i += 3;
  if (kind == L"mouse" && i < argc) {
    b.nFunctionType = kovra::FunctionType::MouseAction;
    b.nFunctionIndex = (uint16_t)Num(argv[i++]);
  } else if (kind == L"single" && i + 1 < argc) {
    b.nFunctionType = kovra::FunctionType::SingleKey;
    b.nFunctionIndex = 0;
    b.SingleKey.nKeyValue1 = (uint16_t)Num(argv[i++]);
    b.SingleKey.nKey1Extended = (uint16_t)Num(argv[i++]);
  } else if (kind == L"combo" && i + 2 < argc) {
    b.nFunctionType = kovra::FunctionType::ComboKey;
    b.nFunctionIndex = 0;
    b.ComboKey = {};
    b.ComboKey.nModifier = (uint16_t)Num(argv[i++]);
    b.ComboKey.nKeyValue1 = (uint16_t)Num(argv[i++]);
    b.ComboKey.nKeyValue2 = (uint16_t)Num(argv[i++]);
  } else if (kind == L"macro") {
    b.nFunctionType = kovra::FunctionType::Macro;
    b.nFunctionIndex = 0;
    b.MacroKey = {};
    int count = 0;
    while (i < argc && std::wcschr(argv[i], L':') && count < kovra::MaxMacroSteps) {
      unsigned t = 0, s = 0, v = 0, e = 0;
      if (std::swscanf(argv[i], L"%u:%u:%u:%u", &t, &s, &v, &e) != 4) return -1;
      b.MacroKey.MacroKeys[count++] = {(uint16_t)t, (uint16_t)s, (uint8_t)v, (uint8_t)e};
      ++i;
    }
    b.MacroKey.nMacroKeyCount = count;
  } else if (kind == L"type" && i < argc) {
    b.nFunctionType = (uint16_t)Num(argv[i++]);
  } else if (kind == L"program" && i < argc) {
    b.nFunctionType = kovra::FunctionType::Program;
    b.nFunctionIndex = 0;
    std::memset(b.ProgramPath, 0, sizeof(b.ProgramPath));
    const std::wstring path = argv[i++];
    for (size_t k = 0; k < path.size() && k + 1 < 1024; ++k) b.ProgramPath[k] = (char16_t)path[k];
  } else {
    return -1;
  }
  return WriteProfile(p) ? i : -1;
}

bool StoreStyle(unsigned AStyle) {
  TMouseProfileInfoEx p;
  if (!LoadProfile(p)) return false;
  p.ReservedData.IntegerData[0] = (int32_t)AStyle;
  return WriteProfile(p);
}

bool LoadSettings(kovra::TALLPROFILESETTINGINFO& ASettings) {
  const std::vector<BYTE> data = ReadValue(CSettingValue);
  if (data.size() != sizeof(ASettings)) {
    std::fprintf(stderr, "stored settings have %zu bytes\n", data.size());
    return false;
  }
  std::memcpy(&ASettings, data.data(), sizeof(ASettings));
  return true;
}

bool StoreLanguage(unsigned ALanguage) {
  kovra::TALLPROFILESETTINGINFO s;
  if (!LoadSettings(s)) return false;
  s.CurrentLanguage = (decltype(s.CurrentLanguage))ALanguage;
  return WriteValue(CSettingValue, &s, sizeof(s));
}

// Profile AProfile (1..5) follows the programs ANames (';'-separated, "-" for none), written
// into the settings record as the configurator writes them: UTF-16, zero-terminated, the rest
// of the text zeroed.
bool StorePrograms(unsigned AProfile, unsigned AState, const std::wstring& ANames) {
  kovra::TALLPROFILESETTINGINFO s;
  if (AProfile < 1 || AProfile > (unsigned)CProfileCount || !LoadSettings(s)) return false;
  kovra::TGAMESETINFO& slot = s.Allgameset[AProfile - 1];
  const std::wstring names = ANames == L"-" ? std::wstring() : ANames;
  if (names.size() + 1 > std::size(slot.GameSetText)) return false;
  std::memset(slot.GameSetText, 0, sizeof(slot.GameSetText));
  for (size_t k = 0; k < names.size(); ++k) slot.GameSetText[k] = (char16_t)names[k];
  slot.nGameSetState = (uint16_t)AState;
  return WriteValue(CSettingValue, &s, sizeof(s));
}

bool SaveTo(const std::wstring& APath) {
  const std::vector<BYTE> data = ReadTarget();
  if (data.empty()) {
    std::fprintf(stderr, "nothing stored to save\n");
    return false;
  }
  return WriteFileBytes(APath, data.data(), data.size());
}

bool LoadFrom(const std::wstring& APath) {
  const std::vector<BYTE> data = ReadFileBytes(APath);
  return !data.empty() && WriteTarget(data.data(), data.size());
}

// The monitor's profile in force; -1 when it does not answer.
long ActiveSlot() {
  HWND wnd = FindWindowW(L"TKovraMonitorMainForm", nullptr);
  DWORD_PTR answer = 0;
  if (!wnd || !SendMessageTimeoutW(wnd, CActiveSlotMessage, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer)) return -1;
  return (long)answer;
}

bool WaitSlot(long ASlot, unsigned AMs) {
  const ULONGLONG end = GetTickCount64() + AMs;
  long slot;
  while ((slot = ActiveSlot()) != ASlot) {
    if (GetTickCount64() >= end) {
      std::printf("active-slot %ld\n", slot);
      std::fprintf(stderr, "the monitor has profile %ld in force\n", slot);
      return false;
    }
    Sleep(20);
  }
  std::printf("active-slot %ld\n", slot);
  return true;
}

bool Post() {
  HWND wnd = FindWindowW(L"TKovraMonitorMainForm", nullptr);
  if (!wnd) {
    std::fprintf(stderr, "no monitor window\n");
    return false;
  }
  // Sent rather than posted: the monitor handles both alike, and the answer means the reload
  // and the new hooks are done before the scenario's next physical event.
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(wnd, kovra::WM_PROFILECHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
}

bool WaitWindow(const wchar_t* AClass, unsigned AMs) {
  const ULONGLONG end = GetTickCount64() + AMs;
  do {
    HWND wnd = FindWindowW(AClass, nullptr);
    DWORD_PTR result = 0;
    // An answered message means the owner thread reached its message loop.
    if (wnd && SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result)) return true;
    Sleep(50);
  } while (GetTickCount64() < end);
  std::fprintf(stderr, "no window of that class\n");
  return false;
}

bool WaitGone(const wchar_t* AClass, unsigned AMs) {
  const ULONGLONG end = GetTickCount64() + AMs;
  do {
    if (!FindWindowW(AClass, nullptr)) return true;
    Sleep(50);
  } while (GetTickCount64() < end);
  std::fprintf(stderr, "window still there\n");
  return false;
}

bool WaitFree(const wchar_t* AMutex, unsigned AMs) {
  const ULONGLONG end = GetTickCount64() + AMs;
  do {
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, AMutex);
    if (!m) return true;
    CloseHandle(m);
    Sleep(50);
  } while (GetTickCount64() < end);
  std::fprintf(stderr, "the mutex is still held\n");
  return false;
}

FILE* GStubLog = nullptr;

LRESULT CALLBACK StubProc(HWND AWnd, UINT AMsg, WPARAM AParam, LPARAM ALParam) {
  if (AMsg >= WM_USER && GStubLog) {
    std::fprintf(GStubLog, "MSG %u %llu %lld\n", AMsg, (unsigned long long)AParam,
                 (long long)ALParam);
    std::fflush(GStubLog);
    if (AMsg == kovra::WM_CONFIGCLOSE) DestroyWindow(AWnd);
    return 0;
  }
  if (AMsg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(AWnd, AMsg, AParam, ALParam);
}

bool StubSetting(const wchar_t* ALog, unsigned AMs) {
  GStubLog = _wfopen(ALog, L"wb");
  if (!GStubLog) return false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = StubProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TKovraMouseSetting";
  RegisterClassW(&wc);
  HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"stand-in", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, wc.hInstance, nullptr);
  if (!wnd) return false;
  std::fprintf(GStubLog, "READY\n");
  std::fflush(GStubLog);
  SetTimer(wnd, 1, AMs, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER) break;
    DispatchMessageW(&msg);
  }
  std::fprintf(GStubLog, "END\n");
  std::fclose(GStubLog);
  return true;
}

bool PostTo(const wchar_t* AClass, unsigned AMessage) {
  HWND wnd = FindWindowW(AClass, nullptr);
  if (!wnd) {
    std::fprintf(stderr, "no window of that class\n");
    return false;
  }
  return PostMessageW(wnd, AMessage, 0, 0) != 0;
}

bool SendTo(const wchar_t* AClass, unsigned AMessage) {
  HWND wnd = FindWindowW(AClass, nullptr);
  if (!wnd) {
    std::fprintf(stderr, "no window of that class\n");
    return false;
  }
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(wnd, AMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) return false;
  std::printf("%llu\n", static_cast<unsigned long long>(answer));
  return true;
}

std::string Utf8(const std::wstring& AText) {
  if (AText.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, AText.data(), (int)AText.size(), nullptr, 0, nullptr, nullptr);
  std::string out((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText.data(), (int)AText.size(), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring WindowText(HWND AWnd) {
  wchar_t text[512] = {};
  // Sent, so the owner answers even for a window of another process.
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutW(AWnd, WM_GETTEXT, 512, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &len)) return {};
  return text;
}

std::wstring ClassOf(HWND AWnd) {
  wchar_t name[256] = {};
  GetClassNameW(AWnd, name, 256);
  return name;
}

struct TFindWindows {
  std::wstring Class;
  DWORD Process;
  std::vector<HWND> Found;
};

// A named callback, not a lambda: the 32-bit build needs the system's calling convention.
BOOL CALLBACK CollectWindowOf(HWND AWnd, LPARAM AData) {
  auto* f = reinterpret_cast<TFindWindows*>(AData);
  DWORD pid = 0;
  GetWindowThreadProcessId(AWnd, &pid);
  if (ClassOf(AWnd) == f->Class && (!f->Process || pid == f->Process)) f->Found.push_back(AWnd);
  return TRUE;
}

// Top-level windows of one class, optionally only those of one process.
std::vector<HWND> WindowsOf(const std::wstring& AClass, DWORD AProcess = 0) {
  TFindWindows find{AClass, AProcess, {}};
  EnumWindows(CollectWindowOf, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

bool Count(const wchar_t* AClass) {
  std::printf("count %zu\n", WindowsOf(AClass).size());
  return true;
}

// The visible top-level windows of one class, topmost first: "shown X Y W H" each. Popups
// (menus, message boxes) are found this way, as they carry no title.
bool Shown(const wchar_t* AClass) {
  for (HWND w : WindowsOf(AClass)) {
    if (!IsWindowVisible(w)) continue;
    RECT r{};
    GetWindowRect(w, &r);
    std::printf("shown %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  return true;
}

bool Window(const wchar_t* AClass) {
  HWND wnd = FindWindowW(AClass, nullptr);
  if (!wnd) {
    std::fprintf(stderr, "no window of that class\n");
    return false;
  }
  RECT r{};
  GetWindowRect(wnd, &r);
  std::printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  std::printf("visible %d\niconic %d\nenabled %d\n", IsWindowVisible(wnd) ? 1 : 0, IsIconic(wnd) ? 1 : 0,
              IsWindowEnabled(wnd) ? 1 : 0);
  std::printf("caption %s\n", Utf8(WindowText(wnd)).c_str());
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  const std::vector<HWND> apps = WindowsOf(L"TApplication", pid);
  if (!apps.empty()) {
    std::printf("title %s\n", Utf8(WindowText(apps.front())).c_str());
    std::printf("app-iconic %d\n", IsIconic(apps.front()) ? 1 : 0);
  }
  return true;
}

// What a click on the task bar button of a minimised program does: restore its application
// window (the one of the process that owns the window of CLASS).
bool Restore(const wchar_t* AClass) {
  HWND wnd = FindWindowW(AClass, nullptr);
  DWORD pid = 0;
  if (wnd) GetWindowThreadProcessId(wnd, &pid);
  const std::vector<HWND> apps = wnd ? WindowsOf(L"TApplication", pid) : std::vector<HWND>{};
  if (apps.empty()) {
    std::fprintf(stderr, "no application window\n");
    return false;
  }
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(apps.front(), WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

// The system's popup menu window (class #32768) of any process: its place on the screen and,
// when the menu can be read from here, its items.
bool Menu(unsigned AMs) {
  const ULONGLONG end = GetTickCount64() + AMs;
  HWND wnd = nullptr;
  do {
    for (HWND w : WindowsOf(L"#32768"))
      if (IsWindowVisible(w)) wnd = w;
    if (!wnd) Sleep(50);
  } while (!wnd && GetTickCount64() < end);
  if (!wnd) {
    std::fprintf(stderr, "no popup menu open\n");
    return false;
  }
  RECT r{};
  GetWindowRect(wnd, &r);
  std::printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  DWORD_PTR menu = 0;
  if (SendMessageTimeoutW(wnd, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 2000, &menu) && menu) {
    const int n = GetMenuItemCount((HMENU)menu);
    for (int i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      GetMenuStringW((HMENU)menu, (UINT)i, text, 256, MF_BYPOSITION);
      std::printf("item %s\n", Utf8(text).c_str());
    }
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int i = 1;
  while (i < argc) {
    const std::wstring op = argv[i];
    bool ok = true;
    if (op == L"dump") {
      Dump();
      ++i;
    } else if (op == L"hash") {
      Hash();
      ++i;
    } else if (op == L"clear") {
      ok = Clear();
      ++i;
    } else if (op == L"button") {
      const int next = SetButton(argc, argv, i);
      ok = next > 0;
      i = ok ? next : argc;
    } else if (op == L"post") {
      ok = Post();
      ++i;
    } else if ((op == L"wait-window" || op == L"wait-gone") && i + 2 < argc) {
      ok = op == L"wait-window" ? WaitWindow(argv[i + 1], Num(argv[i + 2]))
                                : WaitGone(argv[i + 1], Num(argv[i + 2]));
      i += 3;
    } else if (op == L"wait-free" && i + 2 < argc) {
      ok = WaitFree(argv[i + 1], Num(argv[i + 2]));
      i += 3;
    } else if (op == L"stub-setting" && i + 2 < argc) {
      ok = StubSetting(argv[i + 1], Num(argv[i + 2]));
      i += 3;
    } else if (op == L"slot" && i + 1 < argc) {
      const unsigned n = Num(argv[i + 1]);
      ok = n >= 1 && n <= (unsigned)CProfileCount;
      GTargetValue = ProfileValueName((int)n);
      GTargetFile.clear();
      i += 2;
    } else if (op == L"file" && i + 1 < argc) {
      GTargetFile = argv[i + 1];
      i += 2;
    } else if (op == L"save" && i + 1 < argc) {
      ok = SaveTo(argv[i + 1]);
      i += 2;
    } else if (op == L"load" && i + 1 < argc) {
      ok = LoadFrom(argv[i + 1]);
      i += 2;
    } else if (op == L"programs" && i + 3 < argc) {
      ok = StorePrograms(Num(argv[i + 1]), Num(argv[i + 2]), argv[i + 3]);
      i += 4;
    } else if (op == L"active-slot") {
      const long slot = ActiveSlot();
      ok = slot >= 0;
      if (ok) std::printf("active-slot %ld\n", slot);
      ++i;
    } else if (op == L"wait-slot" && i + 2 < argc) {
      ok = WaitSlot((long)Num(argv[i + 1]), Num(argv[i + 2]));
      i += 3;
    } else if (op == L"language" && i + 1 < argc) {
      ok = StoreLanguage(Num(argv[i + 1]));
      i += 2;
    } else if (op == L"style" && i + 1 < argc) {
      ok = StoreStyle(Num(argv[i + 1]));
      i += 2;
    } else if (op == L"post-to" && i + 2 < argc) {
      ok = PostTo(argv[i + 1], Num(argv[i + 2]));
      i += 3;
    } else if (op == L"send-to" && i + 2 < argc) {
      ok = SendTo(argv[i + 1], Num(argv[i + 2]));
      i += 3;
    } else if (op == L"count" && i + 1 < argc) {
      ok = Count(argv[i + 1]);
      i += 2;
    } else if (op == L"shown" && i + 1 < argc) {
      ok = Shown(argv[i + 1]);
      i += 2;
    } else if (op == L"window" && i + 1 < argc) {
      ok = Window(argv[i + 1]);
      i += 2;
    } else if (op == L"restore" && i + 1 < argc) {
      ok = Restore(argv[i + 1]);
      i += 2;
    } else if (op == L"menu" && i + 1 < argc) {
      ok = Menu(Num(argv[i + 1]));
      i += 2;
    } else {
      std::fprintf(stderr, "bad operation at argument %d\n", i);
      return 2;
    }
    if (!ok) return 1;
  }
  return 0;
}
