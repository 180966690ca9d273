// The hooks' watchdog and the held-input check on the real monitor form, engine and executor:
// the fake hook library plays the system's hooks (and their silent removal), the fake system
// watch the devices' raw reports and the session's events, and the headless widget set's clock
// is the one both are stamped with. What counts is what is down at the end, by the input's own
// account.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fakes/FakeApplicationPump.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeHookLibrary.h"
#include "fakes/FakeInput.h"
#include "fakes/FakeMonitorData.h"
#include "fakes/FakeSceneHost.h"
#include "fakes/FakeShell.h"
#include "fakes/FakeSystemWatch.h"
#include "fakes/HeadlessPlatform.h"
#include "monitor/KovraExMonitorMain.h"
#include "monitor/MonitorWatchdog.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgLang.h"

namespace {

using namespace kovra;
namespace rb = os::rawbutton;

constexpr uint8_t LeftShiftKey = 160;

// ---- The decision alone ---------------------------------------------------------------------

TEST(HookLost, InputWellAfterTheLastCallMeansTheHookIsGone) {
  const struct {
    const char* Case;
    bool Installed;
    uint32_t LastRun;
    bool HasInput;
    uint32_t LastInput;
    bool Lost;
  } cases[] = {
      {"no input since", true, 5000, false, 0, false},
      {"input before the last call", true, 5000, true, 4000, false},
      {"input just after the last call", true, 5000, true, 5900, false},
      {"input exactly the threshold after", true, 5000, true, 6000, false},
      {"input more than the threshold after", true, 5000, true, 6001, true},
      {"long after", true, 5000, true, 600000, true},
      {"not installed: nothing to lose", false, 5000, true, 600000, false},
      {"across the counter's wrap", true, 0xFFFFFF00u, true, 0x00000400u, true},
      {"across the wrap, within the threshold", true, 0xFFFFFF00u, true, 0x00000100u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    THookWatch watch;
    watch.Installed = c.Installed;
    watch.LastRun = c.LastRun;
    watch.HasInput = c.HasInput;
    watch.LastInput = c.LastInput;
    EXPECT_EQ(HookLost(watch), c.Lost);
  }
}

// ---- On the monitor --------------------------------------------------------------------------

class MonitorWatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::UseWidgetSet(&FWidgets);
    FWidgets.AdvanceTime(100000);
    FWatch.Clock = [this] { return static_cast<uint32_t>(FWidgets.Now()); };
    FFolder = (std::filesystem::temp_directory_path() / "kovra-watchdog-test").string() + "/";
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override {
    vcl::Application.DestroyForms();
    vg::ActivateLangTable(nullptr);
    fakes::UseWidgetSet(nullptr);
  }

  // The back button (X1) holds Shift while it is down, the forward button (X2) keeps its click.
  void ShiftOnBack() {
    TBUTTONFUNCINFO& back = FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
    back = TBUTTONFUNCINFO{};
    back.nFunctionType = FunctionType::SingleKey;
    back.SingleKey.nKeyValue1 = LeftShiftKey;
    *FData.Stored = *FData.Live;
  }

  TKovraMonitorMainForm& Start() {
    vcl::Application.Initialize();
    TMonitorEnv env = fakes::MonitorTestEnv(FData, FInput, FShell, FPump, FLibrary, FDialogs, FFolder);
    env.DebugOutput = [this](const std::string& AText) { FDebug.push_back(AText); };
    env.SystemWatch = &FWatch;
    env.CreateSceneHost = [](vg::TvgScene& AScene, vcl::TForm&) -> std::unique_ptr<vg::TvgSceneHost> {
      return std::make_unique<fakes::TFakeSceneHost>(&AScene);
    };
    FForm = vcl::Application.CreateForm<TKovraMonitorMainForm>(std::move(env));
    return *FForm;
  }

  uint32_t Now() const { return static_cast<uint32_t>(FWidgets.Now()); }

  // A physical event as the system makes it: the device's raw report first, then the hooks.
  bool Button(uint16_t ARawFlag, uintptr_t AMessage, int16_t AHighWord = 0) {
    FWatch.MouseInput(ARawFlag);
    TMSLLHOOKSTRUCT event;
    event.mouseData = static_cast<uint32_t>(static_cast<uint16_t>(AHighWord)) << 16;
    event.time = Now();
    return FLibrary.SendMouse(AMessage, event);
  }
  bool BackDown() { return Button(rb::X1Down, mousemsg::XButtonDown, 1); }
  bool BackUp() { return Button(rb::X1Up, mousemsg::XButtonUp, 1); }
  void Move() { Button(0, mousemsg::Move); }
  bool Key(uint32_t AVirtualKey, bool ADown) {
    FWatch.KeyInput(static_cast<uint16_t>(AVirtualKey), !ADown);
    TKBDLLHOOKSTRUCT event;
    event.vkCode = AVirtualKey;
    event.flags = ADown ? 0 : kbdflags::Up;
    event.time = Now();
    return FLibrary.SendKey(event);
  }

  // Lets AMilliseconds pass; the timers due run.
  void Pass(uint32_t AMilliseconds) {
    FWidgets.AdvanceTime(AMilliseconds);
    vcl::Application.ProcessMessages();
  }
  int Count(const std::string& AText) const {
    int n = 0;
    for (const auto& line : FDebug) n += line.find(AText) != std::string::npos;
    return n;
  }
  size_t Enables(const char* AExport) const {
    size_t n = 0;
    for (const auto& call : FLibrary.Calls) n += call == AExport;
    return n;
  }

  fakes::THeadlessWidgetSet FWidgets;
  fakes::TFakeMonitorData FData;
  fakes::FakeInput FInput;
  fakes::FakeShell FShell;
  fakes::FakeApplicationPump FPump;
  fakes::TFakeHookLibrary FLibrary;
  fakes::TFakeDialogs FDialogs;
  fakes::TFakeSystemWatch FWatch;
  std::vector<std::string> FDebug;
  std::string FFolder;
  TKovraMonitorMainForm* FForm = nullptr;
};

TEST_F(MonitorWatchdogTest, MouseIsHookedOnlyWhileAButtonIsTakenOver) {
  // The defaults: every button native. Only the keyboard is hooked (the chord), and only its
  // raw input is watched: the pointer's moves cost the monitor nothing.
  auto& form = Start();
  EXPECT_EQ(FLibrary.MouseCallback, nullptr);
  EXPECT_NE(FLibrary.KeyboardCallback, nullptr);
  EXPECT_TRUE(FWatch.WatchingKeyboard);
  EXPECT_FALSE(FWatch.WatchingMouse);
  EXPECT_FALSE(form.Watchdog().Status().MouseInstalled);

  const struct {
    const char* Case;
    bool TakeOverBack;
    bool Hooked;
  } reloads[] = {
      {"a reload that takes the back button over hooks the mouse", true, true},
      {"one that keeps it so keeps the hook", true, true},
      {"one that gives every button back removes it", false, false},
  };
  for (const auto& r : reloads) {
    SCOPED_TRACE(r.Case);
    fakes::SetDefaults(*FData.Stored);
    if (r.TakeOverBack) FData.StoredButton(XCLICK4).nFunctionType = FunctionType::ComboKey;
    FForm->PostMessage(WM_PROFILECHANGED);
    vcl::Application.ProcessMessages();
    EXPECT_EQ(FLibrary.MouseCallback != nullptr, r.Hooked);
    EXPECT_EQ(FWatch.WatchingMouse, r.Hooked);
    EXPECT_EQ(form.Watchdog().Status().MouseInstalled, r.Hooked);
    EXPECT_NE(FLibrary.KeyboardCallback, nullptr);
  }
}

TEST_F(MonitorWatchdogTest, IdleMonitorRunsNoTimer) {
  ShiftOnBack();
  auto& form = Start();
  EXPECT_FALSE(form.Watchdog().TimerRunning());
  Pass(60000);
  EXPECT_FALSE(form.Watchdog().TimerRunning());
  // Input arms the check; once a period has passed without input it stops again.
  Move();
  EXPECT_TRUE(form.Watchdog().TimerRunning());
  Pass(watchdog::PeriodMs);
  Pass(watchdog::PeriodMs);
  EXPECT_FALSE(form.Watchdog().TimerRunning());
  EXPECT_EQ(FWidgets.ActiveTimers(), 0u);
}

// Loss, recovery and what the user is told, tick by tick.
TEST_F(MonitorWatchdogTest, LostHooksAreFoundAndInstalledAgain) {
  ShiftOnBack();
  auto& form = Start();
  const size_t mouseInstalls = Enables(kxHookExportEnableMouse);

  const struct {
    const char* Case;
    bool AliveFirst;   // input the hooks (if alive) are called for
    bool Drop;         // then the system removes them
    uint32_t InputAt;  // and input comes this long after
    bool Reinstalled;
    size_t Balloons;   // shown so far
  } steps[] = {
      {"input with the hooks alive", true, false, 500, false, 0},
      {"hooks dropped, input within the threshold of their last call", true, true, 900, false, 0},
      {"input beyond it: found lost, installed again, the user told", false, false, 600, true, 1},
      {"lost again at once: installed again, the user not told twice", true, true, 1500, true, 1},
      {"and again", true, true, 1500, true, 1},
      {"alive again", true, false, 1500, false, 1},
  };
  uint32_t reinstalls = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Case);
    if (s.AliveFirst) Move();
    if (s.Drop) FLibrary.DropHooks();
    Pass(s.InputAt);
    Move();
    Pass(watchdog::PeriodMs);
    if (s.Reinstalled) ++reinstalls;
    EXPECT_EQ(form.Watchdog().Status().Reinstalls, reinstalls);
    EXPECT_EQ(Count("stopped calling"), static_cast<int>(reinstalls)) << "the debug output tells every loss";
    EXPECT_EQ(FWidgets.Balloons.size(), s.Balloons);
    EXPECT_EQ(Enables(kxHookExportEnableMouse), mouseInstalls + reinstalls);
  }
  ASSERT_FALSE(FWidgets.Balloons.empty());
  EXPECT_EQ(FWidgets.Balloons[0].Title, HooksRestoredTitle);
  EXPECT_EQ(FWidgets.Balloons[0].Text, HooksRestoredText);
  // The button works again.
  EXPECT_TRUE(BackDown());
  EXPECT_TRUE(BackUp());

  // An hour on, the user hears of the next loss again.
  Pass(watchdog::NoticeIntervalMs);
  FLibrary.DropHooks();
  Pass(1500);
  Move();
  Pass(watchdog::PeriodMs);
  EXPECT_EQ(FWidgets.Balloons.size(), 2u);
}

