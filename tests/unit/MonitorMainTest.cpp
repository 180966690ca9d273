// The monitor's main form on the headless widget set, with a fake hook library feeding events
// through the real hook component and the real executor behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/FakeDevice.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeHookLibrary.h"
#include "fakes/FakeInput.h"
#include "fakes/FakeMonitorData.h"
#include "fakes/FakePrograms.h"
#include "fakes/RecordingCanvas.h"
#include "fakes/FakeApplicationPump.h"
#include "fakes/FakeSceneHost.h"
#include "fakes/FakeShell.h"
#include "monitor/KovraExMonitorMain.h"
#include "monitor/MonitorAbout.h"
#include "platform/vcl/Forms.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/vg/vgLang.h"
#include "shared/kxProfileSlots.h"

namespace {

using namespace kovra;

constexpr uint32_t KeyUpFlag = 0x80;
constexpr uint8_t VK_C = 0x43;
constexpr uint8_t VK_LSHIFT_ = 160;

using TTestData = fakes::TFakeMonitorData;

// A stand-in for the configurator's window.
class TSettingStub : public vcl::TForm {
 public:
  explicit TSettingStub(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetMessageHandler(WM_CONFIGCLOSE, [this](vcl::TMessage&) { ++ConfigCloseCount; });
  }
  std::string ClassName() const override { return ConfiguratorWindowClass; }
  int ConfigCloseCount = 0;
};

class MonitorMainTest : public ::testing::Test {
 protected:
  TKovraMonitorMainForm& form() { return *FForm; }
  void SetUp() override {
    fakes::UseWidgetSet(&FWidgets);
    FFolder = (std::filesystem::temp_directory_path() /
               ("kovra-monitor-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                  .string() +
              "/";
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override {
    vcl::Application.OnException = nullptr;
    vcl::Application.DestroyForms();
    vg::ActivateLangTable(nullptr);
    fakes::UseWidgetSet(nullptr);
  }

  TKovraMonitorMainForm& Start() {
    vcl::Application.Initialize();
    TMonitorEnv env = fakes::MonitorTestEnv(FData, FInput, FShell, FPump, FLibrary, FDialogs, FFolder);
    env.Devices = FDevices;
    env.Programs = FPrograms;
    env.DebugOutput = [this](const std::string& AText) { FDebug.push_back(AText); };
    env.CreateLanguage = [this](vcl::TForm&) {
      TMonitorLanguage language;
      language.CurrentIndex = [this] { return FLanguageIndex; };
      language.SelectIndex = [this](int AIndex) { FLanguageIndex = AIndex; };
      language.Translate = [this](const std::string& AText) {
        return FLanguageIndex == 1 && AText == "Exit" ? std::string("Beenden") : vg::Translate(AText);
      };
      return language;
    };
    env.CreateSceneHost = [](vg::TvgScene& AScene, vcl::TForm&) -> std::unique_ptr<vg::TvgSceneHost> {
      return std::make_unique<fakes::TFakeSceneHost>(&AScene);
    };
    FForm = vcl::Application.CreateForm<TKovraMonitorMainForm>(std::move(env));
    return *FForm;
  }

  // One physical mouse event through the library, as the system would report it.
  bool Mouse(uintptr_t AMessage, int16_t AHighWord = 0) {
    TMSLLHOOKSTRUCT event;
    event.mouseData = static_cast<uint32_t>(static_cast<uint16_t>(AHighWord)) << 16;
    return FLibrary.SendMouse(AMessage, event);
  }
  bool Key(uint32_t AVirtualKey, bool ADown, bool AExtended = false) {
    TKBDLLHOOKSTRUCT event;
    event.vkCode = AVirtualKey;
    event.flags = (ADown ? 0 : KeyUpFlag) | (AExtended ? 1u : 0u);
    return FLibrary.SendKey(event);
  }

  // The WM_KEYMAPPING messages waiting for the form, as "button,state".
  std::vector<std::string> QueuedKeyMappings() const {
    std::vector<std::string> result;
    for (const auto& queued : FWidgets.Queue())
      if (queued.Message.Msg == WM_KEYMAPPING)
        result.push_back(std::to_string(queued.Message.WParam) + "," + std::to_string(queued.Message.LParam));
    return result;
  }

  fakes::THeadlessWidgetSet FWidgets;
  TTestData FData;
  fakes::TEventLog FInputLog;
  fakes::FakeInput FInput{&FInputLog};
  fakes::TEventLog FShellLog;
  fakes::FakeShell FShell{&FShellLog};
  fakes::FakeApplicationPump FPump;
  fakes::TFakeHookLibrary FLibrary;
  fakes::TFakeDialogs FDialogs;
  std::vector<std::string> FDebug;
  std::string FFolder;
  TKovraMonitorMainForm* FForm = nullptr;
  int FLanguageIndex = 0;
  // Devices for the tests that give the form any (they outlive the form).
  fakes::FakeDeviceIo FDeviceIo;
  fakes::FakeDeviceSetup FDeviceSetup;
  fakes::FakeDeviceNotifications FDeviceNotifications;
  fakes::FakeDeviceEventHost FDeviceHost;
  const TDeviceServices FDeviceServices{FDeviceIo, FDeviceSetup, FDeviceNotifications, FDeviceHost};
  const TDeviceServices* FDevices = nullptr;
  // The programs in front, for the tests that give the form them.
  fakes::TFakePrograms FProgramsFake;
  os::IPrograms* FPrograms = nullptr;

  // Profile slot ASlot is for AProgram; its back button types 'A'. The others keep the defaults.
  void GameProfile(int ASlot, const std::string& AProgram) {
    TGAMESETINFO& slot = FData.Settings_->Allgameset[ASlot];
    ASSERT_TRUE(SetSlotPrograms(slot, {AProgram}));
    slot.nGameSetState = ProfileSlotEnabled;
    TBUTTONFUNCINFO& back = FData.StoredSlot(ASlot).ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
    back.nFunctionType = FunctionType::SingleKey;
    back.SingleKey.nKeyValue1 = 'A';
    FPrograms = &FProgramsFake;
  }
};

TEST_F(MonitorMainTest, FiltersFollowTheProfile) {
  // The left button does a right click and the back button a combination: both are taken over,
  // every other button keeps its native function.
  FData.Live->ConfigInfo.ButtonFuncInfo[0].nFunctionIndex = MouseAction::RightClick;
  FData.Live->ConfigInfo.ButtonFuncInfo[3].nFunctionType = FunctionType::ComboKey;
  auto& form = Start();

  const struct {
    TMouseButtons Button;
    TMouseButtonStateSet States;
    TMouseButtons Modified;
  } expected[] = {
      {LCLICK, MouseStates({LBUTTONDOWN, LBUTTONUP}), BUTTON_NONE},
      {RCLICK, MouseStates({RBUTTONDOWN, RBUTTONUP}), RCLICK},
      {MCLICK, MouseStates({MBUTTONDOWN, MBUTTONUP}), MCLICK},
      {XCLICK4, MouseStates({XBUTTONDOWN, XBUTTONUP}), BUTTON_NONE},
      {XCLICK5, MouseStates({XBUTTONDOWN, XBUTTONUP}), XCLICK5},
      {WHEELUP, MouseStates({MOUSEWHEEL}), WHEELUP},
      {WHEELDOWN, MouseStates({MOUSEWHEEL}), WHEELDOWN},
  };
  const auto& mouse = form.kxHook1->MouseHookObjects();
  ASSERT_EQ(mouse.Count(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const TMouseHookDetail& d = mouse.Objects(i)->FMouseHookDetail;
    SCOPED_TRACE(i);
    EXPECT_EQ(d.MouseButton, expected[i].Button);
    EXPECT_EQ(d.MouseStateSet, expected[i].States);
    EXPECT_EQ(d.ModifiedFunction, expected[i].Modified);
    EXPECT_EQ(d.MouseStateToHook, HOOK_DOWN);
  }
  const auto& keys = form.kxHook1->KeyboardHookObjects();
  ASSERT_EQ(keys.Count(), 2u);
  EXPECT_EQ(keys.Objects(0)->FKeyBoardHookDetail.KeyboardVKKey, 124);
  EXPECT_EQ(keys.Objects(1)->FKeyBoardHookDetail.KeyboardVKKey, 126);
  EXPECT_EQ(keys.Objects(1)->FKeyBoardHookDetail.block, 0);

  // Native buttons pass untouched and post nothing; the taken-over one is swallowed.
  EXPECT_FALSE(Mouse(mousemsg::RButtonDown));
  EXPECT_FALSE(Mouse(mousemsg::Wheel, 120));
  EXPECT_TRUE(QueuedKeyMappings().empty());
  EXPECT_TRUE(Mouse(mousemsg::LButtonDown));
  EXPECT_TRUE(form.Engine().bAbortMacro);
  EXPECT_EQ(QueuedKeyMappings(), (std::vector<std::string>{"1,1"}));
}

TEST_F(MonitorMainTest, CopyOnTheBackButtonRunsOnRelease) {
  TBUTTONFUNCINFO& back = FData.Live->ConfigInfo.ButtonFuncInfo[3];
  back.nFunctionType = FunctionType::ComboKey;
  back.ComboKey.nModifier = Modifier::Ctrl;
  back.ComboKey.nKeyValue1 = VK_C;
  Start();

  EXPECT_TRUE(Mouse(mousemsg::XButtonDown, 1));
  EXPECT_TRUE(Mouse(mousemsg::XButtonUp, 1));
  EXPECT_EQ(QueuedKeyMappings(), (std::vector<std::string>{"4,1", "4,0"}));
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"key 162 down", "key 67 down", "key 67 up", "key 162 up"}));
}

TEST_F(MonitorMainTest, WheelNotchBecomesPressAndReleaseWithoutPumpingInTheHook) {
  FData.Live->ConfigInfo.ButtonFuncInfo[WHEELUP - 1].nFunctionIndex = MouseAction::WheelDown;
  Start();
  ASSERT_NE(FLibrary.MouseCallback, nullptr);
  const int before = FPump.PumpCount;
  EXPECT_TRUE(Mouse(mousemsg::Wheel, 120));
  EXPECT_EQ(FPump.PumpCount, before);
  EXPECT_EQ(QueuedKeyMappings(), (std::vector<std::string>{"6,1", "6,0"}));
  vcl::Application.ProcessMessages();
  // Exactly one notch down, no matter that the executor saw a press and a release.
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"mouse 0x0800 x=100 y=200 data=-120"}));
}

