/*
 * Checks the form and application layer on real Win32 windows: window classes named after forms,
 * posted messages reaching handlers through ProcessMessages and Run, a system close, minimising
 * with the owning application window, timers, named mutexes and the tray icon. The global
 * Application is shared by all tests, so each test initialises it first and destroys its forms at
 * the end. The thread's queue is then drained, so a quit left by one test's Close cannot end the
 * next test's Run.
 */
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/os/Mutex.h"
#include "platform/os/win32/Win32Services.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

using namespace vcl;

namespace {

// One message id is used both by raw PostMessageW and by the library's own posting calls.
constexpr uint32_t WM_PING = wm::User + 11;

class TVclProbeForm : public TForm {
 public:
  using TForm::TForm;
  // The window class is registered under this name, which FindWindowW and FindWindowByClass then
  // look up.
  std::string ClassName() const override { return "TKovraVclProbeForm"; }
};

class Win32VclTest : public ::testing::Test {
 protected:
  void SetUp() override { Application.Initialize(); }
  void TearDown() override {
    Application.DestroyForms();
    // Leave no quit request behind for the next test's loop.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(Win32VclTest, WindowClassIsTheFormsClassNameAndOthersFindIt) {
  // The window exists as soon as CreateForm returns, since it is looked up at once.
  auto* form = Application.CreateForm<TVclProbeForm>();
  form->BorderStyle = TBorderStyle::None;
  HWND found = FindWindowW(L"TKovraVclProbeForm", nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(reinterpret_cast<THandle>(found), form->Handle());
  // The library's lookup must give the same handle as the system's.
  EXPECT_EQ(FindWindowByClass("TKovraVclProbeForm"), form->Handle());
  wchar_t cls[64] = {};
  GetClassNameW(found, cls, 64);
  EXPECT_STREQ(cls, L"TKovraVclProbeForm");
  EXPECT_FALSE(IsWindowVisible(found));  // created hidden, as the monitor needs
  form->SetCaption("Kovra");
  wchar_t text[64] = {};
  GetWindowTextW(found, text, 64);
  EXPECT_STREQ(text, L"Kovra");
  // Destroying the forms destroys the window, so the class lookup then fails.
  Application.DestroyForms();
  EXPECT_EQ(FindWindowW(L"TKovraVclProbeForm", nullptr), nullptr);
}

TEST_F(Win32VclTest, PostedMessagesReachTheHandlerThroughProcessMessagesAndRun) {
  // Keeps Run from showing the form; it is set back at the end because Application is shared
  // across tests.
  Application.ShowMainForm = false;
  auto* form = Application.CreateForm<TVclProbeForm>();
  std::string seen;
  form->SetMessageHandler(WM_PING, [&](TMessage& m) {
    seen += std::to_string(m.WParam) + ":" + std::to_string(m.LParam) + " ";
    // Closing the only form on the third message is what lets Run return.
    if (m.WParam == 3) form->Close();
  });
  // From outside, the way the other program sends it.
  ASSERT_TRUE(PostMessageW(FindWindowW(L"TKovraVclProbeForm", nullptr), WM_PING, 1, 7));
  // Only the message already posted is in the queue, so seen gets just "1:7 ".
  Application.ProcessMessages();
  EXPECT_EQ(seen, "1:7 ");
  // Two more posting paths; Run dispatches them in order, and message 3 closes the form.
  PostMessageTo(form->Handle(), WM_PING, 2, 0);
  form->PostMessage(WM_PING, 3, 0);
  Application.Run();
  EXPECT_EQ(seen, "1:7 2:0 3:0 ");
  EXPECT_TRUE(Application.Terminated());
  Application.ShowMainForm = true;
}

TEST_F(Win32VclTest, SystemCloseEndsTheLoopThroughTheForm) {
  Application.ShowMainForm = false;
  auto* form = Application.CreateForm<TVclProbeForm>();
  bool closed = false;
  form->OnClose = [&](TComponent*, TCloseAction&) { closed = true; };
  // Posted, not sent, so the close is handled inside Run's loop.
  PostMessageW(reinterpret_cast<HWND>(form->Handle()), WM_SYSCOMMAND, SC_CLOSE, 0);
  Application.Run();
  EXPECT_TRUE(closed);
  // The form decided, the system did not destroy the window on its own.
  EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(form->Handle())));
  Application.ShowMainForm = true;
}

TEST_F(Win32VclTest, MinimisingTheMainFormTakesItOffTheScreenWithTheTaskBarButton) {
  // With this off, the form is owned by a separate application window, which GW_OWNER returns.
  Application.MainFormOnTaskBar = false;
  auto* form = Application.CreateForm<TVclProbeForm>();
  form->BorderStyle = TBorderStyle::None;
  form->Show();
  HWND wnd = reinterpret_cast<HWND>(form->Handle());
  HWND app = GetWindow(wnd, GW_OWNER);
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(IsWindowVisible(wnd));
  // SendMessageW returns after the handler, so the states can be checked right away.
  SendMessageW(wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(app));
  EXPECT_FALSE(IsWindowVisible(wnd));
  // The task bar button restores both.
  SendMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(app));
  EXPECT_TRUE(IsWindowVisible(wnd));
}

