#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "fakes/FakeDialogs.h"
#include "fakes/FakeHookLibrary.h"
#include "platform/os/Files.h"
#include "shared/kxHook.h"

namespace {

using namespace kovra;
using fakes::TFakeDialogs;
using fakes::TFakeHookLibrary;
using ::testing::ElementsAre;

const std::string kFolder = "/opt/kovra/";

struct TMouseSeen {
  TMouseButtons Button;
  int32_t State;
  bool operator==(const TMouseSeen&) const = default;
};

TMSLLHOOKSTRUCT MouseEvent(uint32_t AMouseData = 0, uint32_t AFlags = 0) {
  TMSLLHOOKSTRUCT e;
  e.x = 10;
  e.y = 20;
  e.mouseData = AMouseData;
  e.flags = AFlags;
  e.time = 1000;
  return e;
}

uint32_t High(int16_t AValue) { return static_cast<uint32_t>(static_cast<uint16_t>(AValue)) << 16; }

TKBDLLHOOKSTRUCT KeyEvent(uint32_t AVK, uint32_t AFlags = 0, uint32_t AScan = 0) {
  TKBDLLHOOKSTRUCT e;
  e.vkCode = AVK;
  e.scanCode = AScan;
  e.flags = AFlags;
  e.time = 5000;
  return e;
}

// The monitor's filter objects: one per button 1..7 in ascending order, each native (its own
// value as ModifiedFunction) unless listed in AModified.
void AddMonitorMouseObjects(TkxHook& AHook, std::initializer_list<TMouseButtons> AModified) {
  const struct {
    TMouseButtons Button;
    TMouseButtonStateSet States;
  } rows[] = {
      {LCLICK, MouseStates({LBUTTONDOWN, LBUTTONUP})},   {RCLICK, MouseStates({RBUTTONDOWN, RBUTTONUP})},
      {MCLICK, MouseStates({MBUTTONDOWN, MBUTTONUP})},   {XCLICK4, MouseStates({XBUTTONDOWN, XBUTTONUP})},
      {XCLICK5, MouseStates({XBUTTONDOWN, XBUTTONUP})},  {WHEELUP, MouseStates({MOUSEWHEEL})},
      {WHEELDOWN, MouseStates({MOUSEWHEEL})},
  };
  for (const auto& row : rows) {
    auto object = std::make_unique<TMouseHookDetailObject>();
    object->FMouseHookDetail.MouseButton = row.Button;
    object->FMouseHookDetail.MouseStateSet = row.States;
    bool modified = false;
    for (auto m : AModified) modified = modified || m == row.Button;
    object->FMouseHookDetail.ModifiedFunction = modified ? BUTTON_NONE : row.Button;
    AHook.AddMouseHookObject(std::move(object));
  }
}

void AddKeyObject(TkxHook& AHook, int32_t AVK, int32_t AScan = 0, int32_t AExtended = 0, int32_t ABlock = 0) {
  auto object = std::make_unique<TKeyBoardHookDetailObject>();
  object->FKeyBoardHookDetail = {AVK, AScan, AExtended, ABlock};
  AHook.AddKeyboardHookObject(std::move(object));
}

class kxHookTest : public ::testing::Test {
 protected:
  TFakeHookLibrary FLibrary;
  TFakeDialogs FDialogs;
  std::unique_ptr<TkxHook> FHook = std::make_unique<TkxHook>(nullptr, &FLibrary, &FDialogs, kFolder);
  std::vector<TMouseSeen> FMouseSeen;
  std::vector<std::vector<int64_t>> FKeysSeen;  // Key, AState, AKeyExtended, AScanKey

