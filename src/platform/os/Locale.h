#pragma once
// The system's locales as the language component needs them: every supported locale with its
// language id and names, the system's default language and the user's language abbreviation.
// Win32 implementation in win32/, fakes in tests.
#include <string>
#include <vector>

namespace os {

struct TLocaleEntry {
  // The locale's identifier as the system reports it while enumerating (hexadecimal text).
  std::string LocaleId;
  // Language id, four hex digits as the system returns them (for example "0804").
  std::string LanguageId;
  // Display name of the language in the system's language, and its own (native) name.
  std::string LanguageName;
  std::string NativeName;
  // Whether the locale has an abbreviated country name.
  bool HasAbbrevCountryName = false;
};

class ILocales {
 public:
  virtual ~ILocales() = default;
  // Every supported locale, in the order the system reports them.
  virtual std::vector<TLocaleEntry> SupportedLocales() = 0;
  // The system's default language id as four upper-case hex digits.
  virtual std::string SystemDefaultLanguageId() = 0;
  // Abbreviated language name of the user's default locale (for example "ENU"); "" when it
  // cannot be read.
  virtual std::string UserAbbrevLanguageName() = 0;
};

}  // namespace os
