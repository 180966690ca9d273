// The translation editor as a developer opens it under Windows: made, filled from the delivered
// kx.local (every text, three languages, the system's locales listed in its language box), laid
// out with GDI+ measuring its texts and painted once at its size. Half a second is the ceiling;
// a developer should not wait at all.
#include <cstdio>

#include "GdiPlusBench.h"
#include "fakes/FakeSceneHost.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/win32/Win32Platform.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "shared/Languagetranslate.h"
#include "shared/kxLanguage.h"

using namespace vg;

namespace {

using bench::TGdiPlusMeasureHost;

struct TEditorStand {
  TvgGdiPlusCanvas Measure{16, 16};
  kovra::TkxLanguage Lang{nullptr, kovra::TkxLanguageEnv{nullptr, "", true}};
  std::string Folder = os::ProgramFolder();
  bool Loaded = Lang.LoadFromFile(os::ProgramFolder() + kovra::kxLanguageFileName);
};

void BM_GdiPlusEditorOpen(benchmark::State& state) {
  TEditorStand s;
  if (!s.Loaded) {
    std::fprintf(stderr, "kx.local is not beside the benchmark\n");
    return;
  }
  for (auto _ : state) {
    auto form = vcl::MakeForm<kovra::TkxLanguageDesignForm>(nullptr, kovra::TTranslationEditorEnv{nullptr, s.Folder, nullptr, "0804"});
    form->UseSceneHost(std::make_unique<TGdiPlusMeasureHost>(form->Scene(), s.Measure));
    form->LoadLanguageAndCreateTranslateTabList(s.Lang);
    TvgGdiPlusCanvas canvas(930, 508);
    form->Scene()->Paint(canvas);
    benchmark::DoNotOptimize(canvas.Pixel(10, 10));
  }
  state.counters["texts"] = static_cast<double>(s.Lang.Original.Count());
  state.counters["languages"] = static_cast<double>(s.Lang.Resources.Count());
}
BENCHMARK(BM_GdiPlusEditorOpen);

}  // namespace

int main() {
  // The editor is a form: it needs the program's platform services, as in the translator's
  // program.
  vcl::Application.Initialize(vcl::Win32PlatformServices());
  return bench::RunGdiPlusBenchmarks();
}
