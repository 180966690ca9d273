// Nothing stays held: the real monitor form and engine on the headless application, random
// functions on every button of five profiles, and random physical input, pumps, macro delays,
// reloads, switches of the program in front and exit in any order. Every synthesised event goes back through the hooks as the system sends it, so
// the monitor's own output meets its own filters. What counts is the final state of every key
// and button as the system saw it.
//
// The seed is new on every run and printed when the test fails; KOVRA_STUCK_INPUT_SEED=N
// replays one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fakes/FakeApplicationPump.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeHookLibrary.h"
#include "fakes/FakeMonitorData.h"
#include "fakes/FakePrograms.h"
#include "fakes/FakeShell.h"
#include "monitor/KovraExMonitorMain.h"
#include "platform/vcl/Forms.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/vg/vgLang.h"
#include "shared/kxProfileSlots.h"

namespace {

using namespace kovra;
namespace mf = os::mouseflags;

// The system's side: what reached it is what is down. Synthesised events go through the hooks
// first, marked injected, and count only when no hook swallowed them.
class TLoopbackInput : public os::IInput {
 public:
  explicit TLoopbackInput(fakes::TFakeHookLibrary& ALibrary) : FLibrary(ALibrary) {}

  void MouseEvent(uint32_t AFlags, int32_t, int32_t, int32_t AData, uintptr_t) override {
    ++Events;
    struct TPart {
      uint32_t Flag;
      uintptr_t Message;
    };
    static constexpr TPart Parts[] = {
        {mf::LeftDown, mousemsg::LButtonDown},   {mf::LeftUp, mousemsg::LButtonUp},
        {mf::RightDown, mousemsg::RButtonDown},  {mf::RightUp, mousemsg::RButtonUp},
        {mf::MiddleDown, mousemsg::MButtonDown}, {mf::MiddleUp, mousemsg::MButtonUp},
        {mf::XDown, mousemsg::XButtonDown},      {mf::XUp, mousemsg::XButtonUp},
        {mf::Wheel, mousemsg::Wheel},
    };
    if (AFlags & mf::Move) Mouse(mousemsg::Move, 0, true);
    for (const TPart& p : Parts)
      if (AFlags & p.Flag) Mouse(p.Message, static_cast<int16_t>(AData), true);
  }
  void KeybdEvent(uint8_t AVirtualKey, uint8_t, uint32_t AFlags, uintptr_t) override {
    ++Events;
    Key(AVirtualKey, (AFlags & os::keyflags::KeyUp) == 0, (AFlags & os::keyflags::ExtendedKey) != 0, true);
  }
  os::TPoint GetCursorPos() override { return {100, 200}; }
  os::TSize GetPrimaryScreenSize() override { return {1920, 1080}; }

  // One event as the system hands it to the hooks; returns whether it reached the system.
  bool Trace = std::getenv("KOVRA_STUCK_INPUT_TRACE") != nullptr;
  bool Mouse(uintptr_t AMessage, int16_t AHighWord, bool AInjected) {
    if (Trace) std::printf("%s mouse %#x %d\n", AInjected ? "  inj" : "PHYS", (unsigned)AMessage, AHighWord);
    TMSLLHOOKSTRUCT event;
    event.mouseData = static_cast<uint32_t>(static_cast<uint16_t>(AHighWord)) << 16;
    event.flags = AInjected ? msflags::Injected : 0;
    if (FLibrary.SendMouse(AMessage, event)) {
      if (Trace) std::printf("     (swallowed)\n");
      return false;
    }
    const std::string name = ButtonName(AMessage, AHighWord);
    if (name.empty()) return true;
    if (IsDown(AMessage))
      ButtonsDown.insert(name);
    else
      ButtonsDown.erase(name);
    return true;
  }
  bool Key(uint32_t AVirtualKey, bool ADown, bool AExtended, bool AInjected) {
    if (Trace) std::printf("%s key %u %s%s\n", AInjected ? "  inj" : "PHYS", AVirtualKey, ADown ? "down" : "up", AExtended ? " ext" : "");
    TKBDLLHOOKSTRUCT event;
    event.vkCode = AVirtualKey;
    event.flags = (ADown ? 0 : kbdflags::Up) | (AExtended ? kbdflags::Extended : 0) | (AInjected ? kbdflags::Injected : 0);
    if (FLibrary.SendKey(event)) {
      if (Trace) std::printf("     (swallowed)\n");
      return false;
    }
    if (ADown)
      KeysDown.insert(AVirtualKey);
    else
      KeysDown.erase(AVirtualKey);
    return true;
  }

