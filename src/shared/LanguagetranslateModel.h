#pragma once
// What the translation editor does to a language component, without a window: the language
// tabs, their translations, the list of original texts, paging and the save to kx.local.
//
// Translations are kept by original text, never by row: the list of original texts is sorted,
// so adding or removing one moves the rows under it, and a translation kept by row would end
// up beside another text. Languages are found by their short ID, never by position.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/Locale.h"
#include "shared/kxLanguage.h"

namespace kovra {

// One entry of the editor's locale lists: the locale's language name, its language id, and
// the id again when the system gives the locale an abbreviated country name ("" otherwise).
struct TEditorLocale {
  std::string Name;
  std::string LangID;
  std::string ShortID;
};

class TkxTranslationModel {
 public:
  // Tabs shown at once; the paging buttons move this window.
  static constexpr int PageSize = 8;

  struct TLanguageTab {
    std::string ShortID;  // names the language in kx.local
    std::string Caption;  // the locale's language name
    // Translation of each original text as the editor shows it; a text without one shows empty.
    std::unordered_map<std::string, std::string> Cells;
  };

  explicit TkxTranslationModel(TkxLanguage& ALang);

  // EditorLocaleList and EditorLocaleIDList in one: entry i of both.
  void SetLocales(std::vector<TEditorLocale> ALocales) { FLocales = std::move(ALocales); }
  void ReadLocales(os::ILocales* ALocales);
  const std::vector<TEditorLocale>& Locales() const { return FLocales; }

  // One tab per language of Resources whose short ID a locale has; a language listed twice
  // gets one tab; a language no locale knows gets none but stays in the file.
  void Load();

  TkxLanguage& Lang() { return FLang; }
  const vg::TvgSortedStrings& Original() const { return FLang.Original; }
  size_t RowCount() const { return FLang.Original.Count(); }

  int LanguageTabCount() const { return static_cast<int>(FTabs.size()); }
  const TLanguageTab& Tab(size_t AIndex) const { return EntryOfTab(AIndex); }
  int IndexOfShortID(const std::string& AShortID) const;
  int SelectedTab = -1;

  // Row ARow of tab ATab: the original text and its translation ("" past the last text).
  std::string OriginalText(size_t ARow) const;
  std::string Translation(size_t ATab, size_t ARow) const;
  std::string TranslationOf(size_t ATab, const std::string& AOriginal) const;
  void SetTranslation(size_t ATab, size_t ARow, const std::string& AText);

  // Operation results: Done, Nothing (a precondition not met, silently), or Refused with a
  // message for the user.
  enum class TResult { Done, Nothing, Refused };
  TResult AddLanguage(int ALocaleIndex, std::string* AMessage = nullptr);
  TResult DeleteLanguage(int ATab);
  TResult AddConstText(const std::string& AText);
  TResult DeleteItem(int ATab, int ARow);
  // The tab's table as text: "original=translation" lines, those with a translation only.
  std::string GetTextList(int ATab) const;
  TResult SetTextList(int ATab, const std::string& AText);

  // Something was changed since the languages were loaded or last saved.
  bool Modified() const { return FModified; }

  int FirstVisibleTab() const { return FFirstVisibleTab; }
  bool NextPage();
  bool PrevPage();
  bool TabVisible(size_t ATab) const;

  // Rebuilds Resources from the tabs (and the languages without a tab) and writes AFileName
  // through a temporary file beside it. False with a message when it cannot be written; the
  // old file is then left as it was.
  bool SaveToLanguageFile(const std::string& AFileName, std::string& AMessage, ILanguageFileStore* AStore = nullptr);

 private:
  struct TLanguageEntry : TLanguageTab {
    bool HasTab = false;
    vg::TvgSortedStrings Untouched;  // the table of a language without a tab, as read
  };
  TLanguageEntry& EntryOfTab(size_t ATab) { return FEntries[FTabs[ATab]]; }
  const TLanguageEntry& EntryOfTab(size_t ATab) const { return FEntries[FTabs[ATab]]; }
  void RenumberTabs();
  void ClampPaging();
  // The table Resources holds for AShortID (the first when listed twice), nullptr when none.
  vg::TvgSortedStrings* ResourceTable(const std::string& AShortID);

  TkxLanguage& FLang;
  std::vector<TEditorLocale> FLocales;
  // Languages in file order: those with a tab and those kept without one.
  std::vector<TLanguageEntry> FEntries;
  std::vector<size_t> FTabs;  // tab -> entry
  int FFirstVisibleTab = 0;
  bool FModified = false;
};

}  // namespace kovra
