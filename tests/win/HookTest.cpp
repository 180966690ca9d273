// kxHook.dll and TkxHook with the real system hooks: input is injected, the test thread pumps,
// and a full-screen window of the test tells what reached an application.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fakes/FakeDialogs.h"
#include "fakes/FakeMonitorData.h"
#include "fakes/FakeShell.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorWatchdog.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32Library.h"
#include "platform/os/win32/Win32Services.h"
#include "platform/os/win32/Win32SystemWatch.h"
#include "shared/kxHook.h"

namespace {

using namespace kovra;

// What the test window received.
std::vector<UINT> GWindowMessages;

// Records only button, wheel and key messages, so pointer moves never change the counts. Every
// message still goes on to DefWindowProcW.
LRESULT CALLBACK TestWindowProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) {
  switch (AMsg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      GWindowMessages.push_back(AMsg);
      break;
    default:
      break;
  }
  return DefWindowProcW(AWnd, AMsg, AW, AL);
}

// Pumps the thread's queue (which is where the system calls the low-level hooks) until ADone
// holds or ATimeoutMs have passed.
bool PumpUntil(const std::function<bool()>& ADone, DWORD ATimeoutMs) {
  // GetTickCount wraps around, but the unsigned subtraction below still gives the time elapsed.
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (ADone()) return true;
    if (GetTickCount() - start >= ATimeoutMs) return false;
    // Waits up to 10 ms for any input or message instead of spinning. The low-level hooks run only
    // while this thread pumps, so a plain sleep would hold back their calls.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// The condition never holds, so this always pumps for the full time.
void Pump(DWORD AMilliseconds) {
  PumpUntil([] { return false; }, AMilliseconds);
}

// No coordinates are given, so only the flags matter. For a wheel event AData is the signed delta
// stored in a DWORD; for an X button it names the button.
void InjectMouse(DWORD AFlags, DWORD AData = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = AFlags;
  input.mi.mouseData = AData;
  SendInput(1, &input, sizeof input);
}

void InjectKey(WORD AVK, bool AUp) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = AVK;
  input.ki.dwFlags = AUp ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

size_t CountOf(UINT AMsg) {
  size_t n = 0;
  for (UINT m : GWindowMessages) n += m == AMsg;
  return n;
}

// What a callback of the library was given.
struct TCall {
  // The user data pointer the library handed back; it must equal the recorder passed to Enable.
  void* UserData;
  int32_t Code;
  uintptr_t Message;
  DWORD Thread;
  uint32_t Flags;
  uint32_t MouseData;  // mouse events
  uint32_t VK;         // key events
};

struct TRecorder {
  std::vector<TCall> Calls;
  // The verdict the callback writes into ABlocked on every call.
  bool Block = false;
};

void KX_STDCALL RecordMouse(void* AUserData, int32_t ACode, uintptr_t AMessage, void* AData, uint8_t* ABlocked) {
  auto* recorder = static_cast<TRecorder*>(AUserData);
  const auto* e = static_cast<const TMSLLHOOKSTRUCT*>(AData);
  if (AMessage == 0x200) return;  // the pointer is wherever Xvfb has it: moves are noise here
  recorder->Calls.push_back({AUserData, ACode, AMessage, GetCurrentThreadId(), e->flags, e->mouseData, 0});
  // A nonzero Blocked on entry is marked with the code -1000, so the Code == 0 checks fail.
  if (*ABlocked != 0) recorder->Calls.back().Code = -1000;  // the library must clear Blocked first
  *ABlocked = recorder->Block ? 1 : 0;
}

void KX_STDCALL RecordKey(void* AUserData, int32_t ACode, uintptr_t AMessage, void* AData, uint8_t* ABlocked) {
  auto* recorder = static_cast<TRecorder*>(AUserData);
  const auto* e = static_cast<const TKBDLLHOOKSTRUCT*>(AData);
  recorder->Calls.push_back({AUserData, ACode, AMessage, GetCurrentThreadId(), e->flags, 0, e->vkCode});
  *ABlocked = recorder->Block ? 1 : 0;
}

// One window for all hook tests: creating and destroying a full-screen window costs Wine
// seconds. It covers the screen, so every click lands on it wherever the pointer is.
HWND TestWindow() {
  // The static is initialised on the first call only, so the class is registered and the window is
  // created once. A failed creation stays nullptr for every later test, which SetUp asserts.
  static HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TestWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KovraHookTestWindow";
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    RegisterClassW(&wc);
    // A topmost popup the size of the screen, so clicks land on it wherever the pointer is.
    return CreateWindowExW(WS_EX_TOPMOST, L"KovraHookTestWindow", L"hook test", WS_POPUP | WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                           wc.hInstance, nullptr);
  }();
  return window;
}