  std::string Held() const {
    std::string text;
    for (uint32_t k : KeysDown) text += " key " + std::to_string(k);
    for (const auto& b : ButtonsDown) text += " " + b;
    return text;
  }

  std::set<uint32_t> KeysDown;
  std::set<std::string> ButtonsDown;
  uint64_t Events = 0;

 private:
  static bool IsDown(uintptr_t AMessage) {
    return AMessage == mousemsg::LButtonDown || AMessage == mousemsg::RButtonDown ||
           AMessage == mousemsg::MButtonDown || AMessage == mousemsg::XButtonDown;
  }
  static std::string ButtonName(uintptr_t AMessage, int16_t AHighWord) {
    switch (AMessage) {
      case mousemsg::LButtonDown:
      case mousemsg::LButtonUp:
        return "left";
      case mousemsg::RButtonDown:
      case mousemsg::RButtonUp:
        return "right";
      case mousemsg::MButtonDown:
      case mousemsg::MButtonUp:
        return "middle";
      case mousemsg::XButtonDown:
      case mousemsg::XButtonUp:
        return "x" + std::to_string(AHighWord);
      default:
        return "";
    }
  }
  fakes::TFakeHookLibrary& FLibrary;
};

// The user: presses, releases and turns what the mouse has, and keeps track of what they hold.
struct TPhysicalButton {
  uintptr_t Down, Up;
  int16_t Data;
};
constexpr TPhysicalButton CPhysicalButtons[] = {
    {mousemsg::LButtonDown, mousemsg::LButtonUp, 0}, {mousemsg::RButtonDown, mousemsg::RButtonUp, 0},
    {mousemsg::MButtonDown, mousemsg::MButtonUp, 0}, {mousemsg::XButtonDown, mousemsg::XButtonUp, 1},
    {mousemsg::XButtonDown, mousemsg::XButtonUp, 2},
};
constexpr uint32_t CPhysicalKeys[] = {F13Key, F15Key};

// A message the test posts to a window of its own: its handler makes physical input, wherever
// the queue gets dispatched (the top-level loop or a pump inside a running function), as the
// system's hook calls arrive in whatever message retrieval the thread is in.
constexpr uint32_t WM_USERINPUT = 0x8001;

class TUserInputWindow : public vcl::TForm {
 public:
  explicit TUserInputWindow(std::function<void()> AOnInput) {
    SetMessageHandler(WM_USERINPUT, [AOnInput](vcl::TMessage&) { AOnInput(); });
  }
  std::string ClassName() const override { return "TUserInputWindow"; }
};

class MonitorStuckInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::UseWidgetSet(&FWidgets);
    FFolder = (std::filesystem::temp_directory_path() / "kovra-stuck-input-test").string() + "/";
    std::filesystem::create_directories(FFolder);
    if (const char* seed = std::getenv("KOVRA_STUCK_INPUT_SEED"))
      FSeed = std::strtoull(seed, nullptr, 10);
    else
      FSeed = (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    FRandom.seed(FSeed);
    RecordProperty("seed", std::to_string(FSeed));
    std::printf("stuck-input test: seed %llu\n", static_cast<unsigned long long>(FSeed));
    std::fflush(stdout);
  }
  void TearDown() override {
    FUser.reset();
    vcl::Application.DestroyForms();
    vg::ActivateLangTable(nullptr);
    fakes::UseWidgetSet(nullptr);
  }

  uint32_t Pick(uint32_t AUpTo) { return std::uniform_int_distribution<uint32_t>(0, AUpTo)(FRandom); }

