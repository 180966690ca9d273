#pragma once
// A clipboard without a system behind it: keeps the last text it was given, as the system's
// does, for every box of the process. Locked, it refuses both ways (another program holds it).
#include <string>

#include "platform/os/Clipboard.h"

namespace fakes {

class TFakeClipboard final : public os::IClipboard {
 public:
  std::string Text;
  bool HasText = false;
  bool Locked = false;

  bool SetText(const std::string& AText) override {
    if (Locked) return false;
    Text = AText;
    HasText = true;
    return true;
  }
  bool GetText(std::string& AText) override {
    AText.clear();
    if (Locked || !HasText) return false;
    AText = Text;
    return true;
  }
  void Clear() {
    Text.clear();
    HasText = false;
  }
};

// The one the headless services hand out.
TFakeClipboard& HeadlessClipboard();

}  // namespace fakes
