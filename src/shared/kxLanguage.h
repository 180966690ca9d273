#pragma once
// The programs' language component: loads kx.local from the program's folder, knows the
// system's languages by id and name, and after every change of language translates the
// Caption and Hint texts of the registered forms' components (scene texts follow the scene
// kit's own switch).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Locale.h"
#include "platform/vcl/Component.h"
#include "platform/vg/vgLang.h"

namespace kovra {

// A language's name and its language id: the object of a locale table entry.
struct TLanguagePair {
  std::string Name;
  std::string LangID;
};

// Unsorted key → pair list, one entry per enumerated locale; a lookup finds the first entry.
class TLocaleTable {
 public:
  void Add(std::string AKey, TLanguagePair APair) { FItems.push_back({std::move(AKey), std::move(APair)}); }
  size_t Count() const { return FItems.size(); }
  const std::string& Key(size_t AIndex) const { return FItems[AIndex].Key; }
  const TLanguagePair& Object(size_t AIndex) const { return FItems[AIndex].Pair; }
  int IndexOf(const std::string& AKey) const;
  const TLanguagePair* Find(const std::string& AKey) const;

 private:
  struct TItem {
    std::string Key;
    TLanguagePair Pair;
  };
  std::vector<TItem> FItems;
};

class TkxLanguage;

using TOnCustomTranslate =
    std::function<void(vcl::TComponent* AComponent, std::vector<std::string>& ATextList,
                       std::vector<vcl::TComponent*>& AList, const std::string& BaseName, bool ATranslate)>;
using TOnLanguageChanged = std::function<void(TkxLanguage* AComponent, const std::string& LanguageShortID,
                                              const std::string& LanguageLongName)>;

// What a language component is created with besides its owner. The defaults are those of a
// running program: the system's locales, kx.local from the program's folder, not designing.
struct TkxLanguageEnv {
  os::ILocales* Locales = nullptr;  // nullptr: no locales
  std::string Folder;               // where kx.local is read, with its delimiter; "": none is read
  bool Designing = false;           // a form being designed: the editor features are on
  // False: the program shows no language names (the monitor), so the system's few hundred
  // locales are not read into the locale tables for it.
  bool LocaleNames = true;
};

// Process-wide, shared by every language component of the program.
extern std::vector<vcl::TComponent*> FormRegistry;
extern int32_t kxParentFormCount;
extern std::unique_ptr<TLocaleTable> LangIDTable;
extern std::unique_ptr<TLocaleTable> ShortIDTable;
extern std::unique_ptr<TLocaleTable> NativeNameTable;

// Texts the programs build in code; the collection for the editor always offers them.
extern const char* const kxFixedTexts[10];

inline constexpr const char* kxLanguageFileName = "kx.local";

// Where a design-time save of a language file goes. A save writes a temporary file beside the
// target and then puts it in the target's place, so a write that fails half-way leaves the old
// file whole. The disk's is the default; tests put in one that fails.
class ILanguageFileStore {
 public:
  virtual ~ILanguageFileStore() = default;
  virtual bool Write(const std::string& APath, const std::vector<uint8_t>& AData) = 0;
  // Moves AFrom over ATo, replacing it.
  virtual bool Replace(const std::string& AFrom, const std::string& ATo) = 0;
  virtual void Remove(const std::string& APath) = 0;
};
ILanguageFileStore& DiskLanguageFileStore();

class TkxLanguage : public vg::TvgLang {
 public:
  explicit TkxLanguage(vcl::TComponent* AOwner = nullptr) : TkxLanguage(AOwner, TkxLanguageEnv{}) {}
  TkxLanguage(vcl::TComponent* AOwner, const TkxLanguageEnv& AEnv);
  ~TkxLanguage() override;

  std::string ClassName() const override { return "TkxLanguage"; }

  // The system's default language id, four upper-case hex digits ("" without locales).
  static std::string GetOSDefaultLang(os::ILocales* ALocales);
  int GetLanguageIndexByShortID(const std::string& AShortID) const;
  std::string GetLanguageShortIDByIndex(int32_t AIndex) const;
  std::string GetLanguageLongNameByLangID(const std::string& ALangID) const;
  std::string GetLanguageLongNameByShortID(const std::string& AShortID) const;

  const std::string& Lang() const { return FLanguageName; }
  void SetLang(const std::string& AValue) override;

  bool Active() const { return FActive; }
  void SetActive(bool AValue);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool AValue);
  bool ActiveLoadFromFile() const { return false; }
  void SetActiveLoadFromFile(bool AValue);

  const std::vector<std::string>& SpecialClassName() const { return FTranslateSpecialClassList; }
  const std::vector<std::string>& CustomClassList() const { return FTranslateCustomClassList; }
  void SetCustomClassList(const std::vector<std::string>& AValue) { FTranslateCustomClassList = AValue; }
  int32_t ParentFormCount() const { return kxParentFormCount; }
  bool Designing() const { return FDesigning; }

  TOnCustomTranslate OnCustomTranslate;
  TOnLanguageChanged OnLanguageChanged;

  // The translation pass over one component and what it owns. ATranslate false only lists
  // the texts (collecting for the editor).
  void TranslateComponent(vcl::TComponent* AComponent, std::vector<std::string>& ATextList,
                          const std::string& ABaseName, bool ATranslate);
  static std::string GetBaseName(const vcl::TComponent* AComponent);

  // Writes the component in the language file layout to AFileName through a temporary file
  // beside it. False with AError set when it could not: the old file is then as it was.
  bool SaveLanguageFile(const std::string& AFileName, std::string& AError,
                        ILanguageFileStore* AStore = nullptr) const;

  // Editor support, set by the translation editor and the design environment.
  static std::function<void(TkxLanguage&)> RunTranslationEditor;
  // Asks for a language file ("Language Files|*.Local"); "" when none was chosen.
  static std::function<std::string()> ChooseLanguageFile;

 private:
  void EnumerateLocales();
  void TranslateTree(vcl::TComponent* AComponent, std::vector<std::string>& ATextList,
                     std::vector<vcl::TComponent*>& AVisited, const std::string& ABaseName, bool ATranslate);
  void TranslateProperties(vcl::TComponent* AComponent, std::vector<std::string>& ATextList, bool ATranslate);
  void TranslateRegisteredForms(std::vector<std::string>& ATextList, bool ATranslate);
  void CollectTexts();

  bool FActive = false;
  bool FAutoSelect = false;
  std::string FLanguageName;
  std::vector<std::string> FTranslatePropertyList;
  std::vector<std::string> FTranslateSpecialClassList;
  std::vector<std::string> FTranslateCustomClassList;
  os::ILocales* FLocales;
  bool FDesigning;
  vcl::TComponent* FRegisteredForm = nullptr;
};

}  // namespace kovra