TEST_F(MonitorMainTest, ChordOfF13AndF15) {
  Start();
  const struct {
    uint32_t Key;
    bool Down;
    bool Extended;
    bool Swallowed;
    size_t MessagesAfter;
  } steps[] = {
      {124, true, true, false, 0},   // an extended F13 is someone else's key
      {124, true, false, true, 0},
      {126, true, false, true, 2},   // the chord, as a press and its release
      {126, false, false, true, 2},
      {126, true, false, true, 2},   // F13 still held, but its flag went with the chord
      {124, false, false, true, 2},
      {124, true, false, true, 4},   // F15 still held: a fresh F13 makes a second chord
      {65, true, false, false, 4},   // other keys are not the monitor's business
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Key(steps[i].Key, steps[i].Down, steps[i].Extended), steps[i].Swallowed);
    EXPECT_EQ(QueuedKeyMappings().size(), steps[i].MessagesAfter);
  }
  EXPECT_EQ(QueuedKeyMappings(), (std::vector<std::string>{"8,1", "8,0", "8,1", "8,0"}));
  EXPECT_EQ(FDebug.size(), 2u);
  EXPECT_EQ(FDebug[0], "PostMessage WM_KEYMAPPING+++++++++++++++++++++++++!!!!");
}

// A press and its release are both waiting when the executor starts: it must carry them out in
// that order, or a function held while the button is down stays down.
TEST_F(MonitorMainTest, HeldFunctionsOnTheWheelAreLetGoAfterEveryNotch) {
  const struct {
    uint8_t Type;
    uint16_t Value;  // mouse action, or the single key
    const char* Down;
    const char* Up;
  } functions[] = {
      {FunctionType::SingleKey, VK_LSHIFT_, "key 160 down", "key 160 up"},
      {FunctionType::MouseAction, MouseAction::LeftClick, "mouse 0x0002 x=100 y=200 data=0",
       "mouse 0x0004 x=100 y=200 data=0"},
      {FunctionType::MouseAction, MouseAction::RightClick, "mouse 0x0008 x=100 y=200 data=0",
       "mouse 0x0010 x=100 y=200 data=0"},
      {FunctionType::MouseAction, MouseAction::MiddleClick, "mouse 0x0020 x=100 y=200 data=0",
       "mouse 0x0040 x=100 y=200 data=0"},
      {FunctionType::MouseAction, MouseAction::Backward, "mouse 0x0080 x=100 y=200 data=1",
       "mouse 0x0100 x=100 y=200 data=1"},
      {FunctionType::MouseAction, MouseAction::Forward, "mouse 0x0080 x=100 y=200 data=2",
       "mouse 0x0100 x=100 y=200 data=2"},
  };
  for (const auto& f : functions) {
    for (TMouseButtons wheel : {WHEELUP, WHEELDOWN}) {
      SCOPED_TRACE(std::string(f.Down) + (wheel == WHEELUP ? " on wheel up" : " on wheel down"));
      vcl::Application.DestroyForms();
      FInputLog.clear();
      TBUTTONFUNCINFO& b = FData.Live->ConfigInfo.ButtonFuncInfo[wheel - 1];
      b = TBUTTONFUNCINFO{};
      b.nFunctionType = f.Type;
      b.nFunctionIndex = f.Type == FunctionType::MouseAction ? f.Value : 0;
      b.SingleKey.nKeyValue1 = f.Type == FunctionType::SingleKey ? f.Value : 0;
      Start();
      for (int notch = 0; notch < 3; ++notch) EXPECT_TRUE(Mouse(mousemsg::Wheel, wheel == WHEELUP ? 120 : -120));
      vcl::Application.ProcessMessages();
      EXPECT_EQ(FInputLog, (fakes::TEventLog{f.Down, f.Up, f.Down, f.Up, f.Down, f.Up}));
      EXPECT_FALSE(FInput.AnythingDown());
    }
  }
}