TEST_F(MonitorWatchdogTest, KeyboardAloneIsWatchedWithTheDefaults) {
  auto& form = Start();
  FLibrary.DropHooks();
  Pass(1500);
  Key('A', true);
  Key('A', false);
  Pass(watchdog::PeriodMs);
  EXPECT_EQ(form.Watchdog().Status().Reinstalls, 1u);
  EXPECT_EQ(FLibrary.MouseCallback, nullptr) << "the mouse stays unhooked";
  // The chord is the monitor's again.
  EXPECT_TRUE(Key(F13Key, true));
}

TEST_F(MonitorWatchdogTest, WhatALostHookHeldIsLetGo) {
  ShiftOnBack();
  auto& form = Start();
  EXPECT_TRUE(BackDown());
  vcl::Application.ProcessMessages();
  ASSERT_EQ(FInput.KeysDown, std::set<uint8_t>{LeftShiftKey});

  // The hooks go while the button is held; the release reaches the system only.
  FLibrary.DropHooks();
  Pass(1500);
  EXPECT_FALSE(BackUp());
  Pass(watchdog::PeriodMs);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(form.Watchdog().Status().Reinstalls, 1u);
  EXPECT_TRUE(FInput.KeysDown.empty()) << "Shift stays down";
  EXPECT_FALSE(form.Engine().Executor().IsHolding());
  // Back in service: a click holds and lets go as before.
  EXPECT_TRUE(BackDown());
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInput.KeysDown, std::set<uint8_t>{LeftShiftKey});
  EXPECT_TRUE(BackUp());
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(FInput.KeysDown.empty());
}

