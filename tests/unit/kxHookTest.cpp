/*
 * Tests for TkxHook, which loads kxHook.dll from a given folder and installs its own callbacks in
 * the library's mouse and keyboard hook slots. Each start is a disable followed by an enable, with
 * the component as user data. In filtering mode the callbacks check events against lists of mouse
 * and keyboard detail objects and report them to handlers, which can swallow them. The recorders
 * instead capture single keys, combinations, key macros and mouse macros. TFakeHookLibrary plays
 * the library: SendMouse and SendKey call whatever callback is installed and return whether the
 * event was swallowed. TGuiQueue stands in for the GUI thread that receives queued record data
 * through the synchronize procedure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "fakes/FakeDialogs.h"
#include "fakes/FakeHookLibrary.h"
#include "platform/os/Files.h"
#include "shared/kxHook.h"
#include "shared/kxKeyCode.h"

namespace {

using namespace kovra;
using fakes::TFakeDialogs;
using fakes::TFakeHookLibrary;
using ::testing::ElementsAre;

// Every fixture component loads from this folder, so the expected library path is this string
// followed by "kxHook.dll".
const std::string kFolder = "/opt/kovra/";

// This is one call of OnHookMouseButton. The defaulted comparison lets ElementsAre check the
// sequence.
struct TMouseSeen {
  TMouseButtons Button;
  int32_t State;
  bool operator==(const TMouseSeen&) const = default;
};

// The position is fixed at 10,20 and the time at 1000. Only mouse data and flags vary between
// callers.
TMSLLHOOKSTRUCT MouseEvent(uint32_t AMouseData = 0, uint32_t AFlags = 0) {
  TMSLLHOOKSTRUCT e;
  e.x = 10;
  e.y = 20;
  e.mouseData = AMouseData;
  e.flags = AFlags;
  e.time = 1000;
  return e;
}

// Puts a signed 16-bit value into the high word of the mouse data. For example, High(-120) is
// 0xFF88 shifted left, which is 0xFF880000. The cases below expect the filter to read it back as
// -120.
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
  // Both X buttons share the X button states and both wheel directions share the wheel state, so
  // one message kind can match either of two objects.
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
    // A changed button gets BUTTON_NONE as its function and a native one keeps its own button. The
    // mouse tests expect only changed buttons to be reported and swallowed.
    object->FMouseHookDetail.ModifiedFunction = modified ? BUTTON_NONE : row.Button;
    AHook.AddMouseHookObject(std::move(object));
  }
}

// The four values fill VK, scan code, extended flag and block, in that order. Objects are matched
// in the order they were added.
void AddKeyObject(TkxHook& AHook, int32_t AVK, int32_t AScan = 0, int32_t AExtended = 0, int32_t ABlock = 0) {
  auto object = std::make_unique<TKeyBoardHookDetailObject>();
  object->FKeyBoardHookDetail = {AVK, AScan, AExtended, ABlock};
  AHook.AddKeyboardHookObject(std::move(object));
}

class kxHookTest : public ::testing::Test {
 protected:
  TFakeHookLibrary FLibrary;
  TFakeDialogs FDialogs;
  // Each test gets a component built with a null owner and already bound to the library, so the
  // binding tests can inspect FLibrary straight away.
  std::unique_ptr<TkxHook> FHook = std::make_unique<TkxHook>(nullptr, &FLibrary, &FDialogs, kFolder);
  std::vector<TMouseSeen> FMouseSeen;
  std::vector<std::vector<int64_t>> FKeysSeen;  // Key, AState, AKeyExtended, AScanKey

  // A monitor-like mouse handler: swallows every reported button.
  void RecordMouseButtons(bool ABlock = true) {
    // By default this handler swallows everything it sees, as the monitor does.
    FHook->OnHookMouseButton = [this, ABlock](TMouseButtons AButton, int32_t AState, bool& ABlocked) {
      FMouseSeen.push_back({AButton, AState});
      if (ABlock) ABlocked = true;
    };
  }
  // By default the keyboard handler leaves ABlocked alone, so only an object's block flag can
  // swallow a key.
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
  // Each start clears its slot before filling it, and a stop only clears it.
  EXPECT_THAT(FLibrary.Calls, ElementsAre("DisableMouseHook", "EnableMouseHook", "DisableKeyboardHook",
                                          "EnableKeyboardHook", "DisableMouseHook"));
  EXPECT_EQ(FLibrary.KeyboardUserData, FHook.get());
  // Stopping the mouse hook leaves the mouse slot empty, while the keyboard slot keeps this
  // component as user data.
  EXPECT_EQ(FLibrary.MouseCallback, nullptr);
}

TEST(kxHookBindingTest, WithoutAFolderNothingIsLoadedByBareName) {
  TFakeHookLibrary library;
  TFakeDialogs dialogs;
  // The folder argument is left out here. The component then tries no load at all rather than a
  // bare name.
  TkxHook hook(nullptr, &library, &dialogs);
  EXPECT_TRUE(library.LoadedPaths.empty()) << "the system's search order would pick the library";
  EXPECT_FALSE(hook.DLLLoaded());
}

TEST(kxHookBindingTest, MissingLibraryIsToldOnceAndHookOperationsDoNothing) {
  TFakeHookLibrary library;
  library.Present = false;
  TFakeDialogs dialogs;
  TkxHook hook(nullptr, &library, &dialogs, kFolder);
  EXPECT_FALSE(hook.DLLLoaded());
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  // The missing library is reported in one error box with exactly this text, caption and icon. The
  // hook calls after it neither reach the library nor show it again.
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
  // A null loader is treated like a library that is not there, and is reported the same way.
  TkxHook hook(nullptr, nullptr, &dialogs, kFolder);
  EXPECT_FALSE(hook.DLLLoaded());
  EXPECT_EQ(dialogs.Shown.size(), 1u);
}

TEST(kxHookBindingTest, AnyMissingExportUnloadsSilently) {
  // Each of the four exports is withheld in turn. Every time, the library is freed once, no dialog
  // is shown and starting a hook makes no call.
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
  // The component is destroyed while both hooks are running. Its destructor must clear both slots
  // and free the library.
  FHook.reset();
  EXPECT_FALSE(FLibrary.Loaded);
  EXPECT_EQ(FLibrary.MouseCallback, nullptr);
  EXPECT_EQ(FLibrary.KeyboardCallback, nullptr);
}

TEST_F(kxHookTest, SecondComponentSharesTheBindingAndLeavesNoCallbackBehind) {
  // A second component on the same loader shares the first one's load, which shows as a single
  // entry in LoadedPaths.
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
  // The survivor can still filter: with LCLICK changed, its left press is swallowed.
  EXPECT_TRUE(FLibrary.SendMouse(mousemsg::LButtonDown, MouseEvent()));
  FHook.reset();
  // With the last component gone, the library is unloaded.
  EXPECT_FALSE(FLibrary.Loaded);
}

// ---- Mouse filter --------------------------------------------------------------------------

TEST_F(kxHookTest, MapsEveryMouseMessageToButtonStateAndExtraValue) {
  // State is 1 for a press and 0 for a release, and every wheel event counts as a press. ExValue
  // is the signed high word of the mouse data. A third X button, a zero wheel delta and a
  // horizontal wheel give BUTTON_NONE, and the horizontal wheel also reports an ExValue of 0.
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
  // No detail objects are added and the handler never sets ABlocked, so every event in the table
  // must pass.
  FHook->StartHookMouse();
  for (const auto& c : cases) {
    bool fired = false;
    // The handler is replaced on each pass and captures c by reference, so it checks the row being
    // sent.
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
  // Each round changes exactly one of the seven buttons. Only that button's events are reported
  // and swallowed, and the other eleven events pass unreported.
  for (TMouseButtons changed : {LCLICK, RCLICK, MCLICK, XCLICK4, XCLICK5, WHEELUP, WHEELDOWN}) {
    // The previous round's seven objects are dropped first. Otherwise an earlier changed button
    // would still be matched.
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
    // Each event carries High(1), so the X button release names XCLICK4, which is changed here. It
    // is still neither reported nor swallowed because it is flagged as injected.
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
  // This time is above the signed 32-bit range. It must arrive as 4000000000.0, so the time is
  // converted as an unsigned value.
  e.time = 4000000000u;
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::Move, e));
  EXPECT_THAT(moves, ElementsAre(std::make_tuple(-5, 1080, 4000000000.0)));
  EXPECT_TRUE(FMouseSeen.empty());
}

TEST_F(kxHookTest, NativeButtonIsSwallowedOnlyByTheAllButtonsHandler) {
  RecordMouseButtons();
  AddMonitorMouseObjects(*FHook, {});
  FHook->StartHookMouse();
  // With only native objects, OnHookMouseButton is never called and the right press passes.
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::RButtonDown, MouseEvent()));
  FHook->OnHookMouseAllButton = [](TMouseButtons AButton, int32_t, int16_t, bool& ABlocked) {
    // Only the all-buttons handler decides about a native button. Here it swallows the right
    // button and not the left.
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
  // XCLICK5 and WHEELDOWN are changed. A zero delta or a third X button wrongly mapped to one of
  // them would be reported and swallowed.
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
  // The only object is registered as XCLICK5 with XCLICK5 as its function. An XCLICK4 press finds
  // it first, and since its function differs from XCLICK4 the press is reported and swallowed. An
  // XCLICK5 press matches the function and passes.
  object->FMouseHookDetail = {XCLICK5, MouseStates({XBUTTONDOWN, XBUTTONUP}), XCLICK5, HOOK_DOWN};
  FHook->AddMouseHookObject(std::move(object));
  RecordMouseButtons();
  FHook->StartHookMouse();
  EXPECT_TRUE(FLibrary.SendMouse(mousemsg::XButtonDown, MouseEvent(High(1))));
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::XButtonDown, MouseEvent(High(2))));
  // No object for the left button's messages: passes.
  EXPECT_FALSE(FLibrary.SendMouse(mousemsg::LButtonDown, MouseEvent()));
  EXPECT_THAT(FMouseSeen, ElementsAre(TMouseSeen{XCLICK4, 1}));
  // The object list is keyed by the button's number as text.
  EXPECT_EQ(FHook->MouseHookObjects().Strings(0), "5");
}

TEST_F(kxHookTest, HandlerThatThrowsLetsTheEventPass) {
  FHook->OnHookMouseButton = [](TMouseButtons, int32_t, bool&) { throw std::runtime_error("handler"); };
  AddMonitorMouseObjects(*FHook, {LCLICK});
  FHook->StartHookMouse();
  // The handler throws before setting ABlocked, so the press passes. The exception stays inside
  // the callback and SendMouse returns normally.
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
  // Objects are {VK, scan, extended, block} and each Seen entry is {key, state, extended, scan}. A
  // zero VK matches by scan code alone, and an object whose VK is -1 stops the walk. Only the
  // first matching object counts, and its block flag swallows even when the handler does not. By
  // default an injected key is filtered like a physical one.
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
    // Both the objects and the handler's blocking choice are rebuilt for each case, so one row's
    // setup cannot leak into the next.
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
  // The object blocks F13 by its own flag. With IgnoreInjectedKeys set, only the physical press is
  // reported and swallowed.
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
    // Key and state are packed into one number. For example, 651 is 'A' pressed, 650 is 'A'
    // released and 1241 is key 124 pressed.
    all.push_back(AKey * 10 + AState);
  };
  AddKeyObject(*FHook, 124, 0, 0, 1);
  RecordKeys();
  FHook->StartHookKeyboard();
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent('A')));
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent('A', kbdflags::Up)));
  // The second argument is the hook code. With a non-zero code the event reaches neither handler
  // and passes even though key 124 has a blocking object.
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent(124), 3));
  EXPECT_TRUE(FLibrary.SendKey(KeyEvent(124)));
  EXPECT_THAT(all, ElementsAre(651, 650, 1241));
  EXPECT_EQ(FKeysSeen.size(), 1u);
}

// ---- Recording -----------------------------------------------------------------------------

TKBDLLHOOKSTRUCT KeyAt(uint32_t AVK, uint32_t ATime, uint32_t AFlags = 0) {
  TKBDLLHOOKSTRUCT e = KeyEvent(AVK, AFlags);
  e.time = ATime;
  return e;
}

// Steps as short words: "p<ms>" a pause, "<vk>+" a press, "<vk>-" a release (keyboard);
// mouse steps add "@x,y" and name buttons by number.
std::vector<std::string> Steps(const TMacroKeyList& AList) {
  std::vector<std::string> out;
  for (size_t i = 0; i < AList.Count(); ++i) {
    EXPECT_EQ(AList.Strings(i), std::to_string(i));
    const TMACROKEYHOOK& s = AList.Objects(i)->FMacroKey;
    out.push_back(s.nKeyType == 0 ? "p" + std::to_string(s.nKeyValue)
                                  : std::to_string(s.nKeyValue) + (s.nKeyValueExtended ? "e" : "") +
                                        (s.nKeyState ? "+" : "-"));
  }
  return out;
}

// For example, a left button press at 10,20 becomes "b1+@10,20" and a pause of 5 ms at 8,8 becomes
// "p5@8,8", using the button's number.
std::vector<std::string> Steps(const TMouseMacroKeyList& AList) {
  std::vector<std::string> out;
  for (size_t i = 0; i < AList.Count(); ++i) {
    const TMOUSEMACROKEY& s = AList.Objects(i)->FMOUSEMacroKey;
    const std::string at = "@" + std::to_string(s.X) + "," + std::to_string(s.Y);
    out.push_back(s.nKeyType == 0 ? "p" + std::to_string(s.TimeValue) + at
                                  : "b" + std::to_string(s.MouseButton) + (s.nKeyState ? "+" : "-") + at);
  }
  return out;
}

TEST_F(kxHookTest, RecordersTakeTheirSlotAndStopsEmptyIt) {
  const struct {
    const char* Name;
    void (TkxHook::*Start)();
    void (TkxHook::*Stop)();
    bool Mouse;
  } rows[] = {
      {"single", &TkxHook::RecordKeyboardSingleKey, &TkxHook::StopRecordKeyboardSingleKey, false},
      {"combo", &TkxHook::RecordKeyboardComboKey, &TkxHook::StopRecordKeyboardComboKey, false},
      {"macro", &TkxHook::RecordKeyboardMacroKey, &TkxHook::StopRecordKeyboardMacroKey, false},
      {"macro ex", &TkxHook::RecordKeyboardMacroKeyEx, &TkxHook::StopRecordKeyboardMacroKeyEx, false},
      {"mouse", &TkxHook::RecordMouseMacro, &TkxHook::StopRecordMouseMacro, true},
  };
  FHook->StartHookKeyboard();
  FHook->StartHookMouse();
  const auto filterKey = FLibrary.KeyboardCallback;
  const auto filterMouse = FLibrary.MouseCallback;
  std::set<TkxHookCallback> recorders;
  // Each recorder must install a callback of its own in its kind's slot, with the component as
  // user data. Its stop must disable that slot and leave it empty.
  for (const auto& row : rows) {
    // The previous row's stop emptied one slot, so both filters are started again. That keeps the
    // other-slot check below comparing against the filters.
    FHook->StartHookKeyboard();
    FHook->StartHookMouse();
    FLibrary.Calls.clear();
    (FHook.get()->*row.Start)();
    const std::string kind = row.Mouse ? "Mouse" : "Keyboard";
    EXPECT_THAT(FLibrary.Calls, ElementsAre("Disable" + kind + "Hook", "Enable" + kind + "Hook")) << row.Name;
    const auto slot = row.Mouse ? FLibrary.MouseCallback : FLibrary.KeyboardCallback;
    EXPECT_NE(slot, row.Mouse ? filterMouse : filterKey) << row.Name;
    EXPECT_EQ(row.Mouse ? FLibrary.MouseUserData : FLibrary.KeyboardUserData, FHook.get()) << row.Name;
    recorders.insert(slot);
    // The other slot keeps its filter.
    EXPECT_EQ(row.Mouse ? FLibrary.KeyboardCallback : FLibrary.MouseCallback, row.Mouse ? filterKey : filterMouse);
    FLibrary.Calls.clear();
    (FHook.get()->*row.Stop)();
    EXPECT_THAT(FLibrary.Calls, ElementsAre("Disable" + kind + "Hook")) << row.Name;
    EXPECT_EQ(row.Mouse ? FLibrary.MouseCallback : FLibrary.KeyboardCallback, nullptr) << row.Name;
  }
  // Five distinct callbacks were collected, so no two recorders share one.
  EXPECT_EQ(recorders.size(), std::size(rows)) << "one recorder each";
}

TEST(kxHookRecordingTest, WithoutTheLibraryStopsStillReportAndClear) {
  TFakeHookLibrary library;
  library.Present = false;
  TFakeDialogs dialogs;
  TkxHook hook(nullptr, &library, &dialogs, kFolder);
  int keyStops = 0, mouseStops = 0;
  // Each call adds one plus the size of the list it is given. Without the library nothing gets
  // recorded, so the total counts stop calls over empty lists.
  hook.OnStopRecordKeyboardMacroKey = [&](TMacroKeyList& AList) { keyStops += 1 + static_cast<int>(AList.Count()); };
  hook.OnStopRecordMouseMacroKey = [&](TMouseMacroKeyList&) { ++mouseStops; };
  hook.RecordKeyboardSingleKey();
  hook.StopRecordKeyboardSingleKey();
  hook.RecordKeyboardComboKey();
  hook.StopRecordKeyboardComboKey();
  hook.RecordKeyboardMacroKey();
  hook.StopRecordKeyboardMacroKey();
  hook.RecordKeyboardMacroKeyEx();
  hook.StopRecordKeyboardMacroKeyEx();
  hook.RecordMouseMacro();
  hook.StopRecordMouseMacro();
  // No record or stop call reaches the missing library, yet the stops still run their handlers.
  EXPECT_TRUE(library.Calls.empty());
  EXPECT_EQ(keyStops, 2);
  EXPECT_EQ(mouseStops, 1);
}

TEST_F(kxHookTest, SingleKeyRecorderReportsEveryKeyAndOnlyTheHandlerSwallows) {
  std::vector<std::string> seen;
  bool swallow = false;
  FHook->OnRecordKeyboardSingleKey = [&](int32_t AKey, uint32_t AScan, int32_t AState, int32_t AExt,
                                         const std::string& AText, bool& ABlocked) {
    seen.push_back(std::to_string(AKey) + " " + std::to_string(AScan) + " " + std::to_string(AState) + " " +
                   std::to_string(AExt) + " " + AText);
    if (swallow) ABlocked = true;
  };
  FHook->RecordKeyboardSingleKey();
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent('A', 0, 0x1E)));
  EXPECT_FALSE(FLibrary.SendKey(KeyEvent('A', kbdflags::Up, 0x1E)));
  swallow = true;
  // The single-key recorder reports extended and injected keys, and keys with a non-zero hook
  // code. It swallows them only when its handler says so. The text for an extended key comes from
  // GetKeyDescription.
  EXPECT_TRUE(FLibrary.SendKey(KeyEvent('B', kbdflags::Extended | kbdflags::Injected, 0x30), 5));
  EXPECT_THAT(seen, ElementsAre("65 30 1 0 A", "65 30 0 0 A", "66 48 1 1 " + GetKeyDescription('B', 1)));
}

TEST_F(kxHookTest, ComboRecorderBuildsCombinationsFromWhatItHasSeen) {
  const uint32_t LCtrl = 0xA2, RCtrl = 0xA3, LShift = 0xA0, RAlt = 0xA5, LWin = 0x5B, Up = kbdflags::Up;
  struct TKey {
    uint32_t VK, Time, Flags;
  };
  const struct {
    const char* Name;
    std::vector<TKey> Keys;
    // The modifier mask reads 2 for Ctrl, 6 for Ctrl+Shift and 15 for all four. A second key
    // within 100 ms joins the first. A third key, a gap of 150 ms or more, or a new recording
    // starts over. Across the time counter's wrap, 0x20 minus 0xFFFFFFF0 gives 48 ms unsigned, so
    // A+B still forms.
    std::vector<std::string> Reports;  // Key1 Ext1 Key2 Ext2 Modifier Text
  } cases[] = {
      {"modifiers first", {{LCtrl, 1000, 0}, {LShift, 1010, 0}, {'A', 1020, 0}}, {"65 0 0 0 6 Ctrl+Shift+A"}},
      {"every modifier in its order",
       {{LShift, 10, 0}, {LWin, 10, 0}, {RAlt, 10, 0}, {RCtrl, 10, 0}, {'A', 500, 0}},
       {"65 0 0 0 15 Ctrl+Alt+Win+Shift+A"}},
      {"released modifier no longer counts", {{LCtrl, 1000, 0}, {LCtrl, 1005, Up}, {'A', 1500, 0}}, {"65 0 0 0 0 A"}},
      {"left and right held, one let go", {{LCtrl, 1, 0}, {RCtrl, 2, 0}, {LCtrl, 3, Up}, {'A', 900, 0}},
       {"65 0 0 0 2 Ctrl+A"}},
      {"two keys within 100 ms", {{'A', 1000, 0}, {'B', 1050, 0}}, {"65 0 0 0 0 A", "65 0 66 0 0 A+B"}},
      {"150 ms apart starts afresh", {{'A', 1000, 0}, {'B', 1150, 0}}, {"65 0 0 0 0 A", "66 0 0 0 0 B"}},
      {"third key starts a new one", {{'A', 1000, 0}, {'B', 1050, 0}, {'C', 1100, 0}},
       {"65 0 0 0 0 A", "65 0 66 0 0 A+B", "67 0 0 0 0 C"}},
      {"auto-repeat keeps the one key", {{'A', 1000, 0}, {'A', 1030, 0}}, {"65 0 0 0 0 A", "65 0 0 0 0 A"}},
      {"releases give nothing", {{'A', 1000, 0}, {'A', 1010, Up}}, {"65 0 0 0 0 A"}},
      {"extended flag goes with its key", {{'A', 1000, 0}, {0x2E, 1020, kbdflags::Extended}},
       {"65 0 0 0 0 A", "65 0 46 1 0 A+" + GetKeyDescription(0x2E, 1)}},
      {"across the counter's wrap", {{'A', 0xFFFFFFF0u, 0}, {'B', 0x20, 0}}, {"65 0 0 0 0 A", "65 0 66 0 0 A+B"}},
      {"first key at time 0 is still a key", {{'A', 0, 0}, {'B', 40, 0}}, {"65 0 0 0 0 A", "65 0 66 0 0 A+B"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> reports;
    FHook->OnRecordKeyboardComboKey = [&](int32_t K1, int32_t E1, int32_t K2, int32_t E2, int32_t AMod,
                                          const std::string& AText) {
      reports.push_back(std::to_string(K1) + " " + std::to_string(E1) + " " + std::to_string(K2) + " " +
                        std::to_string(E2) + " " + std::to_string(AMod) + " " + AText);
    };
    // Each case is a fresh recording: the first press always begins a new combination.
    FHook->RecordKeyboardComboKey();
    for (const auto& k : c.Keys) {
      // Key presses are swallowed; other modifiers than Win pass, and so do releases.
      const bool swallowed = k.VK == LWin || (k.VK < 0xA0 && !(k.Flags & Up));
      EXPECT_EQ(FLibrary.SendKey(KeyAt(k.VK, k.Time, k.Flags)), swallowed) << c.Name << " key " << k.VK;
    }
    EXPECT_EQ(reports, c.Reports) << c.Name;
    FHook->StopRecordKeyboardComboKey();
  }
}

// The recorder reads modifiers from the keys it saw, not from a key state that lags inside the
// hook: a modifier already down when recording began, or pressed for an earlier recording and
// let go in between, does not count.
TEST_F(kxHookTest, ComboRecorderForgetsModifiersBetweenRecordings) {
  std::vector<int32_t> modifiers;
  FHook->OnRecordKeyboardComboKey = [&](int32_t, int32_t, int32_t, int32_t, int32_t AMod, const std::string&) {
    modifiers.push_back(AMod);
  };
  FHook->RecordKeyboardComboKey();
  FLibrary.SendKey(KeyAt(0xA2, 100));
  FLibrary.SendKey(KeyAt('A', 200));
  FHook->StopRecordKeyboardComboKey();
  FHook->RecordKeyboardComboKey();
  FLibrary.SendKey(KeyAt('A', 5000));
  // The Ctrl pressed in the first recording was never seen released, yet the second recording
  // reports no modifier.
  EXPECT_THAT(modifiers, ElementsAre(2, 0));
}

// A Windows key that reaches the system alone opens its start menu; one whose press and release
// go different ways leaves it held there. The system's side is what passed: every key it saw go
// down and not up is held at the end.
TEST_F(kxHookTest, SingleKeyAndComboRecordersKeepTheWindowsKeysFromTheSystem) {
  const uint32_t LWin = 0x5B, RWin = 0x5C, Up = kbdflags::Up, Ext = kbdflags::Extended;
  struct TStep {
    uint32_t VK;  // 0: recording stops and starts again (the dialog lost and got back activation)
    uint32_t Flags = 0;
  };
  const struct {
    const char* Name;
    std::set<uint32_t> HeldBefore;  // down in the system when recording begins
    std::vector<TStep> Steps;
    // The test rebuilds what the system saw. A key whose event passed goes into held when pressed
    // and leaves it when released, and every Windows key event that passed is listed. At the end
    // no key may be left held.
    std::vector<uint32_t> PassedWin;  // Windows key events the system gets (a release as vk + 0x100)
  } cases[] = {
      {"Win alone", {}, {{LWin, Ext}, {LWin, Ext | Up}}, {}},
      {"Win+E", {}, {{LWin, Ext}, {'E'}, {'E', Up}, {LWin, Ext | Up}}, {}},
      {"right Win repeating, then let go", {}, {{RWin, Ext}, {RWin, Ext}, {RWin, Ext}, {RWin, Ext | Up}}, {}},
      {"both Win keys overlapping", {}, {{LWin, Ext}, {RWin, Ext}, {LWin, Ext | Up}, {RWin, Ext | Up}}, {}},
      {"let go of a Win key held before recording", {LWin}, {{LWin, Ext | Up}}, {LWin + 0x100}},
      {"held while recording paused: its release passes",
       {},
       {{LWin, Ext}, {0}, {LWin, Ext | Up}},
       {LWin + 0x100}},
  };
  FHook->OnRecordKeyboardSingleKey = [](int32_t, uint32_t, int32_t, int32_t, const std::string&, bool&) {};
  FHook->OnRecordKeyboardComboKey = [](int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) {};
  const struct {
    const char* Name;
    void (TkxHook::*Start)();
    void (TkxHook::*Stop)();
  } recorders[] = {{"single key", &TkxHook::RecordKeyboardSingleKey, &TkxHook::StopRecordKeyboardSingleKey},
                   {"combination", &TkxHook::RecordKeyboardComboKey, &TkxHook::StopRecordKeyboardComboKey}};
  for (const auto& r : recorders) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(r.Name) + ": " + c.Name);
      std::set<uint32_t> held = c.HeldBefore;
      std::vector<uint32_t> passedWin;
      uint32_t time = 1000;
      (FHook.get()->*r.Start)();
      for (const TStep& step : c.Steps) {
        if (step.VK == 0) {
          (FHook.get()->*r.Stop)();
          (FHook.get()->*r.Start)();
          continue;
        }
        const bool up = (step.Flags & Up) != 0;
        // A swallowed event never reaches the system, so it changes neither held nor passedWin.
        if (FLibrary.SendKey(KeyAt(step.VK, time += 50, step.Flags))) continue;
        if (up)
          held.erase(step.VK);
        else
          held.insert(step.VK);
        // A Windows key release is stored as its code plus 0x100, so press and release stay apart
        // in one list.
        if (step.VK == LWin || step.VK == RWin) passedWin.push_back(step.VK + (up ? 0x100 : 0));
      }
      (FHook.get()->*r.Stop)();
      EXPECT_EQ(passedWin, c.PassedWin);
      EXPECT_TRUE(held.empty()) << "still held: " << (held.empty() ? 0 : *held.begin());
    }
  }
}

TEST_F(kxHookTest, RecordersLetThroughKeysThatAreNoVirtualKey) {
  int events = 0;
  FHook->OnRecordKeyboardComboKey = [&](int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) { ++events; };
  FHook->OnRecordKeyboardMacroKey = [&](int32_t, int32_t, int32_t, int32_t, double, const std::string&,
                                        const std::string&, TMacroKeyList&) { ++events; };
  FHook->OnRecordKeyboardMacroKeyEx = [&](int32_t, int32_t, int32_t, int32_t, double, uint32_t, const std::string&,
                                          const std::string&, TMacroKeyList&) { ++events; };
  for (void (TkxHook::*start)() :
       {&TkxHook::RecordKeyboardComboKey, &TkxHook::RecordKeyboardMacroKey, &TkxHook::RecordKeyboardMacroKeyEx}) {
    (FHook.get()->*start)();
    // None of these codes is a key from 1 to 255. Both press and release pass, no handler runs and
    // the macro list stays empty.
    for (uint32_t vk : {0u, 256u, 0x10041u, 0xFFFFFFFFu}) {
      EXPECT_FALSE(FLibrary.SendKey(KeyAt(vk, 100, kbdflags::Injected))) << vk;
      EXPECT_FALSE(FLibrary.SendKey(KeyAt(vk, 200, kbdflags::Injected | kbdflags::Up))) << vk;
    }
    EXPECT_EQ(FHook->MacroKeyList().Count(), 0u);
  }
  EXPECT_EQ(events, 0);
}

TEST_F(kxHookTest, PlainMacroRecorderKeepsPausesBetween10And2000Ms) {
  const struct {
    uint32_t First, Second;
    // A pause is kept only when the gap is above 10 ms and below 2000 ms. For example, 1011 minus
    // 1000 gives p11, while gaps of 10 and 2000 add none. Across the wrap, 0x10 minus 0xFFFFFFFB
    // gives 21. A time earlier than the last one wraps to a huge gap and adds no pause.
    std::vector<std::string> Steps;
  } cases[] = {
      {1000, 1010, {"65+", "65-"}},          {1000, 1011, {"65+", "p11", "65-"}},
      {1000, 2999, {"65+", "p1999", "65-"}}, {1000, 3000, {"65+", "65-"}},
      {0xFFFFFFFBu, 0x10, {"65+", "p21", "65-"}},  // across the counter's wrap
      {5000, 4000, {"65+", "65-"}},                // older than the last: no pause
      {0, 500, {"65+", "p500", "65-"}},            // time 0 is a time like any other
  };
  std::vector<std::string> texts;
  FHook->OnRecordKeyboardMacroKey = [&](int32_t AType, int32_t AKey, int32_t AState, int32_t, double ATime,
                                        const std::string& AText, const std::string& AStateText,
                                        TMacroKeyList& AList) {
    texts.push_back(std::to_string(AType) + " " + std::to_string(AKey) + " " + std::to_string(AState) + " " +
                    std::to_string(static_cast<uint32_t>(ATime)) + " " + AText + " " + AStateText + " " +
                    std::to_string(AList.Count()));
  };
  for (const auto& c : cases) {
    FHook->RecordKeyboardMacroKey();
    EXPECT_TRUE(FLibrary.SendKey(KeyAt('A', c.First)));
    EXPECT_TRUE(FLibrary.SendKey(KeyAt('A', c.Second, kbdflags::Up)));
    EXPECT_EQ(Steps(FHook->MacroKeyList()), c.Steps) << c.First << " " << c.Second;
  }
  // These are the three reports of the last case: type, key or pause length, state, time, text,
  // state text, and the list size after adding. The pause step shows type 0 with 500 as both key
  // and time.
  EXPECT_THAT(std::vector<std::string>(texts.end() - 3, texts.end()),
              ElementsAre("1 65 1 0 A Down 1", "0 500 0 500 500 ms 2", "1 65 0 500 A Up 3"));
}

TEST_F(kxHookTest, ExtendedMacroRecorderRecordsHoldsAsOnePause) {
  const uint32_t Up = kbdflags::Up;
  struct TKey {
    uint32_t VK, Time, Flags;
  };
  const struct {
    const char* Name;
    std::vector<TKey> Keys;
    std::vector<std::string> Steps;
    // Repeats of the last pressed key add nothing, so the 3-second hold is one pause, and pauses
    // are capped at 65535. Across the wrap, 0xF00 minus 0xFFFFF000 gives 7936. In the overlapping
    // case, A's repeat at 250 comes after B, so it adds a pause but no key step. Each key step's
    // total is the pause just before it: 100, 50 and 100.
    std::vector<uint32_t> Totals;  // TotalTime of each reported key step
  } cases[] = {
      {"held 3 s with auto-repeats",
       {{'A', 1000, 0}, {'A', 1500, 0}, {'A', 1530, 0}, {'A', 4000, Up}},
       {"65+", "p3000", "65-"},
       {0, 3000}},
      {"held beyond 65535 ms", {{'A', 1000, 0}, {'A', 100000, Up}}, {"65+", "p65535", "65-"}, {0, 65535}},
      {"across the counter's wrap", {{'A', 0xFFFFF000u, 0}, {'A', 0xF00, Up}}, {"65+", "p7936", "65-"}, {0, 7936}},
      {"released earlier than pressed", {{'A', 9000, 0}, {'A', 8000, Up}}, {"65+", "65-"}, {0, 0}},
      {"overlapping keys",
       {{'A', 100, 0}, {'B', 200, 0}, {'A', 250, 0}, {'A', 300, Up}, {'B', 400, Up}},
       {"65+", "p100", "66+", "p50", "p50", "65-", "p100", "66-"},
       {0, 100, 50, 100}},
      {"extended key", {{0x2E, 10, kbdflags::Extended}, {0x2E, 20, kbdflags::Extended | Up}}, {"46e+", "p10", "46e-"},
       {0, 10}},
      {"key 255 is a key", {{255, 10, 0}, {255, 30, Up}}, {"255+", "p20", "255-"}, {0, 20}},
  };
  std::vector<uint32_t> totals;
  FHook->OnRecordKeyboardMacroKeyEx = [&](int32_t, int32_t, int32_t, int32_t, double, uint32_t ATotal,
                                          const std::string&, const std::string&, TMacroKeyList&) {
    totals.push_back(ATotal);
  };
  for (const auto& c : cases) {
    totals.clear();
    FHook->RecordKeyboardMacroKeyEx();
    for (const auto& k : c.Keys) EXPECT_TRUE(FLibrary.SendKey(KeyAt(k.VK, k.Time, k.Flags))) << c.Name;
    EXPECT_EQ(Steps(FHook->MacroKeyList()), c.Steps) << c.Name;
    EXPECT_EQ(totals, c.Totals) << c.Name;
  }
}

TEST_F(kxHookTest, MacroRecordersStopAddingAfter500StepsAndLetKeysThrough) {
  FHook->OnRecordKeyboardMacroKey = [](int32_t, int32_t, int32_t, int32_t, double, const std::string&,
                                       const std::string&, TMacroKeyList&) {};
  FHook->OnRecordKeyboardMacroKeyEx = [](int32_t, int32_t, int32_t, int32_t, double, uint32_t, const std::string&,
                                         const std::string&, TMacroKeyList&) {};
  const std::pair<const char*, void (TkxHook::*)()> keyboardRecorders[] = {
      {"plain", &TkxHook::RecordKeyboardMacroKey}, {"extended", &TkxHook::RecordKeyboardMacroKeyEx}};
  for (const auto& [name, start] : keyboardRecorders) {
    SCOPED_TRACE(name);
    (FHook.get()->*start)();
    uint32_t time = 1000;
    // Presses and releases 20 ms apart: a pause and a key step each.
    for (uint32_t flags = 0; FHook->MacroKeyList().Count() <= MaxRecordedSteps; flags ^= kbdflags::Up) {
      ASSERT_TRUE(FLibrary.SendKey(KeyAt('A', time += 20, flags)));
    }
    const size_t full = FHook->MacroKeyList().Count();
    // One event adds at most two steps, so the list ends no more than two steps past the limit.
    EXPECT_LE(full, MaxRecordedSteps + 2);
    // With the list full, further keys are neither recorded nor swallowed.
    EXPECT_FALSE(FLibrary.SendKey(KeyAt('A', time += 20, kbdflags::Up)));
    EXPECT_FALSE(FLibrary.SendKey(KeyAt('B', time += 20)));
    EXPECT_EQ(FHook->MacroKeyList().Count(), full);
  }

  FHook->OnRecordMouseMacroKey = [](int32_t, TMouseButtons, int32_t, uint16_t, uint16_t, double, const std::string&,
                                    const std::string&, TMouseMacroKeyList&) {};
  FHook->RecordMouseMacro();
  TMSLLHOOKSTRUCT move = MouseEvent();
  // Moves alternate with left presses 8 ms apart. The 2000 events would give far more steps than
  // the limit if recording went on.
  for (int i = 0; i < 2000; ++i) {
    move.time += 8;
    FLibrary.SendMouse(i % 2 ? mousemsg::LButtonDown : mousemsg::Move, move);
  }
  EXPECT_GT(FHook->MouseMacroKeyList().Count(), MaxRecordedSteps);
  EXPECT_LE(FHook->MouseMacroKeyList().Count(), MaxRecordedSteps + 2);
}

TEST_F(kxHookTest, KeyboardMacroStepsBelongToTheStopHandlerOnlyIfItTakesThem) {
  FHook->OnRecordKeyboardMacroKey = [](int32_t, int32_t, int32_t, int32_t, double, const std::string&,
                                       const std::string&, TMacroKeyList&) {};
  std::vector<TMacroKeyList::TItem> kept;
  size_t seenAtStop = 0;
  for (bool take : {false, true}) {
    // The stop handler sees all three steps: press, a 100 ms pause and release. The list is empty
    // after the stop whether or not the handler took the items.
    FHook->OnStopRecordKeyboardMacroKey = [&](TMacroKeyList& AList) {
      seenAtStop = AList.Count();
      // Take moves the items out to the test. The checks below read the pause value and the
      // release's state text from the moved items.
      if (take) kept = AList.Take();
    };
    FHook->RecordKeyboardMacroKey();
    FLibrary.SendKey(KeyAt('A', 100));
    FLibrary.SendKey(KeyAt('A', 200, kbdflags::Up));
    FHook->StopRecordKeyboardMacroKey();
    EXPECT_EQ(seenAtStop, 3u) << take;
    EXPECT_EQ(FHook->MacroKeyList().Count(), 0u) << take;
  }
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[1].Object->FMacroKey.nKeyValue, 100);
  EXPECT_EQ(kept[2].Object->FMacroKey.MacroKeyStateString, "Up");
}

TEST_F(kxHookTest, MouseMacroRecorderRecordsButtonsAndEveryPause) {
  std::vector<std::string> texts;
  FHook->OnRecordMouseMacroKey = [&](int32_t, TMouseButtons, int32_t, uint16_t, uint16_t, double,
                                     const std::string& AText, const std::string& AStateText, TMouseMacroKeyList&) {
    texts.push_back(AText + AStateText);
  };
  // Whatever a handler does, the recorder never swallows.
  FHook->OnHookMouseAllButton = [](TMouseButtons, int32_t, int16_t, bool& ABlocked) { ABlocked = true; };
  int stops = 0;
  FHook->OnStopRecordMouseMacroKey = [&](TMouseMacroKeyList& AList) { stops += static_cast<int>(AList.Count()); };
  FHook->RecordMouseMacro();
  const struct {
    uintptr_t Message;
    uint32_t MouseData, Flags, Time;
    int32_t X, Y;
  } events[] = {
      {mousemsg::Move, 0, 0, 0xFFFFFF00u, 10, 20},
      {mousemsg::Wheel, High(120), 0, 0xFFFFFF00u, 10, 20},       // a zero pause is still a step
      {mousemsg::XButtonDown, High(1), 0, 0xFFFFFF64u, -50, 70000},  // off the primary screen
      {mousemsg::LButtonDown, 0, msflags::Injected, 0xFFFFFF70u, 1, 1},
      {mousemsg::XButtonUp, High(2), 0, 0x14, 5, 5},              // across the counter's wrap
      {mousemsg::RButtonUp, 0, 0, 5, 6, 6},                       // older: no pause, the button stays
      {mousemsg::MButtonDown, 0, 0, 100005, 7, 7},
      {mousemsg::Move, 0, 0, 100010, 8, 8},
  };
  for (const auto& e : events) {
    TMSLLHOOKSTRUCT m = MouseEvent(e.MouseData, e.Flags);
    m.time = e.Time;
    m.x = e.X;
    m.y = e.Y;
    EXPECT_FALSE(FLibrary.SendMouse(e.Message, m)) << e.Message;
  }
  EXPECT_THAT(Steps(FHook->MouseMacroKeyList()),
              ElementsAre("p0@10,20", "b6+@10,20", "p100@0,65535", "b4+@0,65535", "p176@5,5", "b5-@5,5", "b2-@6,6",
                          "p65535@7,7", "b3+@7,7", "p5@8,8"));
  EXPECT_THAT(texts, ElementsAre("0ms", "Wheel up(Mouse)Down", "100ms", "Backward(Mouse) Down", "176ms",
                                 "Forward(Mouse)Up", "Mouse Right ClickUp", "100000ms", "Mouse Middle ClickDown",
                                 "5ms"));
  FHook->StopRecordMouseMacro();
  // The stop handler adds the list size, which is all 10 steps.
  EXPECT_EQ(stops, 10);
  EXPECT_EQ(FHook->MouseMacroKeyList().Count(), 10u) << "the steps stay until the next start";
  FHook->RecordMouseMacro();
  EXPECT_EQ(FHook->MouseMacroKeyList().Count(), 0u);
}

// ---- Deferred delivery ---------------------------------------------------------------------

// The GUI thread's queue as the worker reaches it through a synchronize procedure. A posting
// procedure hands the task over and returns; a waiting one returns only once the GUI thread
// has run the task. The test thread plays the GUI thread and runs the tasks.
class TGuiQueue {
 public:
  TSynchronizeProc Procedure(bool AWaits) {
    // In the waiting variant, the caller blocks until Serve marks this task done. FReturned counts
    // the calls that have returned either way.
    return [this, AWaits](std::function<void()> ATask) {
      std::unique_lock guard(FLock);
      // The done flag is shared, so it outlives the deque entry that Serve pops before running the
      // task.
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
    // The wait times out only when the queue has stayed empty for AQuiet. That ends the loop, and
    // Serve returns how many tasks it ran.
    for (std::unique_lock guard(FLock); FChanged.wait_for(guard, AQuiet, [&] { return !FTasks.empty(); });) {
      TTask task = std::move(FTasks.front());
      FTasks.pop_front();
      // The lock is released while the task runs, so the worker can queue more and blocked callers
      // are not held up by the task itself.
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
    // Each item is a record kind with an object pointer. The unknown kind 7 and the null object
    // must be skipped without stopping the items around them.
    FHook->QueueRecordData({recordkind::KeyboardStep, &key});
    FHook->QueueRecordData({7, &key});                          // unknown kind: skipped
    FHook->QueueRecordData({recordkind::KeyboardStep, nullptr});  // empty item: skipped
    FHook->QueueRecordData({recordkind::MouseStep, &button});
    ASSERT_TRUE(gui.WaitForTasks(1));
    // The worker may have been woken before the last item was queued; whatever it hands over,
    // every item is delivered once, in order.
    EXPECT_GE(gui.Serve(std::chrono::milliseconds(200)), 1) << waits;
    // Both records arrive on the thread that ran Serve, which the handlers assert, with their
    // fields intact, once each and in queue order.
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
    // A fresh component is used for each procedure kind, so destroying it here does not touch the
    // fixture's FHook.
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
      // If the component is destroyed within 20 seconds, the watchdog leaves without serving
      // anything.
      if (finished.wait_for(guard, std::chrono::seconds(20), [&] { return done; })) return;
      watchdogFired = true;
      guard.unlock();
      // Serving from here releases a worker that destruction might be waiting on, so the run fails
      // on watchdogFired instead of hanging.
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

    // If the watchdog did not fire, the one queued task is still waiting and runs now. Either way
    // it must reach no handler, because its component is gone.
    EXPECT_EQ(gui.Serve(std::chrono::milliseconds(0)), watchdogFired ? 0 : 1) << waits;
    EXPECT_EQ(delivered, 0) << waits;
    // A worker let go inside a waiting procedure leaves it once the task has been served.
    EXPECT_TRUE(gui.WaitForReturns(1)) << waits;
  }
}

}  // namespace
