#pragma once
// The configurator's real window without a window: the form with its skin, built on the
// headless widget set, with fakes in place of the registry, the pointer styles, the locales
// and the shell. Benchmarks and canvas tests paint its scene.
#include <filesystem>
#include <memory>
#include <string>

#include "configurator/MouseSettingMain.h"
#include "fakes/FakeCursors.h"
#include "fakes/FakeLocales.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSceneHost.h"
#include "fakes/FakeShell.h"
#include "fakes/HeadlessPlatform.h"

namespace fakes {

// The data module's services from fakes: a system whose default language is English.
inline kovra::TDMServices FakeDMServices(FakeRegistry& ARegistry, FakeCursors& ACursors, const std::string& AFolder) {
  return kovra::TDMServices{&ARegistry, &ACursors, AFolder, [] { return std::string("0409"); }};
}

// The configurator's surroundings from fakes, all files in AFolder, the scene on a fake window.
inline kovra::TConfiguratorEnv FakeConfiguratorEnv(kovra::TDM* ADM, FakeShell* AShell, FakeLocales* ALocales,
                                                   const std::string& AFolder) {
  kovra::TConfiguratorEnv env;
  env.DM = ADM;
  env.Shell = AShell;
  env.Folder = AFolder;
  env.Language.Locales = ALocales;
  env.Language.Folder = AFolder;
  env.CreateSceneHost = [](vg::TvgScene& AScene, vcl::TForm&) -> std::unique_ptr<vg::TvgSceneHost> {
    return std::make_unique<TFakeSceneHost>(&AScene);
  };
  return env;
}

// What stands in for the system around the configurator: the windows, the registry, the
// pointer styles, the locales and the shell.
struct TConfiguratorFakes {
  // English and the two Chinese.
  void UseThreeLanguages() {
    Locales.Entries = {{"409", "0409", "English", "English", true},
                       {"804", "0804", "Chinese (Simplified)", "简体中文", true},
                       {"404", "0404", "Chinese (Traditional)", "繁體中文", true}};
  }

  fakes::THeadlessWidgetSet Widgets;
  FakeRegistry Registry;
  FakeCursors Cursors;
  FakeLocales Locales;
  TEventLog ShellLog;
  FakeShell Shell{&ShellLog};
};

struct THeadlessConfigurator : TConfiguratorFakes {
  THeadlessConfigurator() {
    fakes::UseWidgetSet(&Widgets);
    UseThreeLanguages();
    const std::string folder = std::filesystem::temp_directory_path().string() + "/";
    DM = std::make_unique<kovra::TDM>(nullptr, FakeDMServices(Registry, Cursors, folder));
    vcl::Application.Initialize();
    Form = vcl::Application.CreateForm<kovra::TKovraMouseSetting>(FakeConfiguratorEnv(DM.get(), &Shell, &Locales, folder));
    Scene().Layout();
  }
  ~THeadlessConfigurator() {
    vcl::Application.DestroyForms();
    DM.reset();
    fakes::UseWidgetSet(nullptr);
  }
  THeadlessConfigurator(const THeadlessConfigurator&) = delete;
  THeadlessConfigurator& operator=(const THeadlessConfigurator&) = delete;

  vg::TvgScene& Scene() { return *Form->vgScene1; }
  // Centres of the first two rows of the button list: a hover moves between them.
  vg::TvgPoint Row(int AIndex) { return Form->RectButtons[AIndex]->AbsoluteRect().Center(); }

  std::unique_ptr<kovra::TDM> DM;
  kovra::TKovraMouseSetting* Form = nullptr;
};

}  // namespace fakes