TEST_F(MonitorWatchdogTest, ReleaseOfAPressHeldAcrossTheLossStaysSwallowed) {
  ShiftOnBack();
  Start();
  EXPECT_TRUE(BackDown());
  vcl::Application.ProcessMessages();
  FLibrary.DropHooks();
  Pass(1500);
  Move();
  Pass(watchdog::PeriodMs);
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(FInput.KeysDown.empty());
  // Still held all along: its release now reaches the new hook. The system never saw the
  // press, so it must not see the release; and nothing is pressed again.
  EXPECT_TRUE(BackUp());
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(FInput.KeysDown.empty());
  EXPECT_EQ(FInput.EventCount, 2u) << "Shift down, Shift up, nothing more";
}

TEST_F(MonitorWatchdogTest, FailedInstallationIsTriedAgainUntilItHolds) {
  ShiftOnBack();
  auto& form = Start();
  FLibrary.DropHooks();
  FLibrary.RefuseHooks = true;
  Pass(1500);
  Move();
  Pass(watchdog::PeriodMs);
  EXPECT_EQ(form.Watchdog().Status().Reinstalls, 1u);
  EXPECT_EQ(Count("could not be installed again"), 1);
  EXPECT_TRUE(FWidgets.Balloons.empty()) << "nothing works again yet";
  EXPECT_TRUE(form.Watchdog().TimerRunning()) << "tried again without waiting for input";

  Pass(watchdog::PeriodMs);
  EXPECT_EQ(Count("could not be installed again"), 2);
  FLibrary.RefuseHooks = false;
  Pass(watchdog::PeriodMs);
  EXPECT_EQ(form.Watchdog().Status().Reinstalls, 3u);
  EXPECT_EQ(FWidgets.Balloons.size(), 1u);
  EXPECT_TRUE(BackDown());
  EXPECT_TRUE(BackUp());
  Pass(watchdog::PeriodMs);
  Pass(watchdog::PeriodMs);
  EXPECT_FALSE(form.Watchdog().TimerRunning());
}