  // A monitor-like mouse handler: swallows every reported button.
  void RecordMouseButtons(bool ABlock = true) {
    FHook->OnHookMouseButton = [this, ABlock](TMouseButtons AButton, int32_t AState, bool& ABlocked) {
      FMouseSeen.push_back({AButton, AState});
      if (ABlock) ABlocked = true;
    };
  }
  void RecordKeys(bool ABlock = false) {
    FHook->OnHookKeyboardKey = [this, ABlock](int32_t AKey, int32_t AState, int32_t AExt, bool& ABlocked,
                                              uint32_t AScan) {
      FKeysSeen.push_back({AKey, AState, AExt, AScan});
      if (ABlock) ABlocked = true;
    };
  }
};

// ---- Binding -------------------------------------------------------------------------------

TEST_F(kxHookTest, BindsTheLibraryByFullPathAndStartsBySwappingTheSlot) {
  EXPECT_TRUE(FHook->DLLLoaded());
  EXPECT_THAT(FLibrary.LoadedPaths, ElementsAre(kFolder + "kxHook.dll"));
  EXPECT_TRUE(FDialogs.Shown.empty());

  FHook->StartHookMouse();
  FHook->StartHookKeyboard();
  FHook->StopHookMouse();
  EXPECT_THAT(FLibrary.Calls, ElementsAre("DisableMouseHook", "EnableMouseHook", "DisableKeyboardHook",
                                          "EnableKeyboardHook", "DisableMouseHook"));
  EXPECT_EQ(FLibrary.KeyboardUserData, FHook.get());
  EXPECT_EQ(FLibrary.MouseCallback, nullptr);
}

TEST(kxHookBindingTest, DefaultFolderIsTheProgramFolder) {
  TFakeHookLibrary library;
  TFakeDialogs dialogs;
  TkxHook hook(nullptr, &library, &dialogs);
  EXPECT_THAT(library.LoadedPaths, ElementsAre(os::ProgramFolder() + "kxHook.dll"));
}

TEST(kxHookBindingTest, MissingLibraryIsToldOnceAndHookOperationsDoNothing) {
  TFakeHookLibrary library;
  library.Present = false;
  TFakeDialogs dialogs;
  TkxHook hook(nullptr, &library, &dialogs, kFolder);
  EXPECT_FALSE(hook.DLLLoaded());
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Text, "kxHook.dll can not be found!");
  EXPECT_EQ(dialogs.Shown[0].Caption, "Error");
  EXPECT_EQ(dialogs.Shown[0].Flags, os::mb::IconError);

  hook.StartHookMouse();
  hook.StartHookKeyboard();
  hook.StopHookMouse();
  hook.StopHookKeyboard();
  EXPECT_TRUE(library.Calls.empty());
  EXPECT_EQ(dialogs.Shown.size(), 1u);
}

TEST(kxHookBindingTest, NoLoaderCountsAsMissingLibrary) {
  TFakeDialogs dialogs;
  TkxHook hook(nullptr, nullptr, &dialogs, kFolder);
  EXPECT_FALSE(hook.DLLLoaded());
  EXPECT_EQ(dialogs.Shown.size(), 1u);
}

TEST(kxHookBindingTest, AnyMissingExportUnloadsSilently) {
  for (const char* name : {"EnableKeyboardHook", "DisableKeyboardHook", "EnableMouseHook", "DisableMouseHook"}) {
    TFakeHookLibrary library;
    library.MissingExports = {name};
    TFakeDialogs dialogs;
    TkxHook hook(nullptr, &library, &dialogs, kFolder);
    EXPECT_FALSE(hook.DLLLoaded()) << name;
    EXPECT_FALSE(library.Loaded) << name;
    EXPECT_EQ(library.FreeCount, 1) << name;
    EXPECT_TRUE(dialogs.Shown.empty()) << name;
    hook.StartHookMouse();
    EXPECT_TRUE(library.Calls.empty()) << name;
  }
}

TEST_F(kxHookTest, DestructionWithoutStopFreesTheLibraryAndItsHooks) {
  FHook->StartHookMouse();
  FHook->StartHookKeyboard();
  FHook.reset();
  EXPECT_FALSE(FLibrary.Loaded);
  EXPECT_EQ(FLibrary.MouseCallback, nullptr);
  EXPECT_EQ(FLibrary.KeyboardCallback, nullptr);
}

TEST_F(kxHookTest, SecondComponentSharesTheBindingAndLeavesNoCallbackBehind) {
  auto second = std::make_unique<TkxHook>(nullptr, &FLibrary, &FDialogs, kFolder);
  EXPECT_TRUE(second->DLLLoaded());
  EXPECT_EQ(FLibrary.LoadedPaths.size(), 1u);

  FHook->StartHookKeyboard();
  second->StartHookMouse();
  second.reset();
  // The survivor keeps the library; the gone component's callback is no longer reachable.
  EXPECT_TRUE(FLibrary.Loaded);
  EXPECT_EQ(FLibrary.MouseCallback, nullptr);
  EXPECT_EQ(FLibrary.KeyboardUserData, FHook.get());

  RecordMouseButtons();
  AddMonitorMouseObjects(*FHook, {LCLICK});
  FHook->StartHookMouse();
  EXPECT_TRUE(FLibrary.SendMouse(mousemsg::LButtonDown, MouseEvent()));
  FHook.reset();
  EXPECT_FALSE(FLibrary.Loaded);
}

