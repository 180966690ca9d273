#pragma once
// Input synthesis that records each call and keeps track of which keys and mouse buttons the
// calls left down. Cursor position and screen size are set by the test.
#include <cstdint>
#include <set>
#include <string>

#include "FakeEventLog.h"
#include "platform/os/Input.h"

namespace fakes {

class FakeInput : public os::IInput {
 public:
  // With ALog, each event is appended to it as text; without, only counted and tracked.
  explicit FakeInput(TEventLog* ALog = nullptr) : FLog(ALog) {}

  // "mouse 0x0002 x=10 y=20 data=0", with " extra=N" when the extra info is not 0.
  void MouseEvent(uint32_t AFlags, int32_t ADx, int32_t ADy, int32_t AData, uintptr_t AExtraInfo) override;
  // "key 162 down", "key 173 ext up", with " scan=N" / " extra=N" when not 0.
  void KeybdEvent(uint8_t AVirtualKey, uint8_t AScanCode, uint32_t AFlags, uintptr_t AExtraInfo) override;
  os::TPoint GetCursorPos() override { return CursorPos; }
  os::TSize GetPrimaryScreenSize() override { return ScreenSize; }

  os::TPoint CursorPos{100, 200};
  os::TSize ScreenSize{1920, 1080};

  // What the events so far leave down: virtual keys, and mouse buttons named by their down flag
  // (X buttons as "XDown | number << 16").
  std::set<uint8_t> KeysDown;
  std::set<uint32_t> ButtonsDown;
  size_t EventCount = 0;
  bool AnythingDown() const { return !KeysDown.empty() || !ButtonsDown.empty(); }

 private:
  TEventLog* FLog;
};

}  // namespace fakes
