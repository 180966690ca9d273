#pragma once
// The scene kit's language support: the language component with its original texts and
// translation tables, the language file reader and writer, and the process-wide translation
// routine that every scene text goes through.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Component.h"

namespace vg {

// A sorted, case-sensitive list of lines without duplicates. Translation tables keep lines
// made of an original text, "=" and its translation; the part before the first "=" is the key.
class TvgSortedStrings {
 public:
  size_t Count() const { return FLines.size(); }
  const std::string& operator[](size_t AIndex) const { return FLines[AIndex]; }
  const std::vector<std::string>& Lines() const { return FLines; }

  // Index of the line, -1 when absent.
  int IndexOf(std::string_view ALine) const;
  bool Contains(std::string_view ALine) const { return IndexOf(ALine) >= 0; }
  // Inserts in sorted place; an existing equal line is kept once. Returns its index.
  int Add(std::string ALine);
  void Delete(size_t AIndex);
  void Clear() { FLines.clear(); }

  // Every line followed by CR LF.
  std::string Text() const;
  // Replaces the lines with those of AText (CR LF, LF or CR breaks); empty lines are dropped.
  void SetText(std::string_view AText);

  // First line whose key is AKey, -1 when none. A key never contains "=".
  int IndexOfName(std::string_view AKey) const;
  // The translation stored under AKey ("" when none).
  std::string Value(std::string_view AKey) const;
  // Replaces the line of AKey; an empty value removes it.
  void SetValue(std::string_view AKey, std::string_view AValue);

 private:
  std::vector<std::string> FLines;
};

// Languages in file order, each with its own translation table. A name may appear twice;
// lookups find the first. Tables are shared so that the active one outlives its removal.
class TvgLangResources {
 public:
  size_t Count() const { return FItems.size(); }
  const std::string& Name(size_t AIndex) const { return FItems[AIndex].Name; }
  TvgSortedStrings& Table(size_t AIndex) { return *FItems[AIndex].Table; }
  const TvgSortedStrings& Table(size_t AIndex) const { return *FItems[AIndex].Table; }
  std::shared_ptr<TvgSortedStrings> SharedTable(size_t AIndex) const { return FItems[AIndex].Table; }
  int IndexOf(std::string_view AName) const;
  // Appends a language with an empty table and returns the table.
  TvgSortedStrings& AddLang(std::string AName);
  void Delete(size_t AIndex);
  void Clear() { FItems.clear(); }

 private:
  struct TItem {
    std::string Name;
    std::shared_ptr<TvgSortedStrings> Table;
  };
  std::vector<TItem> FItems;
};

// Language component of a form. Setting Lang activates that language's table for every scene
// of the process; "en" goes back to the original texts.
class TvgLang : public vcl::TComponent {
 public:
  explicit TvgLang(vcl::TComponent* AOwner = nullptr);

  std::string ClassName() const override { return "TvgLang"; }

  TvgSortedStrings Original;
  TvgLangResources Resources;

  const std::string& Lang() const { return FLang; }
  virtual void SetLang(const std::string& AValue);

  // Language file layout: Original as one string, a 32-bit language count, then per language
  // its name and its table as one string; a string is a 32-bit count of UTF-16 code units and
  // the UTF-16LE text. Reading replaces Original and appends to Resources. A truncated or
  // garbled file is read as far as it is valid; the result is false then, and the reason goes
  // to the debug output.
  bool LoadFromFile(const std::string& AFileName);
  bool SaveToFile(const std::string& AFileName) const;
  bool LoadFromBytes(const uint8_t* AData, size_t ASize, const std::string& ASourceName = "language data");
  std::vector<uint8_t> SaveToBytes() const;

 private:
  std::string FLang;
};

// The translation of AText through the active table: the text itself when no table is
// active, the table has no line for it, or the line's translation is empty.
std::string Translate(std::string_view AText);

// The active table (nullptr while the original texts are shown).
const TvgSortedStrings* ActiveLangTable();
// Makes ATable the active table (nullptr: original texts) and tells every listener.
void ActivateLangTable(std::shared_ptr<const TvgSortedStrings> ATable);

// Listeners are told after every change of the active language, so scenes can translate
// their texts again. A listener may add or remove listeners while it is called.
using TLangListener = std::function<void()>;
int AddLangListener(TLangListener AListener);
void RemoveLangListener(int AId);
// Tells every listener, without changing the active table.
void RetranslateAll();

// While collecting, Translate also records every non-empty text it is given, once each, in
// the order first seen.
void BeginCollectTexts();
bool IsCollectingTexts();
std::vector<std::string> EndCollectTexts();

}  // namespace vg
