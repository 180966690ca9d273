#include "monitor/MonitorLanguage.h"

#include "platform/vg/vgLang.h"

namespace kovra {

TMonitorLanguage CreateMonitorLanguage(vcl::TForm& AForm, TkxLanguageEnv AEnv) {
  // The monitor switches languages by their short IDs and shows no language names.
  AEnv.LocaleNames = false;
  TkxLanguage* language = AForm.Own<TkxLanguage>(AEnv);
  language->Name = "kxLanguage1";
  TMonitorLanguage result;
  result.CurrentIndex = [language] { return language->GetLanguageIndexByShortID(language->Lang()); };
  result.SelectIndex = [language](int AIndex) { language->SetLang(language->GetLanguageShortIDByIndex(AIndex)); };
  result.Translate = [](const std::string& AText) { return vg::Translate(AText); };
  return result;
}

}  // namespace kovra