TEST_F(MonitorWatchdogTest, SessionEventsInstallTheHooksAgain) {
  ShiftOnBack();
  auto& form = Start();
  uint32_t expected = 0;
  for (auto event : {os::TSessionEvent::Resumed, os::TSessionEvent::Unlocked, os::TSessionEvent::Reconnected,
                     os::TSessionEvent::Locked, os::TSessionEvent::Foreground}) {
    FLibrary.DropHooks();
    FWatch.Session(event);
    const bool reinstall = event != os::TSessionEvent::Locked && event != os::TSessionEvent::Foreground;
    if (reinstall) ++expected;
    EXPECT_EQ(form.Watchdog().Status().Reinstalls, expected) << static_cast<int>(event);
    EXPECT_EQ(BackDown(), reinstall) << static_cast<int>(event);
    BackUp();
    vcl::Application.ProcessMessages();
  }
  EXPECT_TRUE(FWidgets.Balloons.empty()) << "no loss was found: nothing to tell";
}

// A button released where the hooks do not see it (over an elevated window) leaves what it holds
// down until the check finds the device's button up.
TEST_F(MonitorWatchdogTest, HeldInputIsCheckedAgainstTheDevice) {
  const struct {
    const char* Case;
    bool ReleasedUnseen;
    int Trigger;  // 0 foreground change, 1 lock, 2 resume, 3 the watchdog's tick
    bool ShiftDownAfter;
  } cases[] = {
      {"still down, foreground change", false, 0, true},
      {"still down, lock", false, 1, true},
      {"still down, resume", false, 2, true},
      {"still down, tick", false, 3, true},
      {"released unseen, foreground change", true, 0, false},
      {"released unseen, lock", true, 1, false},
      {"released unseen, resume", true, 2, false},
      {"released unseen, tick", true, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    vcl::Application.DestroyForms();
    FInput.KeysDown.clear();
    ShiftOnBack();
    auto& form = Start();
    EXPECT_TRUE(BackDown());
    vcl::Application.ProcessMessages();
    ASSERT_EQ(FInput.KeysDown, std::set<uint8_t>{LeftShiftKey});
    if (c.ReleasedUnseen) FWatch.MouseInput(rb::X1Up);  // the device reports it; no hook is called
    switch (c.Trigger) {
      case 0:
        FWatch.Session(os::TSessionEvent::Foreground);
        break;
      case 1:
        FWatch.Session(os::TSessionEvent::Locked);
        break;
      case 2:
        FWatch.Session(os::TSessionEvent::Resumed);
        break;
      default:
        Pass(watchdog::PeriodMs);
        break;
    }
    vcl::Application.ProcessMessages();
    EXPECT_EQ(!FInput.KeysDown.empty(), c.ShiftDownAfter);
    EXPECT_EQ(form.Engine().Executor().IsHolding(), c.ShiftDownAfter);
    // Still down: the hook's own release lets go as always, and the system never sees it.
    if (!c.ReleasedUnseen) {
      EXPECT_TRUE(BackUp());
    }
    vcl::Application.ProcessMessages();
    EXPECT_TRUE(FInput.KeysDown.empty());
  }
}

// Released and pressed again where the hooks do not see it: the system saw that second press,
// so it must see its release, and what the first one held is let go with it.
TEST_F(MonitorWatchdogTest, PressedAgainUnseenItsReleaseReachesTheSystem) {
  for (bool lossBetween : {false, true}) {
    SCOPED_TRACE(lossBetween ? "the hooks lost meanwhile" : "over a window the hooks do not see");
    vcl::Application.DestroyForms();
    ShiftOnBack();
    auto& form = Start();
    EXPECT_TRUE(BackDown());
    vcl::Application.ProcessMessages();
    ASSERT_EQ(FInput.KeysDown, std::set<uint8_t>{LeftShiftKey});
    if (lossBetween) {
      FLibrary.DropHooks();
      Pass(1500);
      EXPECT_FALSE(BackUp());
      EXPECT_FALSE(BackDown());
      Pass(watchdog::PeriodMs);
      ASSERT_EQ(form.Watchdog().Status().Reinstalls, 1u);
    } else {
      FWatch.MouseInput(rb::X1Up);
      FWatch.MouseInput(rb::X1Down);
      FWatch.Session(os::TSessionEvent::Foreground);
    }
    vcl::Application.ProcessMessages();
    EXPECT_FALSE(BackUp()) << "a release of a press the system saw was swallowed: the button stays down there";
    vcl::Application.ProcessMessages();
    EXPECT_TRUE(FInput.KeysDown.empty());
    // The next click is the monitor's again, whole.
    EXPECT_TRUE(BackDown());
    EXPECT_TRUE(BackUp());
    vcl::Application.ProcessMessages();
    EXPECT_TRUE(FInput.KeysDown.empty());
  }
}

// The device's report of a release may come just before the hook's call for it.
TEST_F(MonitorWatchdogTest, DeviceReportBeforeTheHookChangesNothing) {
  ShiftOnBack();
  Start();
  for (int i = 0; i < 3; ++i) {
    FWatch.MouseInput(rb::X1Down);
    TMSLLHOOKSTRUCT event;
    event.mouseData = 1u << 16;
    event.time = Now();
    EXPECT_TRUE(FLibrary.SendMouse(mousemsg::XButtonDown, event));
    FWatch.MouseInput(rb::X1Up);
    FWatch.Session(os::TSessionEvent::Foreground);
    EXPECT_TRUE(FLibrary.SendMouse(mousemsg::XButtonUp, event)) << "the release of a swallowed press reached the system";
    vcl::Application.ProcessMessages();
    EXPECT_TRUE(FInput.KeysDown.empty());
  }
}

TEST_F(MonitorWatchdogTest, HeldButtonKeepsTheCheckRunningUntilLetGo) {
  ShiftOnBack();
  auto& form = Start();
  EXPECT_TRUE(BackDown());
  vcl::Application.ProcessMessages();
  for (int i = 0; i < 5; ++i) Pass(watchdog::PeriodMs);
  EXPECT_TRUE(form.Watchdog().TimerRunning()) << "something is held: every tick checks it";
  EXPECT_EQ(FInput.KeysDown, std::set<uint8_t>{LeftShiftKey}) << "the button is still down";
  FWatch.MouseInput(rb::X1Up);
  Pass(watchdog::PeriodMs);
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(FInput.KeysDown.empty());
  Pass(watchdog::PeriodMs);
  Pass(watchdog::PeriodMs);
  EXPECT_FALSE(form.Watchdog().TimerRunning());
}

TEST_F(MonitorWatchdogTest, HalfAChordReleasedUnseenIsForgotten) {
  auto& form = Start();
  EXPECT_TRUE(Key(F13Key, true));
  FWatch.KeyInput(F13Key, true);  // up, where the hook did not see it
  FWatch.Session(os::TSessionEvent::Foreground);
  EXPECT_FALSE(form.Engine().bF13Down);
  EXPECT_TRUE(Key(F15Key, true));
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInput.EventCount, 0u) << "F15 alone is no chord";
}