TEST_F(MonitorMainTest, CopyThenSingleKeyRunInTheOrderTheButtonsWereClicked) {
  TBUTTONFUNCINFO& back = FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
  back.nFunctionType = FunctionType::ComboKey;
  back.ComboKey.nModifier = Modifier::Ctrl;
  back.ComboKey.nKeyValue1 = VK_C;
  TBUTTONFUNCINFO& forward = FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK5 - 1];
  forward.nFunctionType = FunctionType::SingleKey;
  forward.SingleKey.nKeyValue1 = 'A';
  Start();
  // Forward is clicked while Copy is still being typed (inside its 20 ms steps).
  int waits = 0;
  FWidgets.OnWait = [&](uint32_t) {
    if (++waits == 3) {
      Mouse(mousemsg::XButtonDown, 2);
      Mouse(mousemsg::XButtonUp, 2);
    }
  };
  Mouse(mousemsg::XButtonDown, 1);
  Mouse(mousemsg::XButtonUp, 1);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"key 162 down", "key 67 down", "key 67 up", "key 162 up", "key 65 down",
                                         "key 65 up"}));
  EXPECT_FALSE(FInput.AnythingDown());
  EXPECT_EQ(form().Engine().Pending(), 0u);
}

// A button event during a macro's delay stops the macro before its next step; the macro lets go
// of what it holds, and the new event is carried out after it, not inside it.
TEST_F(MonitorMainTest, ButtonDuringAMacroStopsItAndRunsAfterIt) {
  TBUTTONFUNCINFO& back = FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
  back.nFunctionType = FunctionType::Macro;
  TMACROKEYINFO& m = back.MacroKey;
  const TMACROKEYITEM steps[] = {{MacroStep::VirtualKey, 1, 'A', 0},
                                 {MacroStep::Delay, 0, 208, 7},  // 2000 ms
                                 {MacroStep::VirtualKey, 1, 'B', 0},
                                 {MacroStep::VirtualKey, 0, 'B', 0},
                                 {MacroStep::VirtualKey, 0, 'A', 0}};
  std::copy(std::begin(steps), std::end(steps), m.MacroKeys);
  m.nMacroKeyCount = 5;
  TBUTTONFUNCINFO& forward = FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK5 - 1];
  forward.nFunctionType = FunctionType::SingleKey;
  forward.SingleKey.nKeyValue1 = 'C';
  Start();
  FWidgets.OnWait = [&](uint32_t AMs) {
    if (AMs != 2000) return;
    Mouse(mousemsg::XButtonDown, 2);
    Mouse(mousemsg::XButtonUp, 2);
  };
  Mouse(mousemsg::XButtonDown, 1);
  Mouse(mousemsg::XButtonUp, 1);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"key 65 down", "key 65 up", "key 67 down", "key 67 up"}));
  EXPECT_FALSE(FInput.AnythingDown());
}