// ---- Mouse filter --------------------------------------------------------------------------

TEST_F(kxHookTest, MapsEveryMouseMessageToButtonStateAndExtraValue) {
  const struct {
    uintptr_t Message;
    uint32_t MouseData;
    TMouseButtons Button;
    int32_t State;
    int16_t ExValue;
  } cases[] = {
      {mousemsg::LButtonDown, 0, LCLICK, 1, 0},        {mousemsg::LButtonUp, 0, LCLICK, 0, 0},
      {mousemsg::RButtonDown, 0, RCLICK, 1, 0},        {mousemsg::RButtonUp, 0, RCLICK, 0, 0},
      {mousemsg::MButtonDown, 0, MCLICK, 1, 0},        {mousemsg::MButtonUp, 0, MCLICK, 0, 0},
      {mousemsg::XButtonDown, High(1), XCLICK4, 1, 1}, {mousemsg::XButtonUp, High(1), XCLICK4, 0, 1},
      {mousemsg::XButtonDown, High(2), XCLICK5, 1, 2}, {mousemsg::XButtonUp, High(2), XCLICK5, 0, 2},
      {mousemsg::XButtonDown, High(3), BUTTON_NONE, 1, 3},
      {mousemsg::Wheel, High(240), WHEELUP, 1, 240},   {mousemsg::Wheel, High(-120), WHEELDOWN, 1, -120},
      {mousemsg::Wheel, High(-32768), WHEELDOWN, 1, -32768},
      {mousemsg::Wheel, 0, BUTTON_NONE, 1, 0},          {mousemsg::HWheel, High(120), BUTTON_NONE, 1, 0},
      // The low word of the mouse data carries nothing the filter reads.
      {mousemsg::Wheel, High(120) | 0xFFFF, WHEELUP, 1, 120},
  };
  FHook->StartHookMouse();
  for (const auto& c : cases) {
    bool fired = false;
    FHook->OnHookMouseAllButton = [&](TMouseButtons AButton, int32_t AState, int16_t AExValue, bool&) {
      fired = true;
      EXPECT_EQ(AButton, c.Button) << std::hex << c.Message << " " << c.MouseData;
      EXPECT_EQ(AState, c.State) << std::hex << c.Message;
      EXPECT_EQ(AExValue, c.ExValue) << std::hex << c.Message << " " << c.MouseData;
    };
    EXPECT_FALSE(FLibrary.SendMouse(c.Message, MouseEvent(c.MouseData)));
    EXPECT_TRUE(fired) << std::hex << c.Message;
  }
}

// Every button and direction, with the monitor's seven objects: a changed button is reported
// and swallowed, a native one passes untouched.
TEST_F(kxHookTest, MonitorObjectsReportOnlyChangedButtons) {
  const struct {
    uintptr_t Message;
    uint32_t MouseData;
    TMouseButtons Button;
    int32_t State;
  } events[] = {
      {mousemsg::LButtonDown, 0, LCLICK, 1},        {mousemsg::LButtonUp, 0, LCLICK, 0},
      {mousemsg::RButtonDown, 0, RCLICK, 1},        {mousemsg::RButtonUp, 0, RCLICK, 0},
      {mousemsg::MButtonDown, 0, MCLICK, 1},        {mousemsg::MButtonUp, 0, MCLICK, 0},
      {mousemsg::XButtonDown, High(1), XCLICK4, 1}, {mousemsg::XButtonUp, High(1), XCLICK4, 0},
      {mousemsg::XButtonDown, High(2), XCLICK5, 1}, {mousemsg::XButtonUp, High(2), XCLICK5, 0},
      {mousemsg::Wheel, High(120), WHEELUP, 1},     {mousemsg::Wheel, High(-120), WHEELDOWN, 1},
  };
  RecordMouseButtons();
  FHook->StartHookMouse();
  for (TMouseButtons changed : {LCLICK, RCLICK, MCLICK, XCLICK4, XCLICK5, WHEELUP, WHEELDOWN}) {
    FHook->RemoveAllMouseHookObject();
    AddMonitorMouseObjects(*FHook, {changed});
    for (const auto& e : events) {
      FMouseSeen.clear();
      const bool blocked = FLibrary.SendMouse(e.Message, MouseEvent(e.MouseData));
      if (e.Button == changed) {
        EXPECT_TRUE(blocked) << "changed " << changed << " event " << e.Button;
        EXPECT_THAT(FMouseSeen, ElementsAre(TMouseSeen{e.Button, e.State}));
      } else {
        EXPECT_FALSE(blocked) << "changed " << changed << " event " << e.Button;
        EXPECT_TRUE(FMouseSeen.empty()) << "changed " << changed << " event " << e.Button;
      }
    }
  }
}

