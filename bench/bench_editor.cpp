// The translation editor opens over every text the programs collect (the configurator's window
// and the fixed texts) in three languages, and saves them to kx.local. Opening builds one grid
// per language with a row per text; it must stay far below what a developer notices (half a
// second under wine64 is the ceiling).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "fakes/FakeLocales.h"
#include "fakes/FakeSceneHost.h"
#include "fakes/HeadlessConfigurator.h"
#include "fakes/RecordingCanvas.h"
#include "platform/os/Files.h"
#include "platform/vg/vgLang.h"
#include "platform/vg/vgScene.h"
#include "shared/Languagetranslate.h"
#include "shared/kxLanguage.h"

namespace {

fakes::FakeLocales EditorLocales() {
  fakes::FakeLocales f;
  f.Entries = {{"0409", "0409", "English", "English", true},
               {"0804", "0804", "Chinese (Simplified)", "\xE4\xB8\xAD\xE6\x96\x87", true},
               {"0404", "0404", "Chinese (Traditional)", "\xE4\xB8\xAD\xE6\x96\x87", true}};
  return f;
}

// What a developer has in front of them: the texts collected from the configurator's real
// window, each translated into the three languages.
struct TEditorStand {
  fakes::FakeLocales Locales = EditorLocales();
  std::string Folder;
  std::unique_ptr<kovra::TkxLanguage> Lang;

  TEditorStand() {
    Folder = (std::filesystem::temp_directory_path() / ("kovra-bench-editor-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(Folder);
    {
      fakes::THeadlessConfigurator app;
      Lang = std::make_unique<kovra::TkxLanguage>(nullptr, kovra::TkxLanguageEnv{&Locales, Folder, true});
      kovra::TkxLanguage::RunTranslationEditor = [](kovra::TkxLanguage&) {};
      Lang->SetActive(true);
      kovra::TkxLanguage::RunTranslationEditor = nullptr;
    }
    // Plus every text the delivered kx.local beside the benchmark holds (the monitor's and the
    // dialogs' too), when the build made one.
    vg::TvgLang delivered;
    if (os::FileExists(os::ProgramFolder() + kovra::kxLanguageFileName) &&
        delivered.LoadFromFile(os::ProgramFolder() + kovra::kxLanguageFileName))
      for (const std::string& text : delivered.Original.Lines()) Lang->Original.Add(text);
    const char* const ids[] = {"0409", "0804", "0404"};
    for (const char* id : ids) {
      vg::TvgSortedStrings& table = Lang->Resources.AddLang(id);
      for (const std::string& text : Lang->Original.Lines())
        table.SetValue(text, std::string(id) + " \xE8\xAF\x91 " + text);
    }
  }
  ~TEditorStand() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  kovra::TTranslationEditorEnv Env() { return {&Locales, Folder, nullptr, "0409"}; }
};

TEditorStand& Stand() {
  static TEditorStand stand;
  return stand;
}

// Made, filled, laid out and painted once, as the window shows it first.
void BM_EditorOpen(benchmark::State& AState) {
  TEditorStand& s = Stand();
  for (auto _ : AState) {
    auto form = vcl::MakeForm<kovra::TkxLanguageDesignForm>(nullptr, s.Env());
    form->UseSceneHost(std::make_unique<fakes::TFakeSceneHost>(form->Scene()));
    form->LoadLanguageAndCreateTranslateTabList(*s.Lang);
    fakes::TRecordingCanvas canvas;
    form->Scene()->Paint(canvas);
    benchmark::DoNotOptimize(form.get());
  }
  AState.counters["texts"] = static_cast<double>(s.Lang->Original.Count());
  AState.counters["languages"] = static_cast<double>(s.Lang->Resources.Count());
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond);

// "Save to language file": Resources rebuilt from the tabs and kx.local written and replaced.
void BM_EditorSave(benchmark::State& AState) {
  TEditorStand& s = Stand();
  auto form = vcl::MakeForm<kovra::TkxLanguageDesignForm>(nullptr, s.Env());
  form->UseSceneHost(std::make_unique<fakes::TFakeSceneHost>(form->Scene()));
  form->LoadLanguageAndCreateTranslateTabList(*s.Lang);
  std::string message;
  for (auto _ : AState) {
    if (!form->Model()->SaveToLanguageFile(s.Folder + kovra::kxLanguageFileName, message)) {
      AState.SkipWithError(message.c_str());
      break;
    }
  }
  AState.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(s.Folder + kovra::kxLanguageFileName));
}
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond);

}  // namespace