// The chord comes as a press and its release, so a function held while a button is down cannot
// stay down on it.
TEST_F(MonitorMainTest, HeldFunctionOnTheChordIsLetGo) {
  TBUTTONFUNCINFO& chord = FData.Live->ConfigInfo.ButtonFuncInfo[BUTTONX1 - 1];
  chord.nFunctionType = FunctionType::SingleKey;
  chord.SingleKey.nKeyValue1 = VK_LSHIFT_;
  Start();
  EXPECT_TRUE(Key(124, true));
  EXPECT_TRUE(Key(126, true));
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"key 160 down", "key 160 up"}));
}

// A release whose press reached the system goes to the system as well; one whose press the
// monitor swallowed stays the monitor's, whatever the profile did in between.
TEST_F(MonitorMainTest, AReleaseFollowsItsPress) {
  auto& form = Start();
  EXPECT_FALSE(Mouse(mousemsg::XButtonDown, 1)) << "native: the system gets the press";
  FData.StoredButton(XCLICK4).nFunctionType = FunctionType::SingleKey;
  FData.StoredButton(XCLICK4).SingleKey.nKeyValue1 = 'A';
  form.PostMessage(WM_PROFILECHANGED);
  vcl::Application.ProcessMessages();
  EXPECT_FALSE(Mouse(mousemsg::XButtonUp, 1)) << "the release goes where its press went";
  EXPECT_TRUE(QueuedKeyMappings().empty());

  EXPECT_TRUE(Mouse(mousemsg::XButtonDown, 1));
  form.PostMessage(WM_PROFILECHANGED);  // still taken over
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(Mouse(mousemsg::XButtonUp, 1));
  vcl::Application.ProcessMessages();
  EXPECT_FALSE(FInput.AnythingDown());
  EXPECT_EQ(FInputLog.front(), "key 65 down");
}

// A stored image that cannot be read (here any exception of the data module) is reported
// through the program's error report; the monitor keeps the profile and hooks it had.
TEST_F(MonitorMainTest, ReloadThatFailsKeepsTheLastGoodProfile) {
  TBUTTONFUNCINFO& back = FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
  back.nFunctionType = FunctionType::SingleKey;
  back.SingleKey.nKeyValue1 = 'A';
  std::vector<std::string> reports;
  vcl::Application.OnException = [&](const std::string& AText) { reports.push_back(AText); };
  auto& form = Start();
  FData.ReloadError = "stream read error";
  form.PostMessage(WM_PROFILECHANGED);
  vcl::Application.ProcessMessages();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("stream read error"), std::string::npos);
  EXPECT_EQ(FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK4 - 1].nFunctionType, FunctionType::SingleKey);
  EXPECT_TRUE(Mouse(mousemsg::XButtonDown, 1)) << "still taken over";
  EXPECT_TRUE(Mouse(mousemsg::XButtonUp, 1));
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"key 65 down", "key 65 up"}));
  EXPECT_FALSE(vcl::Application.Terminated());
}

// Exit while a macro waits: the macro stops, nothing it held stays down, and what was still
// queued behind it is never carried out.
TEST_F(MonitorMainTest, ExitDuringAMacroLeavesNothingDown) {
  TBUTTONFUNCINFO& back = FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
  back.nFunctionType = FunctionType::Macro;
  const TMACROKEYITEM steps[] = {{MacroStep::VirtualKey, 1, 'A', 0},
                                 {MacroStep::MouseButton, 1, MacroButton::Right, 0},
                                 {MacroStep::Delay, 0, 100, 0},
                                 {MacroStep::VirtualKey, 0, 'A', 0}};
  std::copy(std::begin(steps), std::end(steps), back.MacroKey.MacroKeys);
  back.MacroKey.nMacroKeyCount = 4;
  TBUTTONFUNCINFO& forward = FData.Live->ConfigInfo.ButtonFuncInfo[XCLICK5 - 1];
  forward.nFunctionType = FunctionType::SingleKey;
  forward.SingleKey.nKeyValue1 = 'C';
  auto& form = Start();
  FWidgets.OnWait = [&](uint32_t AMs) {
    if (AMs != 100) return;
    Mouse(mousemsg::XButtonDown, 2);  // queued behind the macro
    form.Exit1->Click();
  };
  Mouse(mousemsg::XButtonDown, 1);
  Mouse(mousemsg::XButtonUp, 1);
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(vcl::Application.Terminated());
  EXPECT_FALSE(FInput.AnythingDown());
  for (const auto& line : FInputLog) EXPECT_NE(line, "key 67 down");
}