TEST_F(kxHookTest, InjectedMouseEventsFireNothing) {
  int fired = 0;
  FHook->OnHookMouseAllButton = [&](TMouseButtons, int32_t, int16_t, bool&) { ++fired; };
  FHook->OnHookMouseMove = [&](int32_t, int32_t, double) { ++fired; };
  RecordMouseButtons();
  AddMonitorMouseObjects(*FHook, {LCLICK, XCLICK4, WHEELUP});
  FHook->StartHookMouse();
  for (uintptr_t message : {mousemsg::Move, mousemsg::LButtonDown, mousemsg::XButtonUp, mousemsg::Wheel}) {
    EXPECT_FALSE(FLibrary.SendMouse(message, MouseEvent(High(1), msflags::Injected))) << message;
  }
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(FMouseSeen.empty());
}

TEST_F(kxHookTest, MouseMoveReportsPositionAndTimeAndIsNeverSwallowed) {
  std::vector<std::tuple<int32_t, int32_t, double>> moves;
  FHook->OnHookMouseMove = [&](int32_t X, int32_t Y, double ATime) { moves.emplace_back(X, Y, ATime); };
  // A handler that swallows everything it sees must not catch moves.
  FHook->OnHookMouseAllButton = [](TMouseButtons, int32_t, int16_t, bool& ABlocked) { ABlocked = true; };
  RecordMouseButtons();
  AddMonitorMouseObjects(*FHook, {LCLICK, RCLICK, MCLICK, XCLICK4, XCLICK5, WHEELUP, WHEELDOWN});
  FHook->StartHookMouse();
  TMSLLHOOKSTRUCT e = MouseEvent();
  e.x = -5;
  e.y = 1080;
  e.time = 4000000000u;
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::Move, e));
  EXPECT_THAT(moves, ElementsAre(std::make_tuple(-5, 1080, 4000000000.0)));
  EXPECT_TRUE(FMouseSeen.empty());
}

TEST_F(kxHookTest, NativeButtonIsSwallowedOnlyByTheAllButtonsHandler) {
  RecordMouseButtons();
  AddMonitorMouseObjects(*FHook, {});
  FHook->StartHookMouse();
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::RButtonDown, MouseEvent()));
  FHook->OnHookMouseAllButton = [](TMouseButtons AButton, int32_t, int16_t, bool& ABlocked) {
    ABlocked = AButton == RCLICK;
  };
  EXPECT_TRUE(FLibrary.SendMouse(mousemsg::RButtonDown, MouseEvent()));
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::LButtonDown, MouseEvent()));
  EXPECT_TRUE(FMouseSeen.empty());
}

// A zero wheel delta or a third X button names no button: even where the first object of that
// message is native, nothing is reported and nothing is swallowed.
TEST_F(kxHookTest, EventsWithoutAButtonAreNeverReported) {
  RecordMouseButtons();
  AddMonitorMouseObjects(*FHook, {XCLICK5, WHEELDOWN});
  FHook->StartHookMouse();
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::Wheel, MouseEvent(0)));
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::XButtonDown, MouseEvent(High(3))));
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::HWheel, MouseEvent(High(120))));
  EXPECT_TRUE(FMouseSeen.empty());
}