class HookWindowTest : public ::testing::Test {
 protected:
  // Taking the foreground and focus sends injected keys to this window. The 100 ms pump lets input
  // left by an earlier test arrive before the record is cleared.
  void SetUp() override {
    ASSERT_NE(TestWindow(), nullptr);
    SetForegroundWindow(TestWindow());
    SetFocus(TestWindow());
    Pump(100);
    GWindowMessages.clear();
  }

  // Drains late input so it is not counted by the next test.
  void TearDown() override { Pump(50); }

  // A left click with nothing hooked reaches the window: the baseline of every "swallowed".
  void ExpectClickReachesWindow() {
    GWindowMessages.clear();
    InjectMouse(MOUSEEVENTF_LEFTDOWN);
    InjectMouse(MOUSEEVENTF_LEFTUP);
    // Waits for the release and then checks the press, so the test fails if either is missing.
    EXPECT_TRUE(PumpUntil([] { return CountOf(WM_LBUTTONUP) == 1; }, 3000));
    EXPECT_EQ(CountOf(WM_LBUTTONDOWN), 1u);
  }
};

class HookLibraryTest : public HookWindowTest {
 protected:
  os::TLibraryHandle FLibrary = nullptr;
  TEnableHookProc FEnableKeyboard = nullptr;
  TDisableHookProc FDisableKeyboard = nullptr;
  TEnableHookProc FEnableMouse = nullptr;
  TDisableHookProc FDisableMouse = nullptr;
  TRecorder FRecorder;

  // The library is loaded by full path from the program folder. All four exports must be found, or
  // TearDown would call null pointers.
  void SetUp() override {
    HookWindowTest::SetUp();
    auto& loader = os::Win32LibraryLoader();
    FLibrary = loader.Load(os::ProgramFolder() + kxHookDLLName);
    ASSERT_NE(FLibrary, nullptr) << os::ProgramFolder();
    FEnableKeyboard = reinterpret_cast<TEnableHookProc>(loader.GetProc(FLibrary, kxHookExportEnableKeyboard));
    FDisableKeyboard = reinterpret_cast<TDisableHookProc>(loader.GetProc(FLibrary, kxHookExportDisableKeyboard));
    FEnableMouse = reinterpret_cast<TEnableHookProc>(loader.GetProc(FLibrary, kxHookExportEnableMouse));
    FDisableMouse = reinterpret_cast<TDisableHookProc>(loader.GetProc(FLibrary, kxHookExportDisableMouse));
    ASSERT_TRUE(FEnableKeyboard && FDisableKeyboard && FEnableMouse && FDisableMouse);
  }

  // Both hooks are disabled before the library is freed. The whole step is skipped when a test has
  // already freed the library and set FLibrary to null.
  void TearDown() override {
    if (FLibrary) {
      FDisableKeyboard();
      FDisableMouse();
      os::Win32LibraryLoader().Free(FLibrary);
    }
    HookWindowTest::TearDown();
  }
};

