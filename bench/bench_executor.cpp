// The executor's decision path, from a WM_KEYMAPPING message to the input calls it makes, with
// waits that return at once. The monitor handles one such message per button event, so this is
// the executor's share of the delay between a click and what it synthesises (the fixed waits
// aside). BM_Ignored, a message for a button index outside 1..9, is the yardstick.
#include <benchmark/benchmark.h>

#include <memory>

#include "fakes/FakeInput.h"
#include "fakes/FakePump.h"
#include "fakes/FakeShell.h"
#include "monitor/KeyMappingExecutor.h"

namespace {

using kovra::TMACROKEYITEM;

struct TRig {
  fakes::FakeInput Input;
  fakes::FakeShell Shell;
  fakes::FakePump Pump;
  std::unique_ptr<kovra::TMouseProfileInfoEx> Profile = std::make_unique<kovra::TMouseProfileInfoEx>();
  bool AbortMacro = false;
  kovra::TKeyMappingExecutor Executor{*Profile, Input, Shell, Pump, AbortMacro};

  TRig() {
    auto& b = Profile->ConfigInfo.ButtonFuncInfo;
    b[0].nFunctionType = kovra::FunctionType::MouseAction;
    b[0].nFunctionIndex = kovra::MouseAction::LeftClick;
    b[5].nFunctionType = kovra::FunctionType::MouseAction;
    b[5].nFunctionIndex = kovra::MouseAction::WheelUp;
    b[3].nFunctionType = kovra::FunctionType::ComboKey;
    b[3].ComboKey = {67, 0, 0, 0, kovra::Modifier::Ctrl};
    b[4].nFunctionType = kovra::FunctionType::HIDKey;
    b[4].HIDKey = {226, 0, 0};  // Mute: found in the first table, near its end
    b[6].nFunctionType = kovra::FunctionType::HIDKey;
    b[6].HIDKey = {81, 0, 0};  // Down arrow: found only in the second table
    b[7].nFunctionType = kovra::FunctionType::Macro;
    auto& m = b[7].MacroKey;
    for (int i = 0; i < kovra::MaxMacroSteps; ++i)
      m.MacroKeys[i] = TMACROKEYITEM{kovra::MacroStep::VirtualKey, static_cast<uint16_t>(i % 2 ? 0 : 1),
                                     static_cast<uint8_t>(65 + (i / 2) % 26), 0};
    m.nMacroKeyCount = kovra::MaxMacroSteps;
  }
};

void Run(benchmark::State& AState, uintptr_t AButton, intptr_t AFirst, intptr_t ASecond = -1) {
  TRig rig;
  for (auto _ : AState) {
    rig.Executor.Execute(AButton, AFirst);
    if (ASecond >= 0) rig.Executor.Execute(AButton, ASecond);
  }
  AState.counters["input_calls"] =
      benchmark::Counter(static_cast<double>(rig.Input.EventCount), benchmark::Counter::kAvgIterations);
}

void BM_Ignored(benchmark::State& s) { Run(s, 0, 1); }
void BM_MouseClickPressRelease(benchmark::State& s) { Run(s, 1, 1, 0); }
void BM_WheelNotch(benchmark::State& s) { Run(s, 6, 1); }
void BM_ComboRelease(benchmark::State& s) { Run(s, 4, 0); }
void BM_HIDKeyFirstTable(benchmark::State& s) { Run(s, 5, 0); }
void BM_HIDKeySecondTable(benchmark::State& s) { Run(s, 7, 0); }
void BM_Macro128Steps(benchmark::State& s) { Run(s, 8, 0); }

BENCHMARK(BM_Ignored);
BENCHMARK(BM_MouseClickPressRelease);
BENCHMARK(BM_WheelNotch);
BENCHMARK(BM_ComboRelease);
BENCHMARK(BM_HIDKeyFirstTable);
BENCHMARK(BM_HIDKeySecondTable);
BENCHMARK(BM_Macro128Steps);

}  // namespace