TEST_F(kxHookTest, FirstObjectNotBelowTheButtonDecides) {
  // One object for both X buttons, registered under the second: it answers for both.
  auto object = std::make_unique<TMouseHookDetailObject>();
  object->FMouseHookDetail = {XCLICK5, MouseStates({XBUTTONDOWN, XBUTTONUP}), XCLICK5, HOOK_DOWN};
  FHook->AddMouseHookObject(std::move(object));
  RecordMouseButtons();
  FHook->StartHookMouse();
  EXPECT_TRUE(FLibrary.SendMouse(mousemsg::XButtonDown, MouseEvent(High(1))));
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::XButtonDown, MouseEvent(High(2))));
  // No object for the left button's messages: passes.
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::LButtonDown, MouseEvent()));
  EXPECT_THAT(FMouseSeen, ElementsAre(TMouseSeen{XCLICK4, 1}));
  EXPECT_EQ(FHook->MouseHookObjects().Strings(0), "5");
}

TEST_F(kxHookTest, HandlerThatThrowsLetsTheEventPass) {
  FHook->OnHookMouseButton = [](TMouseButtons, int32_t, bool&) { throw std::runtime_error("handler"); };
  AddMonitorMouseObjects(*FHook, {LCLICK});
  FHook->StartHookMouse();
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::LButtonDown, MouseEvent()));
  FHook->OnHookMouseButton = [](TMouseButtons, int32_t, bool& ABlocked) {
    ABlocked = true;
    throw std::runtime_error("late");
  };
  // What the handler decided before failing stands.
  EXPECT_TRUE(FLibrary.SendMouse(mousemsg::LButtonDown, MouseEvent()));
}

// ---- Keyboard filter -----------------------------------------------------------------------

TEST_F(kxHookTest, KeyboardFilterMatchesFirstObjectAndHonoursBlock) {
  const int32_t F13 = 124, F15 = 126, Enter = 13;
  struct TCase {
    const char* Name;
    std::vector<TKeyBoardHookDetail> Objects;
    TKBDLLHOOKSTRUCT Event;
    bool HandlerBlocks;
    std::vector<std::vector<int64_t>> Seen;
    bool Blocked;
  };
  const TCase cases[] = {
      {"press", {{F13, 0, 0, 0}, {F15, 0, 0, 0}}, KeyEvent(F13, 0, 0x64), false, {{F13, 1, 0, 0x64}}, false},
      {"release", {{F13, 0, 0, 0}, {F15, 0, 0, 0}}, KeyEvent(F15, kbdflags::Up, 0x66), true, {{F15, 0, 0, 0x66}}, true},
      {"extended does not match", {{F13, 0, 0, 0}}, KeyEvent(F13, kbdflags::Extended), true, {}, false},
      {"extended Enter", {{Enter, 0, 0, 0}, {Enter, 0, 1, 0}}, KeyEvent(Enter, kbdflags::Extended, 0x1C), false,
       {{Enter, 1, 1, 0x1C}}, false},
      {"other key", {{F13, 0, 0, 0}}, KeyEvent('A'), true, {}, false},
      {"block without handler verdict", {{F13, 0, 0, 1}}, KeyEvent(F13), false, {{F13, 1, 0, 0}}, true},
      {"by scan code", {{0, 0x64, 0, 0}}, KeyEvent(F13, 0, 0x64), false, {{F13, 1, 0, 0x64}}, false},
      {"minus one ends the walk", {{-1, 0, 0, 1}, {F13, 0, 0, 1}}, KeyEvent(F13), true, {}, false},
      {"first match only", {{F13, 0, 0, 0}, {F13, 0, 0, 1}}, KeyEvent(F13), false, {{F13, 1, 0, 0}}, false},
      {"injected treated alike", {{F13, 0, 0, 0}}, KeyEvent(F13, kbdflags::Injected), true, {{F13, 1, 0, 0}}, true},
  };
  FHook->StartHookKeyboard();
  for (const auto& c : cases) {
    FHook->RemoveAllKeyboardHookObject();
    for (const auto& d : c.Objects) AddKeyObject(*FHook, d.KeyboardVKKey, d.KeyboardSCANKey, d.KeyExtended, d.block);
    RecordKeys(c.HandlerBlocks);
    FKeysSeen.clear();
    EXPECT_EQ(FLibrary.SendKey(c.Event), c.Blocked) << c.Name;
    EXPECT_EQ(FKeysSeen, c.Seen) << c.Name;
  }
}

