#include <windows.h>

#include <cstdio>

#include "platform/os/Locale.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

std::vector<TLocaleEntry>* GEnumTarget = nullptr;

std::string LocaleText(LCID ALocale, LCTYPE AType, int ACapacity) {
  std::wstring buf(static_cast<size_t>(ACapacity), L'\0');
  const int n = GetLocaleInfoW(ALocale, AType, buf.data(), ACapacity);
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n - 1));  // n counts the terminating zero
  return Narrow(buf);
}

BOOL CALLBACK EnumLocale(LPWSTR AText) {
  if (!GEnumTarget || !AText) return TRUE;
  TLocaleEntry e;
  e.LocaleId = Narrow(AText);
  const LCID locale = static_cast<LCID>(wcstoul(AText, nullptr, 16));
  e.LanguageId = LocaleText(locale, LOCALE_ILANGUAGE, 1024);
  e.LanguageName = LocaleText(locale, LOCALE_SLANGUAGE, 1024);
  e.NativeName = LocaleText(locale, LOCALE_SNATIVELANGNAME, 1024);
  // The country abbreviation is three letters; a locale without one fails to fill the buffer.
  wchar_t country[4] = {};
  e.HasAbbrevCountryName = GetLocaleInfoW(locale, LOCALE_SABBREVCTRYNAME, country, 4) > 0;
  GEnumTarget->push_back(std::move(e));
  return TRUE;
}

class TWin32Locales final : public ILocales {
 public:
  std::vector<TLocaleEntry> SupportedLocales() override {
    // The enumeration callback has no context argument; the GUI thread is the only caller.
    std::vector<TLocaleEntry> out;
    GEnumTarget = &out;
    EnumSystemLocalesW(EnumLocale, LCID_SUPPORTED);
    GEnumTarget = nullptr;
    return out;
  }
  std::string SystemDefaultLanguageId() override {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%.4X", static_cast<unsigned>(GetSystemDefaultLangID()));
    return buf;
  }
  std::string UserAbbrevLanguageName() override {
    return LocaleText(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, 1024);
  }
};

}  // namespace

ILocales& Win32Locales() {
  static TWin32Locales locales;
  return locales;
}

}  // namespace os
