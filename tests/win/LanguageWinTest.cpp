/*
 * Checks on Windows that the system's locale list knows each shipped language ID and reports a
 * four-digit hex default, then that a language component built from those locales and the program
 * folder loads three languages, maps IDs to index and names, and switches what translation
 * returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/os/win32/Win32Services.h"
#include "platform/vcl/Forms.h"
#include "shared/kxLanguage.h"

namespace {

// The system's locale database as the language component reads it.
TEST(LanguageWinTest, SystemLocalesKnowTheShippedLanguages) {
  const auto locales = os::Win32Locales().SupportedLocales();
  ASSERT_FALSE(locales.empty());
  for (const char* id : {"0409", "0804", "0404"}) {
    const auto it = std::find_if(locales.begin(), locales.end(), [&](const os::TLocaleEntry& e) {
      return e.LanguageId == id && e.HasAbbrevCountryName;
    });
    ASSERT_NE(it, locales.end()) << id;
    EXPECT_FALSE(it->LanguageName.empty()) << id;
    EXPECT_FALSE(it->NativeName.empty()) << id;
  }
  const std::string def = os::Win32Locales().SystemDefaultLanguageId();
  ASSERT_EQ(def.size(), 4u);
  // Only digits and uppercase A to F pass, so a lowercase default such as "040a" fails.
  for (const char c : def) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << def;
}

// A program's language component finds kx.local beside the program and the three languages'
// names among the system's locales.
TEST(LanguageWinTest, ComponentLoadsKxLocalBesideTheProgram) {
  kovra::TkxLanguage lang(nullptr, {vcl::Application.Services().Locales, os::ProgramFolder()});
  ASSERT_EQ(lang.Resources.Count(), 3u);
  // "0804" at index 1 means the loaded languages keep a fixed order.
  EXPECT_EQ(lang.GetLanguageIndexByShortID("0804"), 1);
  for (const char* id : {"0409", "0804", "0404"}) {
    EXPECT_FALSE(lang.GetLanguageLongNameByShortID(id).empty()) << id;
    ASSERT_NE(kovra::NativeNameTable->Find(id), nullptr) << id;
  }
  lang.SetLang("0404");
  EXPECT_EQ(vg::Translate("Exit"), "\xE7\xB5\x90\xE6\x9D\x9F");  // 結束
  // A two-letter ID is accepted here, and the text then comes back as its own key.
  lang.SetLang("en");
  EXPECT_EQ(vg::Translate("Exit"), "Exit");
}

}  // namespace
