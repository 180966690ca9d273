/*
 * Keeps the editing state for a language component: one entry per language in its resources, each
 * holding a translation per original text, plus FTabs, which maps each tab position to the entry
 * showing it. ReadLocales has to run before Load and AddLanguage, because both find a language's
 * caption and ID by matching FLocales. Edit calls change the entries and the original list, and
 * set FModified. SaveToLanguageFile rebuilds the component's resources from the entries, in entry
 * order, and writes the file. A paging window of PageSize tabs starts at FFirstVisibleTab.
 */
#include "shared/LanguagetranslateModel.h"

#include <algorithm>

namespace kovra {

TkxTranslationModel::TkxTranslationModel(TkxLanguage& ALang) : FLang(ALang) {}

void TkxTranslationModel::ReadLocales(os::ILocales* ALocales) {
  FLocales.clear();
  if (!ALocales) return;
  for (const os::TLocaleEntry& e : ALocales->SupportedLocales())
    FLocales.push_back({e.LanguageName, e.LanguageId, e.HasAbbrevCountryName ? e.LanguageId : std::string()});
}

vg::TvgSortedStrings* TkxTranslationModel::ResourceTable(const std::string& AShortID) {
  const int i = FLang.Resources.IndexOf(AShortID);
  return i < 0 ? nullptr : &FLang.Resources.Table(static_cast<size_t>(i));
}

void TkxTranslationModel::Load() {
  FEntries.clear();
  FTabs.clear();
  FFirstVisibleTab = 0;
  SelectedTab = -1;
  FModified = false;
  const vg::TvgLangResources& res = FLang.Resources;
  for (size_t i = 0; i < res.Count(); ++i) {
    const std::string& id = res.Name(i);
    // Lookups find the first of a language listed twice: the second copy is never read, and
    // the next save writes the language once.
    if (res.IndexOf(id) != static_cast<int>(i)) continue;
    TLanguageEntry entry;
    entry.ShortID = id;
    // An empty ID never matches, not even a locale whose ID is empty, so a language saved without
    // an ID always ends up as an untouched entry.
    const auto locale = std::find_if(FLocales.begin(), FLocales.end(), [&](const TEditorLocale& l) {
      return !id.empty() && l.ShortID == id;
    });
    if (locale == FLocales.end()) {
      // No locale of this system knows it: no tab, but the language stays in the file as it is.
      entry.Untouched = res.Table(i);
      FEntries.push_back(std::move(entry));
      continue;
    }
    entry.HasTab = true;
    entry.Caption = locale->Name;
    const vg::TvgSortedStrings& table = res.Table(i);
    // A text with no value in the table shows its original. For example, "Open" with no entry
    // shows "Open", and the save then writes "Open=Open" because the cell is not empty.
    for (const std::string& text : FLang.Original.Lines()) {
      std::string value = table.Value(text);
      entry.Cells[text] = value.empty() ? text : std::move(value);
    }
    FEntries.push_back(std::move(entry));
  }
  RenumberTabs();
  // The last tab is selected.
  if (!FTabs.empty()) SelectedTab = static_cast<int>(FTabs.size()) - 1;
}

void TkxTranslationModel::RenumberTabs() {
  FTabs.clear();
  // Entries hold no position of their own, so this has to rerun after every insert or erase in
  // FEntries, or tab t would reach the wrong entry.
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].HasTab) FTabs.push_back(i);
}

int TkxTranslationModel::IndexOfShortID(const std::string& AShortID) const {
  for (size_t t = 0; t < FTabs.size(); ++t)
    if (EntryOfTab(t).ShortID == AShortID) return static_cast<int>(t);
  return -1;
}

std::string TkxTranslationModel::OriginalText(size_t ARow) const {
  // A row past the end gives "" rather than failing.
  return ARow < FLang.Original.Count() ? FLang.Original[ARow] : std::string();
}

std::string TkxTranslationModel::TranslationOf(size_t ATab, const std::string& AOriginal) const {
  if (ATab >= FTabs.size()) return {};
  const auto& cells = EntryOfTab(ATab).Cells;
  const auto it = cells.find(AOriginal);
  return it == cells.end() ? std::string() : it->second;
}

std::string TkxTranslationModel::Translation(size_t ATab, size_t ARow) const {
  if (ARow >= FLang.Original.Count()) return {};
  return TranslationOf(ATab, FLang.Original[ARow]);
}

