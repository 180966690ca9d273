#include <windows.h>

#include <chrono>

#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

class TWin32Pump final : public IMessagePump {
 public:
  void ProcessMessages() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit belongs to the message loop further out; hand it back and stop here.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  void Wait(uint32_t AMilliseconds) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(AMilliseconds);
    for (;;) {
      // Answers every message sent to this thread, and with them the low-level hook calls,
      // while posted messages stay queued in their order.
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      const auto now = Clock::now();
      if (now >= deadline) return;
      // The system's waits end late by up to a tick: wait whole milliseconds short of the
      // deadline and answer sent messages for the rest of the last one, so that the 10 ms on
      // the way from a button to its key last 10 ms and not 11.
      const auto left = std::chrono::floor<std::chrono::milliseconds>(deadline - now).count();
      if (left >= 1) MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_SENDMESSAGE, 0);
    }
  }
};

}  // namespace

IMessagePump& Win32Pump() {
  static TWin32Pump instance;
  return instance;
}

}  // namespace os
