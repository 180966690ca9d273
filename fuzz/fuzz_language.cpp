// kx.local as the programs meet it: the language component reads it from the program's folder
// when it is created, the monitor then selects languages by the index the settings hold, the
// configurator looks their names up, and every scene text goes through the active table.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "fakes/FakeLocales.h"
#include "platform/vg/vgLang.h"
#include "shared/kxLanguage.h"

namespace {

// Enough lookups per language to reach every kind of line without making long tables slow.
constexpr size_t LinesTranslated = 48;
constexpr int LanguagesVisited = 8;

fakes::FakeLocales& Locales() {
  static fakes::FakeLocales locales = [] {
    fakes::FakeLocales l;
    l.Entries = {{"409", "0409", "English", "English", true},
                 {"804", "0804", "Chinese (Simplified)", "简体中文", true},
                 {"404", "0404", "Chinese (Traditional)", "繁體中文", true}};
    return l;
  }();
  return locales;
}

void CheckSameContent(const vg::TvgLang& A, const vg::TvgLang& B) {
  KOVRA_FUZZ_CHECK(A.Original.Lines() == B.Original.Lines());
  KOVRA_FUZZ_CHECK(A.Resources.Count() == B.Resources.Count());
  for (size_t i = 0; i < A.Resources.Count(); ++i) {
    KOVRA_FUZZ_CHECK(A.Resources.Name(i) == B.Resources.Name(i));
    KOVRA_FUZZ_CHECK(A.Resources.Table(i).Lines() == B.Resources.Table(i).Lines());
  }
}

void TranslateThroughActiveTable(const kovra::TkxLanguage& ALanguage) {
  const auto& lines = ALanguage.Original.Lines();
  for (size_t i = 0; i < lines.size() && i < LinesTranslated; ++i)
    KOVRA_FUZZ_CHECK(!vg::Translate(lines[i]).empty());
  if (const vg::TvgSortedStrings* table = vg::ActiveLangTable()) {
    for (size_t i = 0; i < table->Count() && i < LinesTranslated; ++i) {
      const std::string& line = (*table)[i];
      vg::Translate(line.substr(0, line.find('=')));
    }
  }
  for (const char* text : kovra::kxFixedTexts) KOVRA_FUZZ_CHECK(!vg::Translate(text).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string& folder = fuzz::ScratchFolder();
  fuzz::WriteScratchFile(folder + kovra::kxLanguageFileName, AData, ASize);

  kovra::TkxLanguageEnv env;
  env.Locales = &Locales();
  env.Folder = folder;
  kovra::TkxLanguage language(nullptr, env);

  // Whatever part of the file was read survives a save and a second read unchanged.
  const std::vector<uint8_t> saved = language.SaveToBytes();
  vg::TvgLang copy;
  KOVRA_FUZZ_CHECK(copy.LoadFromBytes(saved.data(), saved.size(), "saved copy"));
  CheckSameContent(language, copy);

  // The monitor's switch by index, including indices that name no language.
  const int count = static_cast<int>(language.Resources.Count());
  for (int i = -1; i <= std::min(count, LanguagesVisited); ++i) {
    language.SetLang(language.GetLanguageShortIDByIndex(i));
    KOVRA_FUZZ_CHECK(i < 0 || i >= count || language.GetLanguageIndexByShortID(language.Lang()) <= i);
    language.GetLanguageLongNameByShortID(language.Lang());
    TranslateThroughActiveTable(language);
  }

  // The next input starts from the original texts, as a program does.
  language.SetLang("en");
  KOVRA_FUZZ_CHECK(vg::ActiveLangTable() == nullptr);
  return 0;
}
