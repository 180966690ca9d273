/*
 * Drives TKeyMappingExecutor with a button number and press state, and checks what it sends,
 * through one event log that the fake input, shell and pump all write to. Every Execute starts
 * with a pump and a 10 ms wait before it acts. Run checks those two entries and returns the rest.
 * The fixture's profile holds one ButtonFuncInfo per button (1-based), which sets the function
 * type and its data. Edits to Profile or AbortMacro made between calls, or inside the pump's
 * OnProcessMessages and OnWait callbacks, are what the tests use to create aborts, nested messages
 * and reloads mid-run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes/FakeInput.h"
#include "fakes/FakePump.h"
#include "fakes/FakeShell.h"
#include "monitor/KeyMappingExecutor.h"

namespace {

using kovra::TBUTTONFUNCINFO;
using kovra::TKeyMappingExecutor;
using kovra::TMACROKEYITEM;
using kovra::TMouseProfileInfoEx;
using Lines = std::vector<std::string>;

// These are the AState values passed to Execute for a button going down and coming up.
constexpr int Pressed = 1;
constexpr int Released = 0;

// Field order is type, state, value, extended. Macro tests reuse the state, value and extended
// fields to carry wheel direction, HID codes and delay bytes.
TMACROKEYITEM Step(uint16_t AType, uint16_t AState, uint8_t AValue, uint8_t AExtended = 0) {
  return {AType, AState, AValue, AExtended};
}
TMACROKEYITEM KeyStep(uint8_t AVk, bool ADown) { return Step(kovra::MacroStep::VirtualKey, ADown ? 1 : 0, AVk); }

class KeyMappingExecutorTest : public ::testing::Test {
 protected:

  // Button numbers are 1-based, so button N is array entry N-1.
  TBUTTONFUNCINFO& Button(int AIndex) { return Profile->ConfigInfo.ButtonFuncInfo[AIndex - 1]; }

  void SetMouseAction(int AButton, uint16_t AIndex) {
    Button(AButton).nFunctionType = kovra::FunctionType::MouseAction;
    Button(AButton).nFunctionIndex = AIndex;
  }
  void SetSingleKey(int AButton, uint16_t AVk, uint16_t AExtended = 0) {
    Button(AButton).nFunctionType = kovra::FunctionType::SingleKey;
    Button(AButton).SingleKey = {AVk, AExtended};
  }
  // ComboKey fields are K1, a zero, K2, a zero, then the modifier bits.
  void SetCombo(int AButton, uint16_t AModifier, uint16_t AK1, uint16_t AK2) {
    Button(AButton).nFunctionType = kovra::FunctionType::ComboKey;
    Button(AButton).ComboKey = {AK1, 0, AK2, 0, AModifier};
  }
  // The HID code is High * 256 + Low, so Low 0x24 with High 0x02 gives 548.
  void SetHID(int AButton, uint16_t ALow, uint16_t AHigh = 0) {
    Button(AButton).nFunctionType = kovra::FunctionType::HIDKey;
    Button(AButton).HIDKey = {ALow, AHigh, 0};
  }
  // ARepeat counts extra plays: a repeat of 2 plays the steps three times. Steps go to the front
  // of MacroKeys, and entries after them keep whatever was there.
  void SetMacro(int AButton, const std::vector<TMACROKEYITEM>& ASteps, uint16_t ARepeat = 0) {
    auto& m = Button(AButton).MacroKey;
    Button(AButton).nFunctionType = kovra::FunctionType::Macro;
    for (size_t i = 0; i < ASteps.size(); ++i) m.MacroKeys[i] = ASteps[i];
    m.nMacroKeyCount = static_cast<int32_t>(ASteps.size());
    m.nRepeatCount = ARepeat;
  }
  void SetProgram(int AButton, const std::u16string& APath) {
    Button(AButton).nFunctionType = kovra::FunctionType::Program;
    // No terminator is written, so the field must be zeroed first. That is why the tests reset
    // Button(3) before storing a shorter path.
    std::memcpy(Button(AButton).ProgramPath, APath.data(), APath.size() * sizeof(char16_t));
  }

  // Handles one message and returns what it did after the entry pump and settle, which every
  // message starts with.
  Lines Run(uintptr_t AButton, intptr_t AState) {
    Log.clear();
    Executor.Execute(AButton, AState);
    // This guard keeps the next lines from indexing Log[0] and Log[1] when the executor logged
    // fewer than two entries.
    EXPECT_GE(Log.size(), 2u);
    if (Log.size() < 2) return {};
    EXPECT_EQ(Log[0], "pump");
    EXPECT_EQ(Log[1], "wait 10");
    return Lines(Log.begin() + 2, Log.end());
  }

  fakes::TEventLog Log;
  fakes::FakeInput Input{&Log};
  fakes::FakeShell Shell{&Log};
  fakes::FakePump Pump{&Log};
  std::unique_ptr<TMouseProfileInfoEx> Profile = std::make_unique<TMouseProfileInfoEx>();
  bool AbortMacro = false;
  // Members are built in declaration order, so Log, the fakes, Profile and AbortMacro exist before
  // Executor binds to them; keep Executor declared last.
  TKeyMappingExecutor Executor{*Profile, Input, Shell, Pump, AbortMacro};
};

// Actions 1 to 5 send a down flag on press and the matching up flag on release, at the cursor
// (100,200). Actions 4 and 5 share flags and differ only in data 1 and 2. IsHolding is true only
// between the two.
TEST_F(KeyMappingExecutorTest, ButtonActionsFollowThePhysicalButton) {
  struct {
    uint16_t Index;
    const char* Down;
    const char* Up;
  } const cases[] = {
      {1, "mouse 0x0002 x=100 y=200 data=0", "mouse 0x0004 x=100 y=200 data=0"},
      {2, "mouse 0x0008 x=100 y=200 data=0", "mouse 0x0010 x=100 y=200 data=0"},
      {3, "mouse 0x0020 x=100 y=200 data=0", "mouse 0x0040 x=100 y=200 data=0"},
      {4, "mouse 0x0080 x=100 y=200 data=1", "mouse 0x0100 x=100 y=200 data=1"},
      {5, "mouse 0x0080 x=100 y=200 data=2", "mouse 0x0100 x=100 y=200 data=2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    SetMouseAction(4, c.Index);
    EXPECT_EQ(Run(4, Pressed), Lines{c.Down});
    EXPECT_TRUE(Executor.IsHolding());
    EXPECT_EQ(Run(4, Released), Lines{c.Up});
    EXPECT_FALSE(Executor.IsHolding());
  }
}

// These actions act once on press and send nothing on release, so nothing is held.
TEST_F(KeyMappingExecutorTest, WheelAndCentringFireOncePerPress) {
  struct {
    uint16_t Index;
    const char* OnPress;
  } const cases[] = {
      {11, "mouse 0x0800 x=100 y=200 data=120"},
      {12, "mouse 0x0800 x=100 y=200 data=-120"},
      {13, "mouse 0x8001 x=32768 y=32768 data=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    SetMouseAction(6, c.Index);
    EXPECT_EQ(Run(6, Pressed), Lines{c.OnPress});
    EXPECT_EQ(Run(6, Released), Lines{});
  }
}

// The expected values fit this rule: the centre pixel is rounded half to even, then scaled by
// 65535 over the size and rounded half to even again. For example, 1025 wide gives a centre of
// 512.5, which rounds to 512, and 512 × 65535 / 1025 = 32735.5 rounds to 32736. A zero or negative
// dimension sends nothing.
TEST_F(KeyMappingExecutorTest, CentringRoundsHalvesToEven) {
  struct {
    os::TSize Screen;
    const char* Move;  // nullptr: nothing sent
  } const cases[] = {
      {{1920, 1080}, "mouse 0x8001 x=32768 y=32768 data=0"},  // 32767.5 both ways
      {{1366, 768}, "mouse 0x8001 x=32768 y=32768 data=0"},
      {{1025, 767}, "mouse 0x8001 x=32736 y=32810 data=0"},   // centre 512.5 -> 512, 383.5 -> 384
      {{3, 5}, "mouse 0x8001 x=43690 y=26214 data=0"},
      {{1, 1}, "mouse 0x8001 x=0 y=0 data=0"},
      {{0, 1080}, nullptr},
      {{1920, -1}, nullptr},
  };
  SetMouseAction(8, kovra::MouseAction::CenterPointer);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Screen.Width) + "x" + std::to_string(c.Screen.Height));
    Input.ScreenSize = c.Screen;
    EXPECT_EQ(Run(8, Pressed), c.Move ? Lines{c.Move} : Lines{});
  }
}

TEST_F(KeyMappingExecutorTest, SingleKeyIsHeldAsLongAsTheButton) {
  SetSingleKey(5, 65);
  EXPECT_EQ(Run(5, Pressed), Lines{"key 65 down"});
  EXPECT_EQ(Run(5, Released), Lines{"key 65 up"});
  // 0x12D keeps only its low byte, 45, and extended flag 1 adds "ext" to both events.
  SetSingleKey(5, 0x12D, 1);  // only the low byte is sent
  EXPECT_EQ(Run(5, Pressed), Lines{"key 45 ext down"});
  EXPECT_EQ(Run(5, Released), Lines{"key 45 ext up"});
}

// Nothing happens on press. On release, modifiers go down in the order Ctrl (162), Shift (160),
// Alt (164), Win (91), then K1, a 20 ms wait, and K2. The keys come up with waits between them,
// and the modifiers come up last in the same order.
TEST_F(KeyMappingExecutorTest, KeyCombinationPlaysOnRelease) {
  SetCombo(4, kovra::Modifier::Ctrl | kovra::Modifier::Shift | kovra::Modifier::Alt | kovra::Modifier::Win, 65, 66);
  EXPECT_EQ(Run(4, Pressed), Lines{});
  EXPECT_EQ(Run(4, Released), (Lines{"key 162 down", "key 160 down", "key 164 down", "key 91 down", "key 65 down",
                                     "wait 20", "key 66 down", "wait 20", "key 65 up", "wait 20", "key 66 up",
                                     "wait 20", "key 162 up", "key 160 up", "key 164 up", "key 91 up"}));

  // With K2 set to 0, no event is sent for it, but every wait still happens.
  SetCombo(4, kovra::Modifier::Win, 69, 0);
  EXPECT_EQ(Run(4, Released),
            (Lines{"key 91 down", "key 69 down", "wait 20", "wait 20", "key 69 up", "wait 20", "wait 20", "key 91 up"}));
  EXPECT_FALSE(Input.AnythingDown());
}

// The code is looked up with marker 225 and tapped on release: down, pump, 20 ms wait, up. Marker
// 225 is why 226 gives Mute rather than left Alt. A code of 0, or one with no marker-225 row, does
// nothing.
TEST_F(KeyMappingExecutorTest, HIDKeyIsLookedUpAndTappedOnRelease) {
  struct {
    uint16_t Low, High;
    Lines OnRelease;
  } const cases[] = {
      {226, 0, {"key 173 ext down", "pump", "wait 20", "key 173 ext up"}},  // Mute, not left Alt
      {0x24, 0x02, {"key 166 ext down", "pump", "wait 20", "key 166 ext up"}},  // 548, browser back
      {75, 0, {"key 33 ext down", "pump", "wait 20", "key 33 ext up"}},         // second table's Page Up
      {0, 0, {}},                                                              // "Disable"
      {4, 0, {}},                                                              // no row with marker 225
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Low);
    SetHID(7, c.Low, c.High);
    EXPECT_EQ(Run(7, Pressed), Lines{});
    EXPECT_EQ(Run(7, Released), c.OnRelease);
  }
}

// The program opens on press only. Its folder is the path up to and including the last backslash,
// and a path with no backslash gets an empty folder.
TEST_F(KeyMappingExecutorTest, ProgramStartsOncePerClickInItsFolder) {
  SetProgram(3, u"C:\\Tools\\app.exe");
  EXPECT_EQ(Run(3, Pressed), Lines{"open C:\\Tools\\app.exe in C:\\Tools\\"});
  EXPECT_EQ(Run(3, Released), Lines{});

  Button(3) = TBUTTONFUNCINFO{};
  SetProgram(3, u"notepad.exe");
  EXPECT_EQ(Run(3, Pressed), Lines{"open notepad.exe in "});

  // A path that fills the whole field has no terminator and is taken whole.
  Button(3) = TBUTTONFUNCINFO{};
  // 3 + 1021 characters fill the whole 1024-character field. OpenCount 3 counts this open and the
  // two before it.
  SetProgram(3, u"D:\\" + std::u16string(1021, u'x'));
  Executor.Execute(3, Pressed);
  ASSERT_EQ(Shell.OpenCount, 3);
  EXPECT_EQ(Log.back(), "open D:\\" + std::string(1021, 'x') + " in D:\\");

  Button(3) = TBUTTONFUNCINFO{};
  SetProgram(3, u"");
  EXPECT_EQ(Run(3, Pressed), Lines{});
}

// Each step is followed by a pump. MouseButton value 1 is left and 16 is extra button 2. Value 3
// is not a single button bit, so it only pumps. Wheel value 255 gives -120 and 7 gives +120.
// VirtualKey state 2 sends an up. The HID step taps the code held in its extended byte. The delay
// waits extended * 256 + value ms, here 258. Types 2 and 99 only pump.
TEST_F(KeyMappingExecutorTest, MacroPlaysEveryStepKindAndRepeats) {
  using namespace kovra::MacroStep;
  SetMacro(2,
           {Step(MouseButton, 1, 1), Step(MouseButton, 0, 1), Step(MouseButton, 1, 16), Step(MouseButton, 0, 16),
            Step(MouseButton, 1, 3),                                 // not a button bit
            Step(WheelStep, 0, 255), Step(WheelStep, 0, 7), KeyStep(65, true), Step(VirtualKey, 2, 45, 1),
            Step(HIDKey, 0, 0, 205),                                 // play/pause
            Step(Delay, 0, 0x02, 0x01), Step(2, 1, 65), Step(99, 1, 65)},
           2);
  Input.CursorPos = {7, 8};
  EXPECT_EQ(Run(2, Pressed), Lines{});
  const Lines once = {"mouse 0x0002 x=7 y=8 data=0", "pump", "mouse 0x0004 x=7 y=8 data=0", "pump",
                      "mouse 0x0080 x=7 y=8 data=2", "pump", "mouse 0x0100 x=7 y=8 data=2", "pump",
                      "pump",
                      "mouse 0x0800 x=7 y=8 data=-120", "pump", "mouse 0x0800 x=7 y=8 data=120", "pump",
                      "key 65 down", "pump", "key 45 ext up", "pump",
                      "key 179 ext down", "pump", "wait 20", "key 179 ext up", "pump",
                      "wait 258", "pump", "pump", "pump"};
  Lines thrice;
  for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), once.begin(), once.end());
  EXPECT_EQ(Run(2, Released), thrice);
  // A macro that ends normally leaves what it pressed down.
  EXPECT_EQ(Input.KeysDown, (std::set<uint8_t>{65}));
}

// At most the 128 stored steps play. A zero or negative count plays none, and a count over 128 is
// cut to 128. The count field and the reserved bytes are never played as steps.
TEST_F(KeyMappingExecutorTest, MacroNeverReadsPastItsStoredSteps) {
  auto& m = Button(2).MacroKey;
  SetMacro(2, {});
  for (auto& s : m.MacroKeys) s = KeyStep(65, true);
  // Read as steps, the count and the bytes after it would send other keys ("key 4 down" from a
  // count of 0x10004, "key 90 up" from the reserved bytes).
  m.Reserved1 = kovra::MacroStep::VirtualKey;
  m.Reserved2[0] = 90;

  struct {
    int32_t Count;
    size_t Steps;
  } const cases[] = {{200, 128}, {128, 128}, {129, 128}, {0x10004, 128}, {3, 3}, {0, 0}, {-5, 0},
                     {std::numeric_limits<int32_t>::min(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    m.nMacroKeyCount = c.Count;
    // EventCount is reset for each case so that it counts only this run's input events.
    Input.EventCount = 0;
    Run(2, Released);
    EXPECT_EQ(Input.EventCount, c.Steps);
    for (const auto& line : Log) EXPECT_TRUE(line == "key 65 down" || line == "pump" || line == "wait 10") << line;
  }
}

TEST_F(KeyMappingExecutorTest, AbortedMacroLetsGoOfWhatItHeldNewestFirst) {
  SetSingleKey(5, 160);
  SetMacro(2, {KeyStep(162, true), KeyStep(65, true), Step(kovra::MacroStep::MouseButton, 1, 2), KeyStep(65, false),
               Step(kovra::MacroStep::MouseButton, 1, 8), KeyStep(66, true), KeyStep(67, true)},
           5);
  // Button 5 is held (its single key down) before the macro starts; the macro must not let go of it.
  Run(5, Pressed);
  // The entry pump is the first one counted, so the seventh pump follows the sixth step, "key 66
  // down".
  int pumps = 0;
  Pump.OnProcessMessages = [&] {
    if (++pumps == 7) AbortMacro = true;  // after step 6, as a hook call in the pump would
  };
  // After the abort, only what the macro still holds is let go, newest first: 66, extra button 1,
  // right button, then 162. 65 is skipped because it is already up, and 160 from button 5 stays
  // down.
  EXPECT_EQ(Run(2, Released),
            (Lines{"key 162 down", "pump", "key 65 down", "pump", "mouse 0x0008 x=100 y=200 data=0", "pump",
                   "key 65 up", "pump", "mouse 0x0080 x=100 y=200 data=1", "pump", "key 66 down", "pump",
                   "key 66 up", "mouse 0x0100 x=100 y=200 data=1", "mouse 0x0010 x=100 y=200 data=0", "key 162 up"}));
  EXPECT_EQ(Input.KeysDown, (std::set<uint8_t>{160}));
  EXPECT_TRUE(Input.ButtonsDown.empty());
}

TEST_F(KeyMappingExecutorTest, NestedMessageClearsTheAbortFlagAndTheMacroGoesOn) {
  SetMacro(2, {KeyStep(65, true), KeyStep(65, false), KeyStep(66, true), KeyStep(66, false)});
  SetMouseAction(6, kovra::MouseAction::WheelUp);
  bool nested = false;
  Pump.OnProcessMessages = [&] {
    // At this point the log holds the entry pump, the wait, "key 65 down" and this pump, so the
    // nested message runs after the first step.
    if (Log.size() == 4 && !nested) {  // the pump after the first step
      nested = true;
      AbortMacro = true;  // what the hook handler does before it posts
      Executor.Execute(6, Pressed);
    }
  };
  // The nested message runs its own pump, wait and wheel step, and clears AbortMacro, so the macro
  // carries on with its second step.
  EXPECT_EQ(Run(2, Released),
            (Lines{"key 65 down", "pump", "pump", "wait 10", "mouse 0x0800 x=100 y=200 data=120", "key 65 up", "pump",
                   "key 66 down", "pump", "key 66 up", "pump"}));
}

TEST_F(KeyMappingExecutorTest, MeaninglessCodesDoNothing) {
  SetCombo(1, kovra::Modifier::Ctrl, 65, 0);
  // Only buttons 1 to 9 act: 0, 10, 16 and the maximum value send nothing, even though button 1
  // has a combo.
  for (uintptr_t button : {uintptr_t{0}, uintptr_t{10}, uintptr_t{16}, std::numeric_limits<uintptr_t>::max()}) {
    EXPECT_EQ(Run(button, Released), Lines{}) << button;
    EXPECT_EQ(Run(button, Pressed), Lines{}) << button;
  }
  // Function types other than the ones used above do nothing, even when the combo and single-key
  // data are both filled in.
  for (uint8_t type : {0, 5, 6, 7, 9, 11, 255}) {
    Button(9) = TBUTTONFUNCINFO{};
    SetCombo(9, kovra::Modifier::Ctrl, 65, 0);  // data that would act under type 3
    SetSingleKey(9, 65);
    Button(9).nFunctionType = type;
    EXPECT_EQ(Run(9, Pressed), Lines{}) << int{type};
    EXPECT_EQ(Run(9, Released), Lines{}) << int{type};
  }
  // Mouse action indices outside those used above send nothing on press or release.
  for (uint16_t index : {0, 6, 10, 14, 901}) {
    SetMouseAction(1, index);
    EXPECT_EQ(Run(1, Pressed), Lines{}) << index;
    EXPECT_EQ(Run(1, Released), Lines{}) << index;
  }
}

TEST_F(KeyMappingExecutorTest, RunningMessageKeepsItsSnapshotOfTheProfile) {
  // A change dispatched by the entry pump is seen: the snapshot is taken after it.
  SetSingleKey(5, 65);
  Pump.OnProcessMessages = [&] {
    // A log size of 1 means only the entry pump has run, so this change lands before the profile
    // is read.
    if (Log.size() == 1) SetSingleKey(5, 66);
  };
  EXPECT_EQ(Run(5, Pressed), Lines{"key 66 down"});

  // A reload during a later pump or wait does not change what is being played.
  SetMacro(2, {KeyStep(65, true), KeyStep(65, false)});
  SetCombo(3, kovra::Modifier::Ctrl, 67, 0);
  Pump.OnProcessMessages = [&] {
    if (Log.size() > 2) {
      SetMacro(2, {KeyStep(70, true), KeyStep(70, false)});
      // The macro changes and its type is cleared during a later pump, yet the run still plays the
      // steps it started with.
      Button(2).nFunctionType = 0;
    }
  };
  Pump.OnWait = [&](uint32_t AMs) {
    // The combo is changed during its own 20 ms waits, yet Ctrl with 67 still plays to the end.
    if (AMs == 20) Button(3).ComboKey = {80, 0, 81, 0, kovra::Modifier::Alt};
  };
  EXPECT_EQ(Run(2, Released), (Lines{"key 65 down", "pump", "key 65 up", "pump"}));
  EXPECT_EQ(Run(3, Released),
            (Lines{"key 162 down", "key 67 down", "wait 20", "wait 20", "key 67 up", "wait 20", "wait 20", "key 162 up"}));
}

// The system tells an extended key from a plain one; a reload between the press and the release
// may change the flag the function stores, but the key comes up as it went down.
TEST_F(KeyMappingExecutorTest, AKeyComesUpTheWayItWentDown) {
  SetSingleKey(4, 124, 1);
  EXPECT_EQ(Run(4, Pressed), (Lines{"key 124 ext down"}));
  // The flag is changed to 0 between press and release, but the key still comes up with "ext", as
  // it went down.
  SetSingleKey(4, 124, 0);
  EXPECT_EQ(Run(4, Released), (Lines{"key 124 ext up"}));
  EXPECT_FALSE(Executor.IsHolding());
}

TEST_F(KeyMappingExecutorTest, ReleaseHeldLetsGoOfEverythingNewestFirst) {
  SetMouseAction(1, kovra::MouseAction::LeftClick);
  SetSingleKey(5, 91, 1);
  SetMacro(2, {KeyStep(160, true)});
  Run(1, Pressed);
  Run(5, Pressed);
  Run(2, Released);
  Input.CursorPos = {5, 6};
  Log.clear();
  Executor.ReleaseHeld();
  // Held items come up newest first: the macro's key, the single key with its extended flag, then
  // the left button at the current cursor.
  EXPECT_EQ(Log, (Lines{"key 160 up", "key 91 ext up", "mouse 0x0004 x=5 y=6 data=0"}));
  EXPECT_FALSE(Input.AnythingDown());
  Log.clear();
  // A second call finds nothing held and logs nothing.
  Executor.ReleaseHeld();
  EXPECT_EQ(Log, Lines{});
}

// Presses, releases, aborts, nested messages and reloads in any order: once the dust settles the
// executor knows exactly whether it holds something, and ReleaseHeld leaves nothing down.
TEST_F(KeyMappingExecutorTest, RandomUseNeverLeavesAnythingStuck) {
  // The seed is fixed, so a failing round can be reproduced.
  std::mt19937 rng(20261215);
  // pick returns 0 to AMax inclusive.
  auto pick = [&](int AMax) { return static_cast<int>(rng() % static_cast<unsigned>(AMax + 1)); };
  auto randomize = [&](int AButton) {
    Button(AButton) = TBUTTONFUNCINFO{};
    switch (pick(4)) {
      case 0:
        SetMouseAction(AButton, static_cast<uint16_t>(pick(5)));
        break;
      case 1:
        SetSingleKey(AButton, static_cast<uint16_t>(60 + pick(8)), static_cast<uint16_t>(pick(1)));
        break;
      case 2:
        SetCombo(AButton, static_cast<uint16_t>(pick(15)), static_cast<uint16_t>(60 + pick(8)),
                 static_cast<uint16_t>(pick(1) ? 60 + pick(8) : 0));
        break;
      case 3:
        SetHID(AButton, static_cast<uint16_t>(pick(1) ? 226 : 4));
        break;
      default: {
        std::vector<TMACROKEYITEM> steps(static_cast<size_t>(pick(12)));
        for (auto& s : steps)
          s = Step(static_cast<uint16_t>(pick(1) ? kovra::MacroStep::VirtualKey : kovra::MacroStep::MouseButton),
                   static_cast<uint16_t>(pick(1)), static_cast<uint8_t>(pick(1) ? 60 + pick(8) : 1 << pick(4)));
        SetMacro(AButton, steps, static_cast<uint16_t>(pick(2)));
      }
    }
  };
  for (int b = 1; b <= 9; ++b) randomize(b);

  int depth = 0;
  Log.clear();
  Pump.OnProcessMessages = [&] {
    // The log is cleared on every pump so that it stays small over thousands of rounds; only
    // IsHolding and the fake's held state are checked.
    Log.clear();
    // The depth limit keeps nested Execute and ReleaseHeld calls from recursing without bound.
    if (depth > 2) return;
    ++depth;
    switch (pick(9)) {
      case 0:
        AbortMacro = true;
        break;
      case 1:
        AbortMacro = true;
        Executor.Execute(static_cast<uintptr_t>(1 + pick(8)), pick(1));
        break;
      case 2:
        // The function of a button, which may be the one being played, is replaced mid-message,
        // then everything held is let go.
        randomize(1 + pick(8));
        Executor.ReleaseHeld();
        break;
      default:
        break;
    }
    --depth;
  };
  for (int round = 0; round < 3000; ++round) {
    if (pick(20) == 0) {
      Executor.ReleaseHeld();
      ASSERT_FALSE(Input.AnythingDown()) << "round " << round;
    } else {
      Executor.Execute(static_cast<uintptr_t>(1 + pick(8)), pick(1));
    }
    // After every round, IsHolding must match whether the fake input has anything down.
    ASSERT_EQ(Executor.IsHolding(), Input.AnythingDown()) << "round " << round;
  }
  Executor.ReleaseHeld();
  EXPECT_FALSE(Input.AnythingDown());
}

}  // namespace
