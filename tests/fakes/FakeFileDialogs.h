#pragma once
// Open and save dialogs in a test: each one shown takes the next answer the test queued (a path,
// or std::nullopt for a user who cancels; none queued: cancel) and is recorded with the options
// it got. As with the system's dialogs, a cancelled dialog leaves the caller's path alone, a
// name saved without an extension gets the default one, and the program's messages go on while
// the dialog is up (WhileShown runs then).
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/FileDialogs.h"

namespace fakes {

class TFakeFileDialogs final : public os::IFileDialogs {
 public:
  struct TShown {
    bool Save = false;
    os::TFileDialogOptions Options;
  };

  bool OpenFile(const os::TFileDialogOptions& AOptions, std::string& APath) override {
    return Show(false, AOptions, APath);
  }
  bool SaveFile(const os::TFileDialogOptions& AOptions, std::string& APath) override {
    return Show(true, AOptions, APath);
  }

  void Reset() {
    Answers.clear();
    Shown.clear();
    WhileShown = nullptr;
  }

  std::deque<std::optional<std::string>> Answers;
  std::vector<TShown> Shown;
  // Runs while a dialog is up, before it answers: what the program's timers and posted messages
  // would do meanwhile.
  std::function<void(const TShown& AShown)> WhileShown;

 private:
  bool Show(bool ASave, const os::TFileDialogOptions& AOptions, std::string& APath) {
    Shown.push_back({ASave, AOptions});
    if (WhileShown) {
      const TShown shown = Shown.back();
      WhileShown(shown);
    }
    if (Answers.empty()) return false;
    std::optional<std::string> answer = std::move(Answers.front());
    Answers.pop_front();
    if (!answer || answer->empty()) return false;
    if (ASave && !AOptions.DefaultExtension.empty() && !HasExtension(*answer)) {
      const std::string& extension = AOptions.DefaultExtension;
      *answer += extension.front() == '.' ? extension : "." + extension;
    }
    APath = std::move(*answer);
    return true;
  }
  static bool HasExtension(const std::string& APath) {
    const size_t name = APath.find_last_of("\\/");
    const size_t dot = APath.find_last_of('.');
    return dot != std::string::npos && (name == std::string::npos || dot > name);
  }
};

// The headless platform's instance (HeadlessPlatformServices): it cancels every dialog until a
// test queues answers; a test that uses it resets it.
TFakeFileDialogs& HeadlessFileDialogs();

}  // namespace fakes
