/*
 * Each SupportedLocales call returns a copy of Entries and counts itself in EnumerationCount. The
 * two language queries return their strings exactly as the test set them.
 */
#pragma once
// Locales answered from a table.
#include <string>
#include <utility>
#include <vector>

#include "platform/os/Locale.h"

namespace fakes {

class FakeLocales final : public os::ILocales {
 public:
  std::vector<os::TLocaleEntry> Entries;
  std::string DefaultLanguageId = "0409";
  std::string UserAbbrev = "ENU";
  int EnumerationCount = 0;

  std::vector<os::TLocaleEntry> SupportedLocales() override {
    ++EnumerationCount;
    return Entries;
  }
  std::string SystemDefaultLanguageId() override { return DefaultLanguageId; }
  std::string UserAbbrevLanguageName() override { return UserAbbrev; }
};

}  // namespace fakes
