#pragma once
// Dialogs that record what they were asked to show and answer at once.
#include <string>
#include <vector>

#include "platform/os/Dialogs.h"

namespace fakes {

class TFakeDialogs final : public os::IDialogs {
 public:
  struct TShown {
    std::string Text;
    std::string Caption;
    uint32_t Flags = 0;
  };
  std::vector<TShown> Shown;
  int Answer = os::idresult::Ok;

  int ShowMessageBox(const std::string& AText, const std::string& ACaption, uint32_t AFlags) override {
    Shown.push_back({AText, ACaption, AFlags});
    return Answer;
  }
};

}  // namespace fakes