TEST_F(HookLibraryTest, MouseCallbackGetsEveryButtonEventOnTheEnablingThread) {
  ASSERT_NE(FEnableMouse(&RecordMouse, &FRecorder, 0), 0);
  InjectMouse(MOUSEEVENTF_LEFTDOWN);
  InjectMouse(MOUSEEVENTF_LEFTUP);
  InjectMouse(MOUSEEVENTF_XDOWN, XBUTTON1);
  InjectMouse(MOUSEEVENTF_XUP, XBUTTON1);
  // -WHEEL_DELTA is stored as 0xFFFFFF88 and sent as mouseData. The hook reports 0xFF880000, whose
  // HIWORD read as int16 is -120, as expected below.
  InjectMouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-WHEEL_DELTA));
  // Waiting for at least 5 calls and then asserting exactly 5 catches extra calls; moves are
  // dropped by RecordMouse, so they cannot add to the count.
  ASSERT_TRUE(PumpUntil([&] { return FRecorder.Calls.size() >= 5; }, 3000)) << FRecorder.Calls.size();

  const struct {
    uintptr_t Message;
    int16_t High;
  } expected[] = {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {WM_XBUTTONDOWN, 1}, {WM_XBUTTONUP, 1}, {WM_MOUSEWHEEL, -120}};
  ASSERT_EQ(FRecorder.Calls.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const TCall& c = FRecorder.Calls[i];
    EXPECT_EQ(c.UserData, &FRecorder) << i;
    EXPECT_EQ(c.Code, 0) << i;
    EXPECT_EQ(c.Message, expected[i].Message) << i;
    EXPECT_EQ(static_cast<int16_t>(HIWORD(c.MouseData)), expected[i].High) << i;
    // SendInput marks its events as injected, and the flag reaches the callback unchanged.
    EXPECT_EQ(c.Flags & LLMHF_INJECTED, static_cast<uint32_t>(LLMHF_INJECTED)) << i;
    // Low-level hooks are called on the thread that installed them, and only while it pumps.
    EXPECT_EQ(c.Thread, GetCurrentThreadId()) << i;
  }
  // Passed on: the window saw them.
  EXPECT_TRUE(PumpUntil([] { return CountOf(WM_MOUSEWHEEL) == 1; }, 3000));
  EXPECT_EQ(CountOf(WM_LBUTTONDOWN), 1u);
  EXPECT_EQ(CountOf(WM_XBUTTONUP), 1u);
}

TEST_F(HookLibraryTest, BlockedMouseEventsNeverReachTheWindow) {
  ASSERT_NE(FEnableMouse(&RecordMouse, &FRecorder, 0), 0);
  FRecorder.Block = true;
  InjectMouse(MOUSEEVENTF_LEFTDOWN);
  InjectMouse(MOUSEEVENTF_LEFTUP);
  InjectMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
  ASSERT_TRUE(PumpUntil([&] { return FRecorder.Calls.size() >= 3; }, 3000));
  // Extra time for any event that got through; the window must still have seen nothing.
  Pump(300);
  EXPECT_TRUE(GWindowMessages.empty()) << GWindowMessages.size();

  FRecorder.Block = false;
  // Unblocking and clicking again shows the window was able to receive, so the empty record above
  // came from blocking.
  ExpectClickReachesWindow();
}

TEST_F(HookLibraryTest, KeyboardCallbackSeesPressAndReleaseAndCanSwallow) {
  ASSERT_NE(FEnableKeyboard(&RecordKey, &FRecorder, 0), 0);
  InjectKey(VK_F13, false);
  InjectKey(VK_F13, true);
  ASSERT_TRUE(PumpUntil([&] { return FRecorder.Calls.size() >= 2; }, 3000));
  ASSERT_EQ(FRecorder.Calls.size(), 2u);
  EXPECT_EQ(FRecorder.Calls[0].VK, static_cast<uint32_t>(VK_F13));
  EXPECT_EQ(FRecorder.Calls[0].Message, static_cast<uintptr_t>(WM_KEYDOWN));
  // The press has LLKHF_UP clear and the release has it set.
  EXPECT_EQ(FRecorder.Calls[0].Flags & LLKHF_UP, 0u);
  EXPECT_EQ(FRecorder.Calls[1].Message, static_cast<uintptr_t>(WM_KEYUP));
  EXPECT_EQ(FRecorder.Calls[1].Flags & LLKHF_UP, static_cast<uint32_t>(LLKHF_UP));
  EXPECT_EQ(FRecorder.Calls[1].Thread, GetCurrentThreadId());
  // Passed on, they reach the focused window: the baseline for the swallowed keys below.
  EXPECT_TRUE(PumpUntil([] { return CountOf(WM_KEYUP) == 1; }, 3000));
  EXPECT_EQ(CountOf(WM_KEYDOWN), 1u);

  // Old calls and messages are cleared so only the swallowed 'K' press and release are counted.
  FRecorder.Calls.clear();
  FRecorder.Block = true;
  GWindowMessages.clear();
  InjectKey('K', false);
  InjectKey('K', true);
  ASSERT_TRUE(PumpUntil([&] { return FRecorder.Calls.size() >= 2; }, 3000));
  Pump(300);
  EXPECT_EQ(CountOf(WM_KEYDOWN) + CountOf(WM_KEYUP), 0u);
}