void TkxTranslationModel::SetTranslation(size_t ATab, size_t ARow, const std::string& AText) {
  if (ATab >= FTabs.size() || ARow >= FLang.Original.Count()) return;
  auto& cells = EntryOfTab(ATab).Cells;
  // One line per text in the file: a line break inside a translation would start a new one.
  std::string text = AText;
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  const auto it = cells.find(FLang.Original[ARow]);
  // A missing cell counts as "". Setting the same text again leaves FModified as it was.
  if (text == (it == cells.end() ? std::string() : it->second)) return;
  FModified = true;
  // The iterator is valid here: an empty text with no cell already returned as unchanged above.
  // With the cell gone, the save writes no line for this text.
  if (text.empty())
    cells.erase(it);
  else
    cells[FLang.Original[ARow]] = std::move(text);
}

TkxTranslationModel::TResult TkxTranslationModel::AddLanguage(int ALocaleIndex, std::string* AMessage) {
  if (ALocaleIndex < 0 || static_cast<size_t>(ALocaleIndex) >= FLocales.size()) return TResult::Nothing;
  const TEditorLocale& locale = FLocales[static_cast<size_t>(ALocaleIndex)];
  // A language already shown, found by caption or by ID, is only selected. The result is Done with
  // nothing modified.
  for (size_t t = 0; t < FTabs.size(); ++t)
    if (EntryOfTab(t).Caption == locale.Name || (!locale.ShortID.empty() && EntryOfTab(t).ShortID == locale.ShortID)) {
      SelectedTab = static_cast<int>(t);
      return TResult::Done;
    }
  // Without a short ID the language would be saved without a name, and no program could
  // ever choose it.
  if (locale.ShortID.empty()) {
    if (AMessage)
      *AMessage = "The language \"" + locale.Name +
                  "\" has no short ID on this system and cannot be added. Choose another entry of the same language.";
    return TResult::Refused;
  }
  // A language kept without a tab cannot have this ID (its ID has no locale), so no entry is
  // replaced here.
  TLanguageEntry entry;
  entry.ShortID = locale.ShortID;
  entry.Caption = locale.Name;
  entry.HasTab = true;
  // Values still in a resource table with this ID are taken over. Unlike Load, missing ones stay
  // absent instead of defaulting to the original.
  if (const vg::TvgSortedStrings* table = ResourceTable(locale.ShortID))
    for (const std::string& text : FLang.Original.Lines()) {
      std::string value = table->Value(text);
      if (!value.empty()) entry.Cells[text] = std::move(value);
    }
  FEntries.push_back(std::move(entry));
  RenumberTabs();
  SelectedTab = static_cast<int>(FTabs.size()) - 1;
  FModified = true;
  return TResult::Done;
}

TkxTranslationModel::TResult TkxTranslationModel::DeleteLanguage(int ATab) {
  if (ATab < 0 || static_cast<size_t>(ATab) >= FTabs.size()) return TResult::Nothing;
  const std::string id = EntryOfTab(static_cast<size_t>(ATab)).ShortID;
  // FTabs gives the entry's index. Renumbering has to follow at once, since the later indices have
  // shifted.
  FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(FTabs[static_cast<size_t>(ATab)]));
  RenumberTabs();
  const int i = FLang.Resources.IndexOf(id);
  // Only the first resource table with this ID is removed.
  if (i >= 0) FLang.Resources.Delete(static_cast<size_t>(i));
  ClampPaging();
  // The tab before the deleted one is selected, or the first tab: deleting tab 2 selects 1, and
  // deleting tab 0 selects 0.
  SelectedTab = FTabs.empty() ? -1 : std::max(0, ATab - 1);
  FModified = true;
  return TResult::Done;
}

TkxTranslationModel::TResult TkxTranslationModel::AddConstText(const std::string& AText) {
  // A key cannot hold "=" (the part before the first one is the key) nor a line break.
  if (AText.empty() || FLang.Original.Contains(AText)) return TResult::Nothing;
  if (AText.find_first_of("=\r\n") != std::string::npos) return TResult::Refused;
  FLang.Original.Add(AText);
  FModified = true;
  for (size_t t = 0; t < FTabs.size(); ++t) {
    TLanguageEntry& entry = EntryOfTab(t);
    // Only languages that have a resource table get a cell. The others show "" for the new text
    // until it is edited.
    if (vg::TvgSortedStrings* table = ResourceTable(entry.ShortID)) {
      const std::string value = table->Value(AText);
      entry.Cells[AText] = value.empty() ? AText : value;
    }
  }
  return TResult::Done;
}