TEST_F(MonitorMainTest, ChordCentresThePointer) {
  FInput.ScreenSize = {1280, 1024};
  Start();
  Key(124, true);
  Key(126, true);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"mouse 0x8001 x=32768 y=32768 data=0"}));
}

TEST_F(MonitorMainTest, ReloadReleasesAHeldKeyAndRebuildsTheFilters) {
  TBUTTONFUNCINFO& back = FData.Live->ConfigInfo.ButtonFuncInfo[3];
  back.nFunctionType = FunctionType::SingleKey;
  back.SingleKey.nKeyValue1 = VK_LSHIFT_;
  auto& form = Start();

  EXPECT_TRUE(Mouse(mousemsg::XButtonDown, 1));
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInput.KeysDown.count(VK_LSHIFT_), 1u);

  // The stored profile gives the back button its own function again: its release will pass
  // through untouched, so the monitor must not leave Shift down.
  form.PostMessage(WM_PROFILECHANGED);
  vcl::Application.ProcessMessages();
  EXPECT_FALSE(FInput.AnythingDown());
  EXPECT_FALSE(Mouse(mousemsg::XButtonUp, 1));
  EXPECT_EQ(FData.Log, (std::vector<std::string>{"reload profile", "pointer style", "reload settings"}));
  EXPECT_EQ(form.kxHook1->MouseHookObjects().Objects(3)->FMouseHookDetail.ModifiedFunction, XCLICK4);
}

TEST_F(MonitorMainTest, ExitTellsTheConfiguratorAndCleansUp) {
  TBUTTONFUNCINFO& back = FData.Live->ConfigInfo.ButtonFuncInfo[3];
  back.nFunctionType = FunctionType::SingleKey;
  back.SingleKey.nKeyValue1 = VK_LSHIFT_;
  auto& form = Start();
  auto* stub = vcl::Application.CreateForm<TSettingStub>();
  Mouse(mousemsg::XButtonDown, 1);
  vcl::Application.ProcessMessages();

  form.Exit1->Click();
  vcl::Application.ProcessMessages();
  EXPECT_EQ(stub->ConfigCloseCount, 1);
  EXPECT_TRUE(form.SelfCanClose());
  EXPECT_TRUE(vcl::Application.Terminated());
  EXPECT_FALSE(FInput.AnythingDown());
  EXPECT_EQ(FData.Log, (std::vector<std::string>{"system cursors"}));
  EXPECT_EQ(FLibrary.MouseCallback, nullptr);
}

TEST_F(MonitorMainTest, ExitWithoutConfiguratorStillEnds) {
  auto& form = Start();
  form.Exit1->Click();
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(vcl::Application.Terminated());
}

TEST_F(MonitorMainTest, SettingsStartsTheConfiguratorByFullPathOrRaisesIt) {
  auto& form = Start();
  form.Settings1->Click();
  EXPECT_EQ(FShell.OpenCount, 1);
  form.TrayIcon1DblClick(nullptr);
  EXPECT_EQ(FShell.OpenCount, 2);
  EXPECT_EQ(FShellLog[0], "open " + FFolder + "KovraConfigEx.exe in " + FFolder);
  // Once its window exists, it is brought forward instead of started again.
  auto* settings = vcl::Application.CreateForm<TSettingStub>();
  form.Settings1->Click();
  EXPECT_EQ(FShell.OpenCount, 2);
  EXPECT_EQ(FWidgets.Foreground, settings->Handle());
  // A minimised configurator comes back before it comes forward, by either way.
  for (bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "Settings" : "double-click");
    FWidgets.MinimizeApplication();
    FWidgets.Foreground = 0;
    if (menu)
      form.Settings1->Click();
    else
      form.TrayIcon1DblClick(nullptr);
    EXPECT_FALSE(FWidgets.ApplicationMinimized);
    EXPECT_EQ(FWidgets.Foreground, settings->Handle());
  }
  EXPECT_EQ(FShell.OpenCount, 2);
}

TEST_F(MonitorMainTest, WithoutHookLibraryItSaysSoOnceAndKeepsRunning) {
  FLibrary.Present = false;
  auto& form = Start();
  EXPECT_EQ(FDialogs.Shown.size(), 1u);
  form.PostMessage(WM_PROFILECHANGED);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FDialogs.Shown.size(), 1u);
  EXPECT_FALSE(vcl::Application.Terminated());
}