TEST_F(MonitorWatchdogTest, WithoutRawInputNothingIsLetGoOnAGuess) {
  ShiftOnBack();
  FWatch.RefuseInput = true;
  auto& form = Start();
  EXPECT_TRUE(BackDown());
  vcl::Application.ProcessMessages();
  FWatch.Session(os::TSessionEvent::Foreground);
  Pass(watchdog::PeriodMs);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInput.KeysDown, std::set<uint8_t>{LeftShiftKey});
  EXPECT_EQ(Count("refused raw input"), 1);
  EXPECT_TRUE(BackUp());
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(FInput.KeysDown.empty());
  EXPECT_EQ(form.Watchdog().Status().Reinstalls, 0u);
}

TEST_F(MonitorWatchdogTest, AboutBoxTellsTheHooksState) {
  ShiftOnBack();
  auto& form = Start();
  Pass(5 * 60 * 1000);
  BackDown();
  BackUp();
  Pass(30000);
  FLibrary.DropHooks();
  Move();
  Pass(watchdog::PeriodMs);
  Pass(20000);
  form.About1->Click();
  ASSERT_NE(form.LabelHooks, nullptr);
  EXPECT_EQ(form.LabelHooks->Text(), "Hooks: keyboard and mouse");
  EXPECT_EQ(form.LabelReinstalls->Text(), "Installed 5 min ago; again 1 times, last 20 s ago");
  EXPECT_EQ(form.LabelLastEvent->Text(), "Last input seen 52 s ago");

  fakes::SetDefaults(*FData.Stored);
  FForm->PostMessage(WM_PROFILECHANGED);
  vcl::Application.ProcessMessages();
  form.About1->Click();
  EXPECT_EQ(form.LabelHooks->Text(), "Hooks: keyboard only (no button is taken over)");
}

}  // namespace