  void StartMonitor() {
    vcl::Application.Initialize();
    TMonitorEnv env = fakes::MonitorTestEnv(FData, FInput, FShell, FPump, FLibrary, FDialogs, FFolder);
    env.Programs = &FPrograms;
    if (FInput.Trace) env.DebugOutput = [](const std::string& AText) { std::printf("DEBUG %s\n", AText.c_str()); };
    FForm = vcl::Application.CreateForm<TKovraMonitorMainForm>(std::move(env));
    FUser = vcl::MakeForm<TUserInputWindow>([this] { UserInput(); });
  }

  // A random function of any kind, held ones (clicks, single keys) and one-shot ones alike.
  void RandomFunction(TBUTTONFUNCINFO& AButton) {
    AButton = TBUTTONFUNCINFO{};
    static constexpr uint8_t Keys[] = {'A', 'B', 160, 162, 164, 91, F13Key, F15Key};
    auto key = [&] { return Keys[Pick(std::size(Keys) - 1)]; };
    switch (Pick(7)) {
      case 0:
      case 1: {
        static constexpr uint16_t Actions[] = {1, 2, 3, 4, 5, 11, 12, 13, 0, 99};
        AButton.nFunctionType = FunctionType::MouseAction;
        AButton.nFunctionIndex = Actions[Pick(std::size(Actions) - 1)];
        break;
      }
      case 2:
        AButton.nFunctionType = FunctionType::SingleKey;
        AButton.SingleKey.nKeyValue1 = key();
        AButton.SingleKey.nKey1Extended = static_cast<uint16_t>(Pick(1));
        break;
      case 3:
        AButton.nFunctionType = FunctionType::ComboKey;
        AButton.ComboKey.nModifier = static_cast<uint16_t>(Pick(15));
        AButton.ComboKey.nKeyValue1 = key();
        AButton.ComboKey.nKeyValue2 = Pick(1) ? key() : 0;
        break;
      case 4:
        AButton.nFunctionType = FunctionType::HIDKey;
        AButton.HIDKey.nKeyValue1 = static_cast<uint16_t>(Pick(1) ? 0xE9 : 4);  // volume up, or "a"
        AButton.HIDKey.nKeyValue2 = static_cast<uint16_t>(Pick(1));
        break;
      case 5:
        AButton.nFunctionType = FunctionType::Program;
        AButton.ProgramPath[0] = u'x';
        break;
      case 6:
        RandomMacro(AButton);
        break;
      default:
        break;  // type 0: does nothing
    }
  }

  // Every key or button a macro presses it also lets go of later (a macro that means to leave
  // one down is the profile's business, and a reload or exit still releases it); in between,
  // anything: other presses, delays, wheel steps, HID keys.
  void RandomMacro(TBUTTONFUNCINFO& AButton) {
    AButton.nFunctionType = FunctionType::Macro;
    TMACROKEYINFO& m = AButton.MacroKey;
    std::vector<TMACROKEYITEM> steps;
    std::vector<TMACROKEYITEM> open;
    const uint32_t length = Pick(20);
    for (uint32_t i = 0; i < length && steps.size() < 120; ++i) {
      switch (Pick(5)) {
        case 0:
        case 1: {
          const bool mouse = Pick(2) == 0;
          const uint8_t value = mouse ? static_cast<uint8_t>(1u << Pick(4)) : static_cast<uint8_t>('A' + Pick(3));
          const TMACROKEYITEM down{static_cast<uint16_t>(mouse ? MacroStep::MouseButton : MacroStep::VirtualKey), 1,
                                   value, 0};
          steps.push_back(down);
          open.push_back(down);
          break;
        }
        case 2:
          if (!open.empty()) {
            const size_t at = Pick(static_cast<uint32_t>(open.size() - 1));
            TMACROKEYITEM up = open[at];
            up.nKeyState = 0;
            steps.push_back(up);
            open.erase(open.begin() + static_cast<ptrdiff_t>(at));
          }
          break;
        case 3:
          steps.push_back({MacroStep::Delay, 0, static_cast<uint8_t>(Pick(255)), static_cast<uint8_t>(Pick(8))});
          break;
        case 4:
          steps.push_back({MacroStep::WheelStep, 0, static_cast<uint8_t>(Pick(1) ? 255 : 1), 0});
          break;
        default:
          steps.push_back({MacroStep::HIDKey, 0, 0, 0xE9});
          break;
      }
    }
    while (!open.empty()) {
      TMACROKEYITEM up = open.back();
      up.nKeyState = 0;
      steps.push_back(up);
      open.pop_back();
    }
    for (size_t i = 0; i < steps.size(); ++i) m.MacroKeys[i] = steps[i];
    m.nMacroKeyCount = static_cast<int32_t>(steps.size());
    m.nRepeatCount = Pick(2);
  }