TEST_F(MonitorMainTest, TrayIconAndMenu) {
  auto& form = Start();
  ASSERT_EQ(FWidgets.Trays().size(), 1u);
  const auto& tray = FWidgets.Trays().begin()->second;
  EXPECT_TRUE(tray.Visible);
  EXPECT_EQ(tray.Hint, "Kovra Advanced Mouse Driver");
  ASSERT_EQ(form.MyPopupMenu->Items().Count(), 3);
  EXPECT_EQ(form.MyPopupMenu->Items().Items(0)->Caption, "About");
  EXPECT_EQ(form.MyPopupMenu->Items().Items(1)->Caption, "Settings");
  EXPECT_EQ(form.MyPopupMenu->Items().Items(2)->Caption, "Exit");
  EXPECT_FALSE(form.Visible());
  form.About1->Click();
  EXPECT_TRUE(form.Visible());
  form.ButtonOKClick(nullptr);
  EXPECT_FALSE(form.Visible());
}

}  // namespace

namespace {

TEST_F(MonitorMainTest, LanguageFollowsTheSettingsBothWays) {
  FData.Language = 1;
  auto& form = Start();
  EXPECT_EQ(FLanguageIndex, 1);
  EXPECT_EQ(form.Exit1->Caption, "Beenden");
  // Back to the first language: the captions come from their source texts again, not from
  // the translated ones.
  FData.Language = 0;
  form.PostMessage(WM_LANGUAGECHANGED);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FLanguageIndex, 0);
  EXPECT_EQ(form.Exit1->Caption, "Exit");
}

}  // namespace

// ---- the about box ------------------------------------------------------------------------------