// An owner that synthesises the keys it filters can leave injected ones alone: they pass
// untouched and unreported, while the physical key is still filtered.
TEST_F(kxHookTest, InjectedKeysCanBeLeftToTheSystem) {
  AddKeyObject(*FHook, 124, 0, 0, 1);
  RecordKeys(true);
  FHook->IgnoreInjectedKeys = true;
  FHook->StartHookKeyboard();
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent(124, kbdflags::Injected)));
  EXPECT_TRUE(FKeysSeen.empty());
  EXPECT_TRUE(FLibrary.SendKey(KeyEvent(124)));
  EXPECT_EQ(FKeysSeen.size(), 1u);
}

TEST_F(kxHookTest, KeyboardAllKeySeesEveryKeyAndNonZeroCodeIsIgnored) {
  std::vector<int32_t> all;
  FHook->OnHookKeyboardAllKey = [&](int32_t AKey, int32_t AState, int32_t, bool&, uint32_t) {
    all.push_back(AKey * 10 + AState);
  };
  AddKeyObject(*FHook, 124, 0, 0, 1);
  RecordKeys();
  FHook->StartHookKeyboard();
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent('A')));
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent('A', kbdflags::Up)));
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent(124), 3));
  EXPECT_TRUE(FLibrary.SendKey(KeyEvent(124)));
  EXPECT_THAT(all, ElementsAre(651, 650, 1241));
  EXPECT_EQ(FKeysSeen.size(), 1u);
}

// ---- Deferred delivery ---------------------------------------------------------------------

// The GUI thread's queue as the worker reaches it through a synchronize procedure. A posting
// procedure hands the task over and returns; a waiting one returns only once the GUI thread
// has run the task. The test thread plays the GUI thread and runs the tasks.
class TGuiQueue {
 public:
  TSynchronizeProc Procedure(bool AWaits) {
    return [this, AWaits](std::function<void()> ATask) {
      std::unique_lock guard(FLock);
      auto done = std::make_shared<bool>(false);
      FTasks.push_back({std::move(ATask), done});
      FChanged.notify_all();
      if (AWaits) FChanged.wait(guard, [&] { return *done; });
      ++FReturned;
      FChanged.notify_all();
    };
  }
  // Runs what is queued on the calling thread, also what comes in meanwhile, until nothing has
  // come for AQuiet; returns how many ran.
  int Serve(std::chrono::milliseconds AQuiet) {
    int ran = 0;
    for (std::unique_lock guard(FLock); FChanged.wait_for(guard, AQuiet, [&] { return !FTasks.empty(); });) {
      TTask task = std::move(FTasks.front());
      FTasks.pop_front();
      guard.unlock();
      task.Run();
      ++ran;
      guard.lock();
      *task.Done = true;
      FChanged.notify_all();
    }
    return ran;
  }
  bool WaitForTasks(size_t ACount) {
    std::unique_lock guard(FLock);
    return FChanged.wait_for(guard, std::chrono::seconds(5), [&] { return FTasks.size() >= ACount; });
  }
  // Whether every procedure call has returned; waits up to 5 s for it.
  bool WaitForReturns(int ACalls) {
    std::unique_lock guard(FLock);
    return FChanged.wait_for(guard, std::chrono::seconds(5), [&] { return FReturned >= ACalls; });
  }

 private:
  struct TTask {
    std::function<void()> Run;
    std::shared_ptr<bool> Done;
  };
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<TTask> FTasks;
  int FReturned = 0;
};