  void RandomProfile(TMouseProfileInfoEx& AProfile) {
    fakes::SetDefaults(AProfile);
    for (int b = 1; b <= 9; ++b)
      if (Pick(3) != 0) RandomFunction(AProfile.ConfigInfo.ButtonFuncInfo[b - 1]);
  }
  // Every profile random; profiles 2 and 3 follow a.exe and b.exe (b.exe in profile 3 as well,
  // where the first wins), profile 4 names c.exe but is off.
  void RandomProfiles() {
    for (int k = 0; k < ProfileSlotCount; ++k) RandomProfile(FData.StoredSlot(k));
    const char* const programs[] = {"", "a.exe", "b.exe;a.exe", "c.exe", ""};
    for (int k = 1; k < ProfileSlotCount; ++k) {
      TGAMESETINFO& slot = FData.Settings_->Allgameset[k];
      slot = TGAMESETINFO{};
      std::string list = programs[k];
      for (size_t i = 0; i < list.size(); ++i) slot.GameSetText[i] = static_cast<char16_t>(list[i]);
      slot.nGameSetState = k == 3 ? 0 : ProfileSlotEnabled;
    }
  }
  // The user brings another program to the front: one a profile follows, or one none does.
  void SwitchProgram() {
    static const char* const programs[] = {"C:\\a.exe", "C:\\B.EXE", "C:\\c.exe", "C:\\editor.exe"};
    const uint32_t which = Pick(3);
    if (FInput.Trace) std::printf("FRONT %s\n", programs[which]);
    FPrograms.BringToFront(which + 1, programs[which]);
  }

  // One physical event: a button pressed or released, a notch, F13 or F15.
  void UserInput() {
    if (FUserDone) return;
    ++FPhysicalEvents;
    const uint32_t what = Pick(8);
    if (what < 5) {
      const TPhysicalButton& b = CPhysicalButtons[what];
      const bool down = FButtonsHeld.count(what) == 0;
      FInput.Mouse(down ? b.Down : b.Up, b.Data, false);
      if (down)
        FButtonsHeld.insert(what);
      else
        FButtonsHeld.erase(what);
    } else if (what < 7) {
      FInput.Mouse(mousemsg::Wheel, what == 5 ? 120 : -120, false);
    } else {
      const uint32_t key = CPhysicalKeys[what - 7];
      const bool down = FKeysHeld.count(key) == 0;
      FInput.Key(key, down, false, false);
      if (down)
        FKeysHeld.insert(key);
      else
        FKeysHeld.erase(key);
    }
  }

  void ReleaseEverythingPhysical() {
    for (uint32_t b : std::set<uint32_t>(FButtonsHeld)) {
      FInput.Mouse(CPhysicalButtons[b].Up, CPhysicalButtons[b].Data, false);
      FButtonsHeld.erase(b);
    }
    for (uint32_t k : std::set<uint32_t>(FKeysHeld)) {
      FInput.Key(k, false, false, false);
      FKeysHeld.erase(k);
    }
  }

  void Drain() {
    while (!FWidgets.Queue().empty() && !vcl::Application.Terminated()) vcl::Application.ProcessMessages();
  }

  fakes::THeadlessWidgetSet FWidgets;
  fakes::TFakeMonitorData FData;
  fakes::TFakeHookLibrary FLibrary;
  TLoopbackInput FInput{FLibrary};
  fakes::FakeShell FShell;
  fakes::FakeApplicationPump FPump;
  fakes::TFakeDialogs FDialogs;
  fakes::TFakePrograms FPrograms;
  std::string FFolder;
  TKovraMonitorMainForm* FForm = nullptr;
  vcl::TFormPtr<TUserInputWindow> FUser;
  std::mt19937_64 FRandom;
  uint64_t FSeed = 0;
  uint64_t FPhysicalEvents = 0;
  std::set<uint32_t> FButtonsHeld;
  std::set<uint32_t> FKeysHeld;
  // The user has let go and makes no more input (input already queued comes to nothing).
  bool FUserDone = false;
};