TEST_F(HookLibraryTest, DisabledHookCallsNothingAndSwallowsNothing) {
  // Block is set before enabling, so a hook still installed after disabling would swallow the
  // click and ExpectClickReachesWindow would fail.
  FRecorder.Block = true;
  ASSERT_NE(FEnableMouse(&RecordMouse, &FRecorder, 0), 0);
  FDisableMouse();
  ExpectClickReachesWindow();
  EXPECT_TRUE(FRecorder.Calls.empty());
}

TEST_F(HookLibraryTest, EnablingAgainReplacesTheCallback) {
  TRecorder second;
  ASSERT_NE(FEnableMouse(&RecordMouse, &FRecorder, 0), 0);
  // A second enable with another recorder; only that recorder may receive calls afterwards.
  ASSERT_NE(FEnableMouse(&RecordMouse, &second, 0), 0);
  InjectMouse(MOUSEEVENTF_LEFTDOWN);
  InjectMouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return second.Calls.size() >= 2; }, 3000));
  Pump(100);
  EXPECT_TRUE(FRecorder.Calls.empty());
  EXPECT_EQ(second.Calls.size(), 2u);
}

TEST_F(HookLibraryTest, UnloadingWithoutDisablingRemovesTheHooks) {
  FRecorder.Block = true;
  ASSERT_NE(FEnableMouse(&RecordMouse, &FRecorder, 0), 0);
  ASSERT_NE(FEnableKeyboard(&RecordKey, &FRecorder, 0), 0);
  // The library is freed without disabling first. FLibrary is set to null so TearDown does not
  // call into the unloaded library.
  os::Win32LibraryLoader().Free(FLibrary);
  FLibrary = nullptr;
  // No other reference keeps the module loaded, so it is really unmapped.
  ASSERT_EQ(GetModuleHandleW(L"kxHook.dll"), nullptr);
  // A hook left behind would call into unmapped code or swallow the click.
  ExpectClickReachesWindow();
  InjectKey(VK_F13, false);
  InjectKey(VK_F13, true);
  Pump(200);
  EXPECT_TRUE(FRecorder.Calls.empty());
}

// ---- The component on the real library -----------------------------------------------------

TEST_F(HookWindowTest, ComponentSwallowsFilteredKeysAndLeavesInjectedClicksAlone) {
  fakes::TFakeDialogs dialogs;
  TkxHook hook(nullptr, &os::Win32LibraryLoader(), &dialogs, os::ProgramFolder());
  // The library is found in the program folder, so no error dialog is shown.
  ASSERT_TRUE(hook.DLLLoaded());
  EXPECT_TRUE(dialogs.Shown.empty());

  std::vector<std::vector<int32_t>> keys;
  hook.OnHookKeyboardKey = [&](int32_t AKey, int32_t AState, int32_t AExt, bool& ABlocked, uint32_t) {
    keys.push_back({AKey, AState, AExt});
    ABlocked = true;
  };
  // Two keyboard filters, for 124 and 126. The injected VK_F15 is 126, so the second filter
  // matches it.
  for (int32_t vk : {124, 126}) {
    auto object = std::make_unique<TKeyBoardHookDetailObject>();
    object->FKeyBoardHookDetail = {vk, 0, 0, 0};
    hook.AddKeyboardHookObject(std::move(object));
  }
  int buttons = 0;
  hook.OnHookMouseButton = [&](TMouseButtons, int32_t, bool& ABlocked) {
    ++buttons;
    ABlocked = true;
  };
  auto left = std::make_unique<TMouseHookDetailObject>();
  // A filter for a left click, used to show that even a matching filter does not report injected
  // clicks.
  left->FMouseHookDetail = {LCLICK, MouseStates({LBUTTONDOWN, LBUTTONUP}), BUTTON_NONE, HOOK_DOWN};
  hook.AddMouseHookObject(std::move(left));
  hook.StartHookKeyboard();
  hook.StartHookMouse();

  InjectKey(VK_F15, false);
  InjectKey(VK_F15, true);
  ASSERT_TRUE(PumpUntil([&] { return keys.size() >= 2; }, 3000));
  // The state is 1 for the press and 0 for the release; the extended flag is 0 for both.
  EXPECT_EQ(keys, (std::vector<std::vector<int32_t>>{{126, 1, 0}, {126, 0, 0}}));
  Pump(200);
  EXPECT_EQ(CountOf(WM_KEYDOWN) + CountOf(WM_KEYUP), 0u);

  // The monitor's own synthesised clicks must not be taken for the user's.
  ExpectClickReachesWindow();
  // The filter leaves injected clicks alone, so the handler is never called and the click is not
  // blocked.
  EXPECT_EQ(buttons, 0);
}