namespace {

TEST_F(MonitorMainTest, AboutBoxIsACentredFramedWindowWithMinimiseOnly) {
  auto& form = Start();
  const auto* window = FWidgets.Window(form.Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Params.ClassName, "TKovraMonitorMainForm");
  EXPECT_EQ(window->Params.Caption, "About Kovra Mouse Driver");
  EXPECT_EQ(window->Params.BorderStyle, vcl::TBorderStyle::Single);
  EXPECT_FALSE(window->Params.SystemMenu);
  EXPECT_TRUE(window->Params.MinimizeBox);
  EXPECT_FALSE(window->Params.MaximizeBox);
  EXPECT_TRUE(window->Params.CenterOnScreen);
  // The system draws the frame: a layered window would have none.
  EXPECT_FALSE(window->Params.Layered);
  EXPECT_EQ(window->Params.Bounds.Width, 482);
  EXPECT_EQ(window->Params.Bounds.Height, 249);
  EXPECT_FALSE(form.Visible()) << "the monitor starts without a visible window";
  // The tray program carries no scene and no window host for it until About is chosen.
  EXPECT_EQ(form.vgScene1, nullptr);
  EXPECT_EQ(form.SceneHost(), nullptr);
  form.About1->Click();
  ASSERT_NE(form.SceneHost(), nullptr);
  ASSERT_NE(form.vgScene1, nullptr);
  EXPECT_EQ(form.vgScene1->Width(), 482);
  EXPECT_EQ(form.vgScene1->Height(), 249);
}

TEST_F(MonitorMainTest, AboutSceneHoldsItsPartsWithinTheClientArea) {
  auto& form = Start();
  form.About1->Click();
  form.vgScene1->Layout();
  vg::TvgObject* root = form.vgScene1->Root();
  const vg::TvgRect client = vg::TvgRect::FromSize(0, 0, 482, 249);
  const struct {
    const char* Name;
    const char* Text;
  } texts[] = {{"ButtonOK", "OK"}, {"LabelVersion", "Version 1.0.0.0166"}, {"LabelTitle", "Kovra Advanced Mouse Driver"}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.Name);
    auto* control = dynamic_cast<vg::TvgTextControl*>(root->FindName(t.Name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Text(), t.Text);
    ASSERT_NE(control->TextObject(), nullptr) << "styled, so the text is drawn";
    EXPECT_EQ(control->AbsoluteRect().Intersect(client), control->AbsoluteRect());
  }
  EXPECT_EQ(root->FindName("ButtonOK"), form.ButtonOK);
  EXPECT_EQ(root->FindName("LabelVersion"), form.LabelVersion);
  EXPECT_NE(dynamic_cast<vg::TvgButton*>(form.ButtonOK), nullptr);
  EXPECT_FALSE(form.ButtonOK->AbsoluteRect().Intersects(form.LabelVersion->AbsoluteRect()));

  // A gradient fills the whole client area, dark at the bottom.
  auto* back = dynamic_cast<vg::TvgRectangle*>(root->FindName("RectBackground"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->AbsoluteRect(), client);
  ASSERT_EQ(back->Fill.Style, vg::vgBrushGradient);
  ASSERT_GE(back->Fill.Gradient.size(), 2u);
  EXPECT_NE(back->Fill.Gradient.front().Color, back->Fill.Gradient.back().Color);
  EXPECT_EQ(form.vgScene1->ObjectAtPoint(form.ButtonOK->AbsoluteRect().Center()), form.ButtonOK);
}

TEST_F(MonitorMainTest, OKHidesTheBoxAndTheMonitorKeepsRunning) {
  auto& form = Start();
  form.About1->Click();
  form.vgScene1->Layout();
  ASSERT_TRUE(form.Visible());
  EXPECT_EQ(FPump.PumpCount, 1);
  fakes::ClickAt(*form.vgScene1, form.ButtonOK);
  EXPECT_FALSE(form.Visible());

  // Return on the box does the same: the button has the focus.
  form.About1->Click();
  uint16_t key = vg::vgKeyReturn;
  char32_t ch = 0;
  form.vgScene1->KeyDown(key, ch, 0);
  EXPECT_FALSE(form.Visible());

  // A press that leaves the button before the release is no click.
  form.About1->Click();
  const vg::TvgPoint c = form.ButtonOK->AbsoluteRect().Center();
  form.vgScene1->MouseMove(0, c.X, c.Y);
  form.vgScene1->MouseDown(vg::mbLeft, vg::ssLeft, c.X, c.Y);
  form.vgScene1->MouseMove(vg::ssLeft, 10, 10);
  form.vgScene1->MouseUp(vg::mbLeft, 0, 10, 10);
  EXPECT_TRUE(form.Visible());

  vcl::Application.ProcessMessages();
  EXPECT_FALSE(vcl::Application.Terminated());
  EXPECT_FALSE(form.SelfCanClose());
}

TEST_F(MonitorMainTest, AboutTextsFollowTheLanguage) {
  auto& form = Start();
  form.About1->Click();
  auto* host = static_cast<fakes::TFakeSceneHost*>(form.SceneHost());
  fakes::TRecordingCanvas before;
  form.vgScene1->Paint(before);
  EXPECT_EQ(before.Texts(), (std::vector<std::string>{
                                "Kovra Advanced Mouse Driver", "Version 1.0.0.0166",
                                "Hooks: keyboard only (no button is taken over)", "Installed 0 s ago; never again",
                                "No input seen yet", "OK"}));
  auto table = std::make_shared<vg::TvgSortedStrings>();
  table->SetValue("OK", "确定");
  // The hooks' lines are translated whole, their numbers put in afterwards.
  table->SetValue(hookstatus::KeyboardOnly, "挂钩：仅键盘");
  table->SetValue(hookstatus::Seconds, "%1 秒");
  table->SetValue(hookstatus::NeverReinstalled, "%1前安装；从未重新安装");
  table->SetValue(hookstatus::NoEvent, "尚未收到输入");
  table->SetValue("Version 1.0.0.0166", "版本 1.0.0.0166");
  table->SetValue("About Kovra Mouse Driver", "关于 Kovra 鼠标驱动程序");
  table->SetValue("Kovra Advanced Mouse Driver", "Kovra 高级鼠标驱动程序");
  const int invalidated = host->InvalidateCalls;
  vg::ActivateLangTable(table);
  form.PostMessage(WM_LANGUAGECHANGED);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(form.ButtonOK->TextObject()->DisplayText(), "确定");
  EXPECT_EQ(form.LabelVersion->TextObject()->DisplayText(), "版本 1.0.0.0166");
  EXPECT_EQ(form.Caption(), "关于 Kovra 鼠标驱动程序");
  EXPECT_GT(host->InvalidateCalls, invalidated) << "the box is painted again in the new language";
  fakes::TRecordingCanvas after;
  form.vgScene1->Paint(after);
  EXPECT_EQ(after.Texts(), (std::vector<std::string>{"Kovra 高级鼠标驱动程序", "版本 1.0.0.0166", "挂钩：仅键盘",
                                                     "0 秒前安装；从未重新安装", "尚未收到输入", "确定"}));

  // Back to English from the source texts, not from the translated ones.
  vg::ActivateLangTable(nullptr);
  form.PostMessage(WM_LANGUAGECHANGED);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(form.ButtonOK->TextObject()->DisplayText(), "OK");
  EXPECT_EQ(form.Caption(), "About Kovra Mouse Driver");
}

// The box is built on its first showing: in the language active by then, and only once.
TEST_F(MonitorMainTest, AboutBoxBuiltLateSpeaksTheActiveLanguageAndStays) {
  auto& form = Start();
  auto table = std::make_shared<vg::TvgSortedStrings>();
  table->SetValue("OK", "确定");
  vg::ActivateLangTable(table);
  form.PostMessage(WM_LANGUAGECHANGED);
  vcl::Application.ProcessMessages();
  form.About1->Click();
  ASSERT_NE(form.ButtonOK, nullptr);
  form.vgScene1->Layout();
  EXPECT_EQ(form.ButtonOK->TextObject()->DisplayText(), "确定");
  vg::TvgScene* scene = form.vgScene1;
  vg::TvgSceneHost* host = form.SceneHost();
  fakes::ClickAt(*form.vgScene1, form.ButtonOK);
  form.About1->Click();
  EXPECT_EQ(form.vgScene1, scene);
  EXPECT_EQ(form.SceneHost(), host);
}

// A device that arrives (and the one the notifier reports once after start) shows the tray
// balloon only when the mouse's own device can be opened.
TEST_F(MonitorMainTest, DeviceArrivalShowsTheBalloonOnlyForTheMouse) {
  FDevices = &FDeviceServices;
  auto& form = Start();
  while (FDeviceHost.FireTimers(DeviceStartDelayMs) > 0) {
  }
  EXPECT_TRUE(FWidgets.Balloons.empty()) << "no mouse at start";

  auto arrive = [&] {
    os::TDeviceBroadcastHeader header{32, os::DeviceTypeInterface, 0};
    FDeviceHost.Send(form.kxHIDEvent1->WindowHandle(), os::DeviceChangeMessage, os::DeviceEvent::Arrival,
              reinterpret_cast<intptr_t>(&header));
  };
  arrive();
  EXPECT_TRUE(FWidgets.Balloons.empty()) << "another device arrived";
  FDeviceIo.AddDevice("\\\\.\\usbzqhm00001");
  arrive();
  ASSERT_EQ(FWidgets.Balloons.size(), 1u);
  // An empty balloon would tell the system to take the balloon away instead.
  EXPECT_EQ(FWidgets.Balloons[0].Title, "Kovra mouse connected");
  EXPECT_FALSE(FWidgets.Balloons[0].Text.empty());
}

}  // namespace

// The profile of the program in front is in force; a switch lets go of what the old profile
// held, and the tray's tip names the profile.
TEST_F(MonitorMainTest, TheProfileFollowsTheProgramInFront) {
  GameProfile(2, "game.exe");
  FProgramsFake.BringToFront(1, "C:\\Windows\\notepad.exe");
  auto& form = Start();
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(FProgramsFake.Watching);
  EXPECT_EQ(FData.Selected, 0);
  EXPECT_FALSE(Mouse(mousemsg::XButtonDown, 1)) << "profile 1: the back button is native";
  EXPECT_FALSE(Mouse(mousemsg::XButtonUp, 1));

  FProgramsFake.BringToFront(2, "D:\\Games\\GAME.EXE");
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FData.Selected, 2);
  EXPECT_NE(form.TrayIcon1->Hint().find("game"), std::string::npos) << form.TrayIcon1->Hint();
  EXPECT_TRUE(Mouse(mousemsg::XButtonDown, 1));
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInput.KeysDown.count('A'), 1u);

  // Back to the editor while the button is held: 'A' goes up before the button means the back
  // button again, and the release of that press is no longer the monitor's to swallow.
  FProgramsFake.BringToFront(1);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FData.Selected, 0);
  EXPECT_FALSE(FInput.AnythingDown());
  EXPECT_FALSE(Mouse(mousemsg::XButtonUp, 1));
  EXPECT_NE(form.TrayIcon1->Hint().find("Profile 1"), std::string::npos) << form.TrayIcon1->Hint();

  // Held across a switch to a profile that takes the button over too: the release is the old
  // press's, and the new profile's Copy does not run on it.
  TBUTTONFUNCINFO& copy = FData.StoredSlot(3).ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
  copy.nFunctionType = FunctionType::ComboKey;
  copy.ComboKey.nModifier = Modifier::Ctrl;
  copy.ComboKey.nKeyValue1 = VK_C;
  ASSERT_TRUE(SetSlotPrograms(FData.Settings_->Allgameset[3], {"tool.exe"}));
  FData.Settings_->Allgameset[3].nGameSetState = ProfileSlotEnabled;
  FProgramsFake.BringToFront(2);
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(Mouse(mousemsg::XButtonDown, 1));
  vcl::Application.ProcessMessages();
  FInputLog.clear();
  FProgramsFake.BringToFront(3, "C:\\tool.exe");
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FData.Selected, 3);
  EXPECT_TRUE(Mouse(mousemsg::XButtonUp, 1)) << "the system never saw the press";
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"key 65 up"}));
  EXPECT_TRUE(Mouse(mousemsg::XButtonDown, 1));
  EXPECT_TRUE(Mouse(mousemsg::XButtonUp, 1));
  vcl::Application.ProcessMessages();
  EXPECT_EQ(FInputLog, (fakes::TEventLog{"key 65 up", "key 162 down", "key 67 down", "key 67 up", "key 162 up"}))
      << "a new press is the new profile's";

  form.Exit1->Click();
  EXPECT_FALSE(FProgramsFake.Watching);
}