TkxTranslationModel::TResult TkxTranslationModel::DeleteItem(int ATab, int ARow) {
  // ATab is only checked here. The row is removed from every language.
  if (ATab < 0 || static_cast<size_t>(ATab) >= FTabs.size() || ARow < 0) return TResult::Nothing;
  if (static_cast<size_t>(ARow) >= FLang.Original.Count()) return TResult::Nothing;
  const std::string text = FLang.Original[static_cast<size_t>(ARow)];
  FLang.Original.Delete(static_cast<size_t>(ARow));
  // Untouched tables are not changed, so an untabbed language keeps its line for this text.
  for (TLanguageEntry& entry : FEntries) entry.Cells.erase(text);
  FModified = true;
  return TResult::Done;
}

std::string TkxTranslationModel::GetTextList(int ATab) const {
  if (ATab < 0 || static_cast<size_t>(ATab) >= FTabs.size()) return {};
  std::string out;
  for (const std::string& text : FLang.Original.Lines()) {
    const std::string value = TranslationOf(static_cast<size_t>(ATab), text);
    // Empty translations are left out. Each kept one becomes a line such as "Open=Ouvrir\r\n".
    if (value.empty()) continue;
    out += text;
    out += '=';
    out += value;
    out += "\r\n";
  }
  return out;
}

TkxTranslationModel::TResult TkxTranslationModel::SetTextList(int ATab, const std::string& AText) {
  if (ATab < 0 || static_cast<size_t>(ATab) >= FTabs.size()) return TResult::Nothing;
  TLanguageEntry& entry = EntryOfTab(static_cast<size_t>(ATab));
  vg::TvgSortedStrings lines;
  lines.SetText(AText);
  // The language's own table, found by its ID: another language's table at the tab's
  // position would otherwise get these lines.
  if (vg::TvgSortedStrings* table = ResourceTable(entry.ShortID)) *table = lines;
  FModified = true;
  // The cells are rebuilt from the list alone, so a text missing from the list falls back to its
  // original.
  entry.Cells.clear();
  for (const std::string& text : FLang.Original.Lines()) {
    const std::string value = lines.Value(text);
    entry.Cells[text] = value.empty() ? text : value;
  }
  return TResult::Done;
}

bool TkxTranslationModel::NextPage() {
  // If PageSize were 3 with 5 tabs, the start moves 0→1→2 and then stops, since 5-2=3 is less than
  // 4. The last window shows tabs 2 to 4.
  if (LanguageTabCount() - FFirstVisibleTab < PageSize + 1) return false;
  ++FFirstVisibleTab;
  return true;
}

bool TkxTranslationModel::PrevPage() {
  if (FFirstVisibleTab < 1) return false;
  --FFirstVisibleTab;
  return true;
}

void TkxTranslationModel::ClampPaging() {
  // After a delete the window would otherwise show fewer tabs than it could, with hidden ones
  // before it.
  FFirstVisibleTab = std::max(0, std::min(FFirstVisibleTab, LanguageTabCount() - PageSize));
}

bool TkxTranslationModel::TabVisible(size_t ATab) const {
  const int t = static_cast<int>(ATab);
  // Positions are tab positions, not entry indices.
  return t >= FFirstVisibleTab && t < FFirstVisibleTab + PageSize;
}

bool TkxTranslationModel::SaveToLanguageFile(const std::string& AFileName, std::string& AMessage,
                                             ILanguageFileStore* AStore) {
  vg::TvgLangResources& res = FLang.Resources;
  // Clearing first drops any duplicate copies of a language. Untouched entries are copied back
  // whole, so their lines are kept as they were.
  res.Clear();
  for (const TLanguageEntry& entry : FEntries) {
    vg::TvgSortedStrings& table = res.AddLang(entry.ShortID);
    if (!entry.HasTab) {
      table = entry.Untouched;
      continue;
    }
    for (const std::string& text : FLang.Original.Lines()) {
      const auto it = entry.Cells.find(text);
      // Empty cells write nothing, so those texts fall back to the original when the file is used.
      if (it != entry.Cells.end() && !it->second.empty()) table.SetValue(text, it->second);
    }
  }
  std::string error;
  // On failure the in-memory resources have already been rebuilt, and FModified stays set.
  if (!FLang.SaveLanguageFile(AFileName, error, AStore)) {
    AMessage = "The language file was not saved: " + error + ". The file on disk is unchanged.";
    return false;
  }
  FModified = false;
  return true;
}

}  // namespace kovra