TEST_F(MonitorStuckInputTest, NothingStaysHeld) {
  constexpr uint64_t MinimumEvents = 100000;
  int sessions = 0;
  while (FPhysicalEvents < MinimumEvents) {
    ++sessions;
    RandomProfiles();
    FData.Selected = 0;
    *FData.Live = *FData.Stored;
    FPrograms.Reset();
    if (FInput.Trace) {
      std::printf("=== session %d:", sessions + 0);
      for (int b = 0; b < 9; ++b)
        std::printf(" %d:%d/%d", b + 1, FData.Live->ConfigInfo.ButtonFuncInfo[b].nFunctionType,
                    FData.Live->ConfigInfo.ButtonFuncInfo[b].nFunctionIndex);
      std::printf("\n");
    }
    StartMonitor();
    FUserDone = false;

    // Physical input also arrives while the monitor waits (settle delays, key steps, macro
    // delays), where only the hooks are served; a few events per round, as a hand can make
    // them, so that the monitor can catch up.
    int waitBudget = 0;
    FWidgets.OnWait = [this, &waitBudget](uint32_t) {
      if (waitBudget > 0 && Pick(2) == 0) {
        --waitBudget;
        if (Pick(4) == 0)
          SwitchProgram();
        else
          UserInput();
      }
    };
    const int rounds = 200 + static_cast<int>(Pick(800));
    bool exited = false;
    for (int round = 0; round < rounds && !exited; ++round) {
      waitBudget = static_cast<int>(Pick(3));
      switch (Pick(21)) {
        case 20:
        case 21:
          SwitchProgram();
          break;
        case 0:
          vcl::Application.ProcessMessages();
          break;
        case 1:
          RandomProfile(FData.StoredSlot(static_cast<int>(Pick(ProfileSlotCount - 1))));
          if (FInput.Trace) {
            std::printf("post reload:");
            for (int b = 0; b < 9; ++b)
              std::printf(" %d:%d/%d", b + 1, FData.Stored->ConfigInfo.ButtonFuncInfo[b].nFunctionType,
                          FData.Stored->ConfigInfo.ButtonFuncInfo[b].nFunctionIndex);
            std::printf("\n");
          }
          FForm->PostMessage(WM_PROFILECHANGED);
          break;
        case 2:
          if (Pick(30) == 0) {
            FForm->Exit1->Click();
            exited = true;
          }
          break;
        case 3:
        case 4:
        case 5:
          FUser->PostMessage(WM_USERINPUT);
          break;
        default:
          UserInput();
          break;
      }
    }
    if (!exited) {
      // The user lets go of everything; once the monitor has caught up, nothing is down.
      FUserDone = true;
      ReleaseEverythingPhysical();
      Drain();
      ASSERT_TRUE(FInput.KeysDown.empty() && FInput.ButtonsDown.empty())
          << "seed " << FSeed << ", session " << sessions << ": held after the queue drained:" << FInput.Held();
      ASSERT_FALSE(FForm->Engine().Executor().IsHolding()) << "seed " << FSeed << ", session " << sessions;
      FForm->Exit1->Click();
    }
    // The program ends here: what is still queued is never dispatched.
    FUserDone = true;
    ReleaseEverythingPhysical();  // with the hooks gone these go straight to the system
    ASSERT_TRUE(FInput.KeysDown.empty() && FInput.ButtonsDown.empty())
        << "seed " << FSeed << ", session " << sessions << ": held at exit:" << FInput.Held();
    FUser.reset();
    vcl::Application.DestroyForms();
    FWidgets.Reset();
  }
  std::printf("stuck-input test: %llu physical events, %llu synthesised, %d sessions, seed %llu\n",
              static_cast<unsigned long long>(FPhysicalEvents), static_cast<unsigned long long>(FInput.Events),
              sessions, static_cast<unsigned long long>(FSeed));
}

}  // namespace