// A switch asked for while a macro runs stops the macro before its next step and is made once
// it has returned, never in the middle of it; a later change of mind wins.
TEST_F(MonitorMainTest, ASwitchWaitsForTheEventBeingCarriedOut) {
  GameProfile(1, "game.exe");
  TBUTTONFUNCINFO& back = FData.Stored->ConfigInfo.ButtonFuncInfo[XCLICK4 - 1];
  back.nFunctionType = FunctionType::Macro;
  const TMACROKEYITEM steps[] = {{MacroStep::VirtualKey, 1, 'B', 0},
                                 {MacroStep::Delay, 0, 208, 7},  // 2000 ms
                                 {MacroStep::VirtualKey, 1, 'C', 0},
                                 {MacroStep::VirtualKey, 0, 'C', 0},
                                 {MacroStep::VirtualKey, 0, 'B', 0}};
  std::copy(std::begin(steps), std::end(steps), back.MacroKey.MacroKeys);
  back.MacroKey.nMacroKeyCount = 5;
  *FData.Live = *FData.Stored;
  Start();
  vcl::Application.ProcessMessages();
  int selectedDuringTheMacro = -1;
  FWidgets.OnWait = [&](uint32_t AMs) {
    if (AMs != 2000) return;
    FProgramsFake.BringToFront(7, "C:\\game.exe");
    FProgramsFake.BringToFront(8, "C:\\other.exe");
    FProgramsFake.BringToFront(7);
    vcl::Application.ProcessMessages();
    selectedDuringTheMacro = FData.Selected;
  };
  Mouse(mousemsg::XButtonDown, 1);
  Mouse(mousemsg::XButtonUp, 1);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(selectedDuringTheMacro, 0);
  EXPECT_EQ(FData.Selected, 1);
  EXPECT_FALSE(FInput.AnythingDown());
  for (const auto& line : FInputLog) EXPECT_NE(line, "key 67 down") << "the macro went on after the switch";
}
