/*
 * Implements FakeInput's two event calls. Each call adds one to EventCount and updates the sets of
 * keys and buttons held down. Only when a log was given does it also append one text line
 * describing the event.
 */
#include "FakeInput.h"

#include <cstdio>

namespace fakes {

namespace mf = os::mouseflags;

void FakeInput::MouseEvent(uint32_t AFlags, int32_t ADx, int32_t ADy, int32_t AData, uintptr_t AExtraInfo) {
  ++EventCount;
  struct TButton {
    uint32_t Down, Up;
  };
  static constexpr TButton Buttons[] = {
      {mf::LeftDown, mf::LeftUp}, {mf::RightDown, mf::RightUp}, {mf::MiddleDown, mf::MiddleUp}, {mf::XDown, mf::XUp}};
  for (const auto& b : Buttons) {
    // Each button is identified by its down flag, so that its up flag erases the same entry. An X
    // button also carries its number from AData in the high half, so with AData 2 it is held as
    // XDown | 0x20000.
    const uint32_t id = b.Down == mf::XDown ? b.Down | (static_cast<uint32_t>(AData) << 16) : b.Down;
    if (AFlags & b.Down) ButtonsDown.insert(id);
    // The erase comes after the insert, so one flags value that holds both a down and an up for
    // the same button leaves that button released.
    if (AFlags & b.Up) ButtonsDown.erase(id);
  }
  if (!FLog) return;
  char text[96];
  std::snprintf(text, sizeof text, "mouse 0x%04X x=%d y=%d data=%d", AFlags, ADx, ADy, AData);
  std::string line = text;
  if (AExtraInfo) line += " extra=" + std::to_string(AExtraInfo);
  FLog->push_back(std::move(line));
}

void FakeInput::KeybdEvent(uint8_t AVirtualKey, uint8_t AScanCode, uint32_t AFlags, uintptr_t AExtraInfo) {
  ++EventCount;
  const bool up = AFlags & os::keyflags::KeyUp;
  // With KeyUp clear the key counts as pressed. A repeated press leaves a single entry in the set.
  if (up) {
    KeysDown.erase(AVirtualKey);
  } else {
    KeysDown.insert(AVirtualKey);
  }
  if (!FLog) return;
  std::string line = "key " + std::to_string(AVirtualKey);
  if (AFlags & os::keyflags::ExtendedKey) line += " ext";
  line += up ? " up" : " down";
  if (AScanCode) line += " scan=" + std::to_string(AScanCode);
  if (AExtraInfo) line += " extra=" + std::to_string(AExtraInfo);
  FLog->push_back(std::move(line));
}

}  // namespace fakes