TEST_F(HookWindowTest, ComponentDestroyedWhileHookedLeavesNoHookBehind) {
  {
    fakes::TFakeDialogs dialogs;
    TkxHook hook(nullptr, &os::Win32LibraryLoader(), &dialogs, os::ProgramFolder());
    ASSERT_TRUE(hook.DLLLoaded());
    // The handler blocks every button, so a hook left behind after destruction would swallow the
    // baseline click below.
    hook.OnHookMouseAllButton = [](TMouseButtons, int32_t, int16_t, bool& ABlocked) { ABlocked = true; };
    hook.StartHookMouse();
  }
  // The component's destructor unhooked and unloaded the library even though StopHookMouse was
  // never called.
  EXPECT_EQ(GetModuleHandleW(L"kxHook.dll"), nullptr);
  ExpectClickReachesWindow();
}

// The library is taken from the given folder only: with it missing there, a copy planted in the
// current folder is not loaded, and the user is told once.
TEST(HookBindingTest, MissingLibraryIsReportedAndAPlantedCopyIsIgnored) {
  const std::string base = os::ProgramFolder();
  const std::string missing = base + "hook-missing\\";
  const std::string planted = base + "hook-planted\\";
  ASSERT_TRUE(os::CreateDir(missing));
  ASSERT_TRUE(os::CreateDir(planted));
  const auto image = os::ReadWholeFile(base + kxHookDLLName);
  ASSERT_TRUE(image);
  ASSERT_TRUE(os::WriteWholeFile(planted + kxHookDLLName, image->data(), image->size()));

  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  // The current folder now holds a copy of the library, where a plain name search could find it.
  ASSERT_TRUE(SetCurrentDirectoryW(os::Widen(planted).c_str()));
  fakes::TFakeDialogs dialogs;
  {
    TkxHook hook(nullptr, &os::Win32LibraryLoader(), &dialogs, missing);
    EXPECT_FALSE(hook.DLLLoaded());
    // The planted copy was not loaded.
    EXPECT_EQ(GetModuleHandleW(L"kxHook.dll"), nullptr);
    // Starting hooks on a component without its library must not show another dialog: exactly one
    // is expected below.
    hook.StartHookMouse();
    hook.StartHookKeyboard();
  }
  // The folder is restored before the asserts below, which may end the test early.
  SetCurrentDirectoryW(previous);
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Text, "kxHook.dll can not be found!");
  EXPECT_EQ(dialogs.Shown[0].Caption, "Error");
  EXPECT_EQ(dialogs.Shown[0].Flags, static_cast<uint32_t>(MB_ICONERROR));
}

// ---- The watchdog on the real library --------------------------------------------------------

// The program's loader, with the module it hands out kept: the test reaches into the library the
// monitor loaded, as the system would, without the monitor knowing.
class TLoaderSeam final : public os::ILibraryLoader {
 public:
  // Keeps the last module loaded so the test can reach into the same library the component uses.
  os::TLibraryHandle Load(const std::string& AFullPath) override {
    Module = os::Win32LibraryLoader().Load(AFullPath);
    return Module;
  }
  void* GetProc(os::TLibraryHandle ALibrary, const char* AName) override {
    return os::Win32LibraryLoader().GetProc(ALibrary, AName);
  }
  void Free(os::TLibraryHandle ALibrary) override { os::Win32LibraryLoader().Free(ALibrary); }

  // Removes both hooks the way the system does after a call that took too long.
  void RemoveHooksBehindTheBack() {
    // The export gives the library's own hook handles. Unhooking them directly leaves the library
    // believing both hooks are still installed.
    auto handles = reinterpret_cast<THookHandlesProc>(GetProc(Module, kxHookExportHookHandles));
    ASSERT_NE(handles, nullptr);
    void* keyboard = nullptr;
    void* mouse = nullptr;
    handles(&keyboard, &mouse);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(UnhookWindowsHookEx(static_cast<HHOOK>(keyboard)));
    EXPECT_TRUE(UnhookWindowsHookEx(static_cast<HHOOK>(mouse)));
  }
  os::TLibraryHandle Module = nullptr;
};

