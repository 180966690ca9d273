// The mouse filter runs inside the system's hook call for every mouse event of the whole
// system, moves included: its cost per event is what every user pays for the monitor.
#include <benchmark/benchmark.h>

#include "fakes/FakeDialogs.h"
#include "fakes/FakeHookLibrary.h"
#include "shared/kxHook.h"

namespace {

using namespace kovra;

// The monitor's set-up: seven objects in button order, the back button changed, a handler
// that records the button (standing in for the posted message) and swallows the event.
struct TMonitorHook {
  fakes::TFakeHookLibrary Library;
  fakes::TFakeDialogs Dialogs;
  TkxHook Hook{nullptr, &Library, &Dialogs, "/opt/kovra/"};
  int Reported = 0;

  TMonitorHook() {
    const struct {
      TMouseButtons Button;
      TMouseButtonStateSet States;
    } rows[] = {
        {LCLICK, MouseStates({LBUTTONDOWN, LBUTTONUP})},  {RCLICK, MouseStates({RBUTTONDOWN, RBUTTONUP})},
        {MCLICK, MouseStates({MBUTTONDOWN, MBUTTONUP})},  {XCLICK4, MouseStates({XBUTTONDOWN, XBUTTONUP})},
        {XCLICK5, MouseStates({XBUTTONDOWN, XBUTTONUP})}, {WHEELUP, MouseStates({MOUSEWHEEL})},
        {WHEELDOWN, MouseStates({MOUSEWHEEL})},
    };
    for (const auto& row : rows) {
      auto object = std::make_unique<TMouseHookDetailObject>();
      object->FMouseHookDetail = {row.Button, row.States, row.Button == XCLICK4 ? BUTTON_NONE : row.Button, HOOK_DOWN};
      Hook.AddMouseHookObject(std::move(object));
    }
    Hook.OnHookMouseButton = [this](TMouseButtons AButton, int32_t, bool& ABlocked) {
      Reported += AButton;
      ABlocked = true;
    };
    Hook.StartHookMouse();
  }

  // One event the way the library delivers it: through the registered callback.
  bool Deliver(uintptr_t AMessage, TMSLLHOOKSTRUCT& AEvent) {
    uint8_t blocked = 0;
    Library.MouseCallback(Library.MouseUserData, 0, AMessage, &AEvent, &blocked);
    return blocked != 0;
  }
};

void BM_SwallowedBackButton(benchmark::State& AState) {
  TMonitorHook monitor;
  TMSLLHOOKSTRUCT event;
  event.mouseData = 1u << 16;  // X button 1
  for (auto _ : AState) {
    benchmark::DoNotOptimize(event);
    benchmark::DoNotOptimize(monitor.Deliver(0x20B, event));
  }
  if (monitor.Reported == 0) AState.SkipWithError("the back button was not reported");
}
BENCHMARK(BM_SwallowedBackButton);

void BM_PassedMouseMove(benchmark::State& AState) {
  TMonitorHook monitor;
  TMSLLHOOKSTRUCT event;
  for (auto _ : AState) {
    ++event.x;
    benchmark::DoNotOptimize(event);
    benchmark::DoNotOptimize(monitor.Deliver(0x200, event));
  }
}
BENCHMARK(BM_PassedMouseMove);

// A native button whose object is the last of the seven: the longest walk.
void BM_PassedWheelDown(benchmark::State& AState) {
  TMonitorHook monitor;
  TMSLLHOOKSTRUCT event;
  event.mouseData = static_cast<uint32_t>(static_cast<uint16_t>(-120)) << 16;
  for (auto _ : AState) {
    benchmark::DoNotOptimize(event);
    benchmark::DoNotOptimize(monitor.Deliver(0x20A, event));
  }
}
BENCHMARK(BM_PassedWheelDown);

}  // namespace