TEST_F(kxHookTest, ProcessDataEventDeliversQueuedStepsOnTheSynchronizingThread) {
  TMacroKeyObject key;
  key.FMacroKey = {1, 1, 65, 0, 12.0, "A", "Down"};
  TMOUSEMacroKeyObject button;
  button.FMOUSEMacroKey.nKeyType = 1;
  button.FMOUSEMacroKey.nKeyState = 0;
  button.FMOUSEMacroKey.MouseButton = XCLICK4;
  button.FMOUSEMacroKey.X = 300;
  button.FMOUSEMacroKey.Y = 400;
  button.FMOUSEMacroKey.MacroKeyString = "Backward(Mouse) ";
  button.FMOUSEMacroKey.MacroKeyStateString = "Up";

  const auto guiThread = std::this_thread::get_id();
  std::vector<std::string> seen;
  FHook->OnRecordKeyboardMacroKey = [&](int32_t AType, int32_t AKey, int32_t AState, int32_t AExt, double ATime,
                                        const std::string& AText, const std::string& AStateText, TMacroKeyList&) {
    EXPECT_EQ(std::this_thread::get_id(), guiThread);
    seen.push_back("key " + std::to_string(AType) + " " + std::to_string(AKey) + " " + std::to_string(AState) + " " +
                   std::to_string(AExt) + " " + std::to_string(static_cast<int>(ATime)) + " " + AText + " " +
                   AStateText);
  };
  FHook->OnRecordMouseMacroKey = [&](int32_t AType, TMouseButtons AButton, int32_t AState, uint16_t X, uint16_t Y,
                                     double, const std::string& AText, const std::string& AStateText,
                                     TMouseMacroKeyList&) {
    seen.push_back("mouse " + std::to_string(AType) + " " + std::to_string(AButton) + " " + std::to_string(AState) +
                   " " + std::to_string(X) + "," + std::to_string(Y) + " " + AText + AStateText);
  };

  TGuiQueue gui;
  for (bool waits : {false, true}) {
    FHook->SetSynchronize(gui.Procedure(waits));
    seen.clear();
    FHook->QueueRecordData({recordkind::KeyboardStep, &key});
    FHook->QueueRecordData({7, &key});                          // unknown kind: skipped
    FHook->QueueRecordData({recordkind::KeyboardStep, nullptr});  // empty item: skipped
    FHook->QueueRecordData({recordkind::MouseStep, &button});
    ASSERT_TRUE(gui.WaitForTasks(1));
    // The worker may have been woken before the last item was queued; whatever it hands over,
    // every item is delivered once, in order.
    EXPECT_GE(gui.Serve(std::chrono::milliseconds(200)), 1) << waits;
    EXPECT_THAT(seen, ElementsAre("key 1 65 1 0 12 A Down", "mouse 1 4 0 300,400 Backward(Mouse) Up")) << waits;
  }
}

// The GUI thread destroys the component while the worker waits for a hand-over it has not
// served: destruction returns, and the task, served afterwards, delivers nothing.
TEST_F(kxHookTest, DestructionDropsAHandOverTheGuiThreadHasNotServed) {
  TMacroKeyObject key;
  key.FMacroKey = {1, 1, 65, 0, 0.0, "A", "Down"};
  for (bool waits : {false, true}) {
    TGuiQueue gui;
    auto hook = std::make_unique<TkxHook>(nullptr, &FLibrary, &FDialogs, kFolder);
    int delivered = 0;
    hook->OnRecordKeyboardMacroKey = [&](int32_t, int32_t, int32_t, int32_t, double, const std::string&,
                                         const std::string&, TMacroKeyList&) { ++delivered; };
    hook->SetSynchronize(gui.Procedure(waits));
    hook->QueueRecordData({recordkind::KeyboardStep, &key});
    ASSERT_TRUE(gui.WaitForTasks(1)) << waits;

    // Should the destruction wait for the worker, the watchdog serves the queue from its own
    // thread after a while so that the run fails instead of hanging.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool watchdogFired = false;
    std::thread watchdog([&] {
      std::unique_lock guard(lock);
      if (finished.wait_for(guard, std::chrono::seconds(20), [&] { return done; })) return;
      watchdogFired = true;
      guard.unlock();
      gui.Serve(std::chrono::milliseconds(0));
    });
    hook.reset();
    {
      std::lock_guard guard(lock);
      done = true;
    }
    finished.notify_all();
    watchdog.join();
    EXPECT_FALSE(watchdogFired) << waits;

    EXPECT_EQ(gui.Serve(std::chrono::milliseconds(0)), watchdogFired ? 0 : 1) << waits;
    EXPECT_EQ(delivered, 0) << waits;
    // A worker let go inside a waiting procedure leaves it once the task has been served.
    EXPECT_TRUE(gui.WaitForReturns(1)) << waits;
  }
}

}  // namespace
