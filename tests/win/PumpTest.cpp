#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/win32/Win32Services.h"

namespace {

constexpr UINT WM_SENT_PROBE = WM_APP + 1;
constexpr UINT WM_POSTED_PROBE = WM_APP + 2;

std::atomic<bool> gInWait{false};
std::atomic<int> gSentHandled{0};
std::atomic<bool> gSentHandledInWait{false};
std::vector<std::pair<UINT, WPARAM>> gDispatched;  // GUI thread only

LRESULT CALLBACK ProbeProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  if (AMsg == WM_SENT_PROBE) {
    gSentHandledInWait = gInWait.load();
    ++gSentHandled;
    return 42;
  }
  if (AMsg == WM_POSTED_PROBE) {
    gDispatched.emplace_back(AMsg, AWParam);
    return 0;
  }
  return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

// A message-only window of the test's thread, and a clean slate of probe records.
class Win32PumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KovraPumpProbe";
    RegisterClassW(&wc);  // fails harmlessly when a previous test registered it
    FWnd = CreateWindowExW(0, L"KovraPumpProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(FWnd, nullptr);
    gInWait = false;
    gSentHandled = 0;
    gSentHandledInWait = false;
    gDispatched.clear();
  }
  void TearDown() override {
    if (FWnd) DestroyWindow(FWnd);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_APP, WM_APP + 10, PM_REMOVE)) {
    }
  }
  HWND FWnd = nullptr;
};

TEST_F(Win32PumpTest, WaitAnswersSentMessagesButLeavesPostedOnesQueued) {
  HANDLE waiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> answered{false};
  std::atomic<bool> answeredDuringWait{false};
  DWORD_PTR reply = 0;
  std::thread sender([&] {
    WaitForSingleObject(waiting, 10000);
    // A time-out instead of a plain send: if the wait did not serve it, the test fails instead
    // of hanging on a thread that no longer pumps.
    answered = SendMessageTimeoutW(FWnd, WM_SENT_PROBE, 0, 0, SMTO_NORMAL, 10000, &reply) != 0;
    answeredDuringWait = gInWait.load();
  });

  PostMessageW(FWnd, WM_POSTED_PROBE, 1, 0);
  gInWait = true;
  SetEvent(waiting);
  const auto start = std::chrono::steady_clock::now();
  os::Win32Pump().Wait(2000);
  const auto waited = std::chrono::steady_clock::now() - start;
  gInWait = false;
  sender.join();
  CloseHandle(waiting);

  EXPECT_TRUE(answered);
  EXPECT_EQ(reply, 42u);
  EXPECT_EQ(gSentHandled, 1);
  EXPECT_TRUE(gSentHandledInWait);
  EXPECT_TRUE(answeredDuringWait);
  EXPECT_GE(waited, std::chrono::milliseconds(2000));

  EXPECT_TRUE(gDispatched.empty());
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, FWnd, WM_POSTED_PROBE, WM_POSTED_PROBE, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
}

std::atomic<int> gHookCalls{0};
std::atomic<int> gHookCallsInWait{0};

LRESULT CALLBACK KeyboardProbe(int ACode, WPARAM AWParam, LPARAM ALParam) {
  if (ACode == HC_ACTION && reinterpret_cast<const KBDLLHOOKSTRUCT*>(ALParam)->vkCode == VK_F24) {
    ++gHookCalls;
    if (gInWait) ++gHookCallsInWait;
  }
  return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

// The reason for the wait: a low-level hook installed by the waiting thread keeps being called,
// so the system's input is not held up by the monitor's key steps and delays.
TEST_F(Win32PumpTest, WaitServesLowLevelHookCalls) {
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardProbe, GetModuleHandleW(nullptr), 0);
  ASSERT_NE(hook, nullptr);
  gHookCalls = 0;
  gHookCallsInWait = 0;
  HANDLE waiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread typist([&] {
    WaitForSingleObject(waiting, 10000);
    keybd_event(VK_F24, 0, 0, 0);
    keybd_event(VK_F24, 0, KEYEVENTF_KEYUP, 0);
  });
  gInWait = true;
  SetEvent(waiting);
  os::Win32Pump().Wait(2000);
  gInWait = false;
  typist.join();
  UnhookWindowsHookEx(hook);
  CloseHandle(waiting);

  EXPECT_EQ(gHookCalls, 2);
  EXPECT_EQ(gHookCallsInWait, 2);
}

TEST_F(Win32PumpTest, ProcessMessagesDispatchesPostedMessagesAndStopsAtQuit) {
  PostMessageW(FWnd, WM_POSTED_PROBE, 1, 0);
  PostMessageW(FWnd, WM_POSTED_PROBE, 2, 0);
  os::Win32Pump().ProcessMessages();
  EXPECT_EQ(gDispatched, (std::vector<std::pair<UINT, WPARAM>>{{WM_POSTED_PROBE, 1}, {WM_POSTED_PROBE, 2}}));

  // A quit ends the pump; it is handed back for the loop further out, with what came after it.
  gDispatched.clear();
  PostMessageW(FWnd, WM_POSTED_PROBE, 3, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 7, 0);
  PostMessageW(FWnd, WM_POSTED_PROBE, 4, 0);
  os::Win32Pump().ProcessMessages();
  EXPECT_EQ(gDispatched, (std::vector<std::pair<UINT, WPARAM>>{{WM_POSTED_PROBE, 3}}));

  std::vector<std::pair<UINT, WPARAM>> left;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_POSTED_PROBE || msg.message == WM_QUIT) left.emplace_back(msg.message, msg.wParam);
  EXPECT_EQ(left, (std::vector<std::pair<UINT, WPARAM>>{{WM_POSTED_PROBE, 4}, {WM_QUIT, 7}}));
}

}  // namespace
