// Every scene text goes through the translation routine each time it is laid out or drawn, so a
// lookup must stay cheap; loading kx.local happens once per start of each program.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fakes/HeadlessConfigurator.h"
#include "fakes/RecordingCanvas.h"
#include "platform/vg/vgLang.h"

namespace {

// A table the size of the delivered one: 80 texts.
std::shared_ptr<vg::TvgSortedStrings> MakeTable(std::vector<std::string>& AKeys) {
  auto table = std::make_shared<vg::TvgSortedStrings>();
  for (int i = 0; i < 80; ++i) {
    AKeys.push_back("Original text number " + std::to_string(i));
    table->SetValue(AKeys.back(), "\xE8\xAF\x91\xE6\x96\x87 " + std::to_string(i));
  }
  return table;
}

void BM_TranslateHit(benchmark::State& AState) {
  std::vector<std::string> keys;
  vg::ActivateLangTable(MakeTable(keys));
  size_t i = 0;
  for (auto _ : AState) benchmark::DoNotOptimize(vg::Translate(keys[i++ % keys.size()]));
  vg::ActivateLangTable(nullptr);
}
BENCHMARK(BM_TranslateHit);

void BM_TranslateMiss(benchmark::State& AState) {
  std::vector<std::string> keys;
  vg::ActivateLangTable(MakeTable(keys));
  const std::string text = "A text the table does not hold";
  for (auto _ : AState) benchmark::DoNotOptimize(vg::Translate(text));
  vg::ActivateLangTable(nullptr);
}
BENCHMARK(BM_TranslateMiss);

void BM_TranslateNoTable(benchmark::State& AState) {
  const std::string text = "Original text number 7";
  for (auto _ : AState) benchmark::DoNotOptimize(vg::Translate(text));
}
BENCHMARK(BM_TranslateNoTable);

// Reading a language file of three such tables from memory.
void BM_LoadLanguageFile(benchmark::State& AState) {
  vg::TvgLang source;
  std::vector<std::string> keys;
  auto table = MakeTable(keys);
  for (const auto& k : keys) source.Original.Add(k);
  for (const char* id : {"0409", "0804", "0404"}) source.Resources.AddLang(id) = *table;
  const std::vector<uint8_t> bytes = source.SaveToBytes();
  for (auto _ : AState) {
    vg::TvgLang lang;
    benchmark::DoNotOptimize(lang.LoadFromBytes(bytes.data(), bytes.size()));
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadLanguageFile);

// A change of language on the configurator's window: the pass over the registered forms, the
// scene's retranslation, and the layout and paint that show the new texts.
void BM_SwitchLanguageConfigurator(benchmark::State& AState) {
  fakes::THeadlessConfigurator app;
  kovra::TkxLanguage& lang = *app.Form->kxLanguage1;
  std::vector<std::string> keys;
  auto table = MakeTable(keys);
  lang.Resources.Clear();
  for (const char* id : {"0409", "0804", "0404"}) lang.Resources.AddLang(id) = *table;
  fakes::TRecordingCanvas canvas;
  bool second = false;
  for (auto _ : AState) {
    lang.SetLang((second = !second) ? "0804" : "0404");
    canvas.Ops.clear();
    app.Scene().Paint(canvas);
  }
  vg::ActivateLangTable(nullptr);
}
BENCHMARK(BM_SwitchLanguageConfigurator);

// The collection for the translation editor over the configurator's window.
void BM_CollectTextsConfigurator(benchmark::State& AState) {
  fakes::THeadlessConfigurator app;
  kovra::TkxLanguage editor(nullptr, {&app.Locales, std::string(), true});  // designing: reads no file
  for (auto _ : AState) {
    editor.Original.Clear();
    editor.SetActive(true);
  }
  AState.counters["texts"] = static_cast<double>(editor.Original.Count());
}
BENCHMARK(BM_CollectTextsConfigurator);

}  // namespace
