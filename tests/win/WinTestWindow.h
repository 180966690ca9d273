#pragma once
// A real window for the Windows tests: a form of its own window class with a scene in it, the
// message loop run while a test waits, and an opt-in hold for screen shots taken from outside.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/vcl/Forms.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"

namespace kovra::test {

// Dispatches what waits in this thread's queue.
inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps until the condition holds or the time passes; false when it never held.
template <class F>
bool PumpUntil(F ADone, DWORD AMilliseconds = 5000) {
  const DWORD start = GetTickCount();
  while (!ADone()) {
    if (GetTickCount() - start > AMilliseconds) return false;
    Pump();
    Sleep(10);
  }
  return true;
}

// "<folder>/<name>" when KOVRA_CAPTURE_SHOTS names a folder; "" when no screen shots are wanted.
inline std::string ScreenShotName(const std::string& AName) {
  const char* folder = std::getenv("KOVRA_CAPTURE_SHOTS");
  if (!folder || !*folder) return {};
  return std::string(folder) + "/" + AName;
}

// Announces "<name>.ready" and keeps the window's messages going until "<name>.done" appears
// (the shot is taken) or a minute passes.
inline bool HoldForScreenShot(const std::string& AName) {
  std::filesystem::remove(AName + ".done");
  if (FILE* f = std::fopen((AName + ".ready").c_str(), "w")) std::fclose(f);
  return PumpUntil([&] { return std::filesystem::exists(AName + ".done"); }, 60000);
}

// A form under a window class of the test's own, so that its window is told from any other.
class TProbeForm : public vcl::TForm {
 public:
  TProbeForm(vcl::TComponent* AOwner, std::string AClassName)
      : vcl::TForm(AOwner), FClassName(std::move(AClassName)) {}
  std::string ClassName() const override { return FClassName; }

 private:
  std::string FClassName;
};

// A scene and the form it is shown on. A test's SetUp opens the form, builds the scene, then
// shows it; the scene window goes before the form, and the form's last messages are handled.
class SceneWindowTest : public ::testing::Test {
 protected:
  void OpenForm(const std::string& AClassName, vcl::TBorderStyle ABorder, int ALeft, int ATop, int AWidth,
                int AHeight) {
    ASSERT_TRUE(vg::InitGdiPlus());
    vcl::Application.Initialize();
    Form = vcl::MakeForm<TProbeForm>(nullptr, AClassName);
    Form->BorderStyle = ABorder;
    Form->SetBounds(ALeft, ATop, AWidth, AHeight);
  }
  // The scene over the form's client area, the form shown and its first messages handled.
  void ShowScene() {
    Window = std::make_unique<vg::TvgSceneWindow>(Scene, *Form, vg::TvgAttachMode::Client);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Window.reset();
    Form.reset();
    Pump();
  }
  HWND Handle() { return reinterpret_cast<HWND>(Form->Handle()); }

  vg::TvgScene Scene;
  vg::TvgBackground* Root = nullptr;
  vcl::TFormPtr<TProbeForm> Form;
  std::unique_ptr<vg::TvgSceneWindow> Window;
};

}  // namespace kovra::test
