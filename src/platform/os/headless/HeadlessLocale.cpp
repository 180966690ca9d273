#include "platform/os/Locale.h"

namespace os {
namespace {

// Outside Windows there is no locale database to ask; the three languages the programs ship
// with stand in for it, so native builds behave like an English system.
class TFixedLocales final : public ILocales {
 public:
  std::vector<TLocaleEntry> SupportedLocales() override {
    return {
        {"00000409", "0409", "English (United States)", "English", true},
        {"00000804", "0804", "Chinese (Simplified, PRC)", "\xE4\xB8\xAD\xE6\x96\x87(\xE7\xAE\x80\xE4\xBD\x93)", true},
        {"00000404", "0404", "Chinese (Traditional, Taiwan)", "\xE4\xB8\xAD\xE6\x96\x87(\xE7\xB9\x81\xE9\xAB\x94)",
         true},
    };
  }
  std::string SystemDefaultLanguageId() override { return "0409"; }
  std::string UserAbbrevLanguageName() override { return "ENU"; }
};

}  // namespace

ILocales& SystemLocales() {
  static TFixedLocales locales;
  return locales;
}

}  // namespace os