TEST_F(HookWindowTest, WatchdogInstallsHooksRemovedBehindItsBackAgain) {
  // The back button holds Shift.
  auto profile = std::make_unique<TMouseProfileInfoEx>();
  fakes::SetDefaults(*profile);
  // ButtonFuncInfo is indexed from zero while the button constants start at one.
  TBUTTONFUNCINFO& back = profile->ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
  back = TBUTTONFUNCINFO{};
  back.nFunctionType = FunctionType::SingleKey;
  back.SingleKey.nKeyValue1 = VK_LSHIFT;

  TLoaderSeam loader;
  fakes::TFakeDialogs dialogs;
  fakes::FakeShell shell;
  std::vector<std::string> debug;
  TkxHook hook(nullptr, &loader, &dialogs, os::ProgramFolder());
  ASSERT_TRUE(hook.DLLLoaded());
  // The key-mapping callback routes back into the engine itself.
  TMonitorEngine engine(*profile, os::Win32Input(), shell, os::Win32Pump(),
                        [&](uintptr_t AButton, intptr_t AState) { engine.KeyMapping(AButton, AState); },
                        [&](const std::string& AText) { debug.push_back(AText); });
  hook.OnHookMouseButton = [&](TMouseButtons AButton, int32_t AState, bool& ABlocked) {
    engine.HookMouseButton(AButton, AState, ABlocked);
  };
  hook.OnHookKeyboardKey = [&](int32_t AKey, int32_t AState, int32_t AExtended, bool& ABlocked, uint32_t) {
    engine.HookKeyboardKey(AKey, AState, AExtended, ABlocked);
  };
  int notices = 0;
  TMonitorWatchdog::TEnv env;
  env.Engine = &engine;
  env.Hook = &hook;
  env.Watch = &os::Win32SystemWatch();
  env.Notify = [&] { ++notices; };
  env.Debug = [&](const std::string& AText) { debug.push_back(AText); };
  TMonitorWatchdog watchdog(std::move(env));
  watchdog.Start();
  ASSERT_TRUE(watchdog.Status().KeyboardInstalled);
  ASSERT_TRUE(watchdog.Status().MouseInstalled);

  // Something held: the back button's press as the hook reports it (the system marks injected
  // clicks, which the filter rightly leaves alone, so the hook's verdict is played here).
  bool blocked = false;
  // The engine is called directly with the back button's press; it blocks the press and starts
  // holding Shift, which the wait below confirms from the system's key state.
  engine.HookMouseButton(XCLICK4, 1, blocked);
  ASSERT_TRUE(blocked);
  ASSERT_TRUE(PumpUntil([] { return (GetAsyncKeyState(VK_LSHIFT) & 0x8000) != 0; }, 3000));

  loader.RemoveHooksBehindTheBack();
  // The filter's last mouse run time before the removal; it must not change while the hooks are
  // gone.
  const uint32_t lastRun = hook.FilterRuns().MouseTime;
  Pump(1200);  // input from now on is more than the threshold after the hooks last ran
  // Real input arriving while no hook is called is what the watchdog takes as the hooks being
  // lost.
  InjectMouse(MOUSEEVENTF_MOVE);
  InjectKey('A', false);
  InjectKey('A', true);
  // The watchdog reports the loss through Debug with a line containing "stopped calling".
  const auto lost = [&] {
    for (const auto& line : debug)
      if (line.find("stopped calling") != std::string::npos) return true;
    return false;
  };
  // Allows three watchdog periods for the loss to be noticed.
  ASSERT_TRUE(PumpUntil(lost, 3 * watchdog::PeriodMs)) << "raw input came, the hooks were not called";
  EXPECT_EQ(hook.FilterRuns().MouseTime, lastRun) << "the removed hook was still called";
  EXPECT_EQ(watchdog.Status().Reinstalls, 1u);
  EXPECT_EQ(notices, 1);
  // The reinstall released the held Shift and ended the engine's hold.
  EXPECT_EQ(GetAsyncKeyState(VK_LSHIFT) & 0x8000, 0) << "Shift was left down";
  EXPECT_FALSE(engine.Executor().IsHolding());

  // The new hooks are called: a click passes through them to the window.
  const uint32_t calls = hook.FilterRuns().MouseTime;
  Pump(20);
  ExpectClickReachesWindow();
  EXPECT_NE(hook.FilterRuns().MouseTime, calls);
  // The watchdog is stopped before the hooks it watches are removed.
  watchdog.Stop();
  hook.StopHookMouse();
  hook.StopHookKeyboard();
}

}  // namespace