TEST_F(Win32VclTest, TimerFiresInTheLoop) {
  Application.ShowMainForm = false;
  auto* form = Application.CreateForm<TVclProbeForm>();
  // Own ties the timer to the form, so it goes away with the form's destruction.
  auto* timer = form->Own<TTimer>();
  int ticks = 0;
  timer->OnTimer = [&](TComponent*) {
    if (++ticks == 3) form->Close();
  };
  // At 20 ms the third tick closes the form and Run returns, so no fourth tick can follow.
  timer->SetInterval(20);
  Application.Run();
  EXPECT_EQ(ticks, 3);
  Application.ShowMainForm = true;
}

TEST_F(Win32VclTest, NamedMutexIsSeenByASecondOpen) {
  const std::string name = "KOVRA-VCL-TEST-MUTEX";
  os::IMutexes& mutexes = os::Win32Mutexes();
  // Nothing may hold the name before the test starts.
  EXPECT_EQ(mutexes.OpenExisting(name), nullptr);
  auto first = mutexes.Create(name, true);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->AlreadyExisted());
  // The system sees the name: both the wrapper and a raw OpenMutexW find it.
  auto second = mutexes.OpenExisting(name);
  EXPECT_NE(second, nullptr);
  HANDLE raw = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"KOVRA-VCL-TEST-MUTEX");
  EXPECT_NE(raw, nullptr);
  if (raw) CloseHandle(raw);
  // Release succeeds only if the first handle owns the mutex.
  EXPECT_TRUE(first->Release());
  first.reset();
  second.reset();
  // With both wrappers dropped, the test expects the name to be gone.
  EXPECT_EQ(mutexes.OpenExisting(name), nullptr);
}

TEST_F(Win32VclTest, TrayIconComesAndGoes) {
  auto* form = Application.CreateForm<TVclProbeForm>();
  auto* tray = form->Own<TTrayIcon>();
  tray->SetHint("Kovra Advanced Mouse Driver");
  tray->SetVisible(true);
  // The shell knows the icon: changing it works only for an icon that is there.
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof(nid);
  // The icon is registered on the library's utility window, found by its class name, with the
  // tray's Id as uID.
  nid.hWnd = FindWindowW(L"KovraUtilityWindow", nullptr);
  nid.uID = static_cast<UINT>(tray->Id());
  nid.uFlags = NIF_TIP;
  lstrcpyW(nid.szTip, L"probe");
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &nid));
  tray->BalloonTitle = "Kovra";
  tray->BalloonHint = "A device arrived";
  EXPECT_TRUE(tray->ShowBalloonHint());
  // Once hidden, the shell no longer knows the icon and the balloon is refused.
  tray->SetVisible(false);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &nid));
  EXPECT_FALSE(tray->ShowBalloonHint());
}

}  // namespace
