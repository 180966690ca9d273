/*
 * Implements the language component that every program form uses. The first component alive
 * creates the process-wide locale tables, and the last one drops two of them. A component owned by
 * a form adds that form to FormRegistry. SetLang hands the language to the scene kit, then walks
 * each registered form's owned component tree and replaces Caption and Hint with vg::Translate
 * results. At design time, SetActive instead lists those texts without changing them, adds the
 * scene kit's texts and the fixed texts to Original, and opens the translation editor.
 * SaveLanguageFile writes through a temporary file and then moves it over the target.
 */
#include "shared/kxLanguage.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <system_error>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgObject.h"

namespace kovra {

// The pass visits forms in the order they were registered; the destructor of the registering
// component removes its entry.
std::vector<vcl::TComponent*> FormRegistry;
int32_t kxParentFormCount = 0;
// Accessors check these for null because they exist only while a language component is alive,
// except NativeNameTable, which outlives the last one.
std::unique_ptr<TLocaleTable> LangIDTable;
std::unique_ptr<TLocaleTable> ShortIDTable;
std::unique_ptr<TLocaleTable> NativeNameTable;

namespace {
// Language components alive: the locale tables belong to all of them together.
int LocaleTableUsers = 0;
}  // namespace

const char* const kxFixedTexts[10] = {"Down",          "Up",
                                      "ms",            "Mouse Click",
                                      "Mouse Right Click", "Mouse Middle Click",
                                      "Backward(Mouse)", "Forward(Mouse)",
                                      "Wheel up(Mouse)", "Wheel Down(Mouse)"};

std::function<void(TkxLanguage&)> TkxLanguage::RunTranslationEditor;
std::function<std::string()> TkxLanguage::ChooseLanguageFile;

namespace {

// Compares lengths first, then each byte through tolower on an unsigned char, so bytes above 127
// never reach tolower as negative values; "TMenuItem" matches "tmenuitem".
bool SameTextNoCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool ContainsNoCase(const std::vector<std::string>& AList, const std::string& AName) {
  return std::any_of(AList.begin(), AList.end(), [&](const std::string& s) { return SameTextNoCase(s, AName); });
}

// The published string properties the pass knows, by name.
std::string* PropertyText(vcl::TComponent* AComponent, const std::string& AName) {
  // Only these two names resolve; any other entry in FTranslatePropertyList yields nullptr and is
  // skipped by TranslateProperties.
  if (AName == "Caption") return AComponent->CaptionText();
  if (AName == "Hint") return AComponent->HintText();
  return nullptr;
}

// Exact, case-sensitive class-name checks, unlike the case-insensitive class lists.
bool IsSceneHost(const vcl::TComponent* AComponent) { return AComponent->ClassName() == "TvgScene"; }
bool IsApplication(const vcl::TComponent* AComponent) { return AComponent->ClassName() == "TApplication"; }

}  // namespace

// Linear scan returning the first match, so with duplicate keys (ShortIDTable has many "") only
// the first entry is ever found.
int TLocaleTable::IndexOf(const std::string& AKey) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Key == AKey) return static_cast<int>(i);
  return -1;
}

const TLanguagePair* TLocaleTable::Find(const std::string& AKey) const {
  const int i = IndexOf(AKey);
  // The pointer points into FItems and is valid only until the next Add.
  return i < 0 ? nullptr : &FItems[static_cast<size_t>(i)].Pair;
}

TkxLanguage::TkxLanguage(vcl::TComponent* AOwner, const TkxLanguageEnv& AEnv)
    : vg::TvgLang(AOwner), FLocales(AEnv.Locales), FDesigning(AEnv.Designing) {
  // One set of locale tables for the process: a second component (a dialog's, the translation
  // editor's) reads the tables the first one made instead of replacing them under it.
  if (LocaleTableUsers++ == 0 || !LangIDTable) {
    // Becoming the first user also replaces any NativeNameTable left behind by an earlier last
    // component.
    LangIDTable = std::make_unique<TLocaleTable>();
    ShortIDTable = std::make_unique<TLocaleTable>();
    NativeNameTable = std::make_unique<TLocaleTable>();
  }
  // Locales are read only into empty tables, so later components reuse them; a designing component
  // or one without LocaleNames leaves them empty for a later component to fill.
  if (!FDesigning && AEnv.LocaleNames && LangIDTable->Count() == 0) EnumerateLocales();

  FTranslatePropertyList = {"Caption", "Hint"};
  FTranslateSpecialClassList = {"TMenuItem",  "TTabControl", "TTabSheet",   "TListView",
                                "TTreeView", "TStatusBar",  "TComboBoxEx", "TkxMenuEx"};

  // FRegisteredForm lets the destructor find this registration; a form owning two language
  // components is listed twice.
  if (AOwner && AOwner->IsForm()) {
    FormRegistry.push_back(AOwner);
    ++kxParentFormCount;
    FRegisteredForm = AOwner;
  }

  if (!FDesigning && !AEnv.Folder.empty()) {
    const std::string file = AEnv.Folder + kxLanguageFileName;
    // A missing file keeps whatever resources the base already holds.
    if (os::FileExists(file)) {
      Resources.Clear();
      LoadFromFile(file);
    }
  }
}

TkxLanguage::~TkxLanguage() {
  // The last component takes two tables with it; the native names stay for the process.
  if (--LocaleTableUsers == 0) {
    LangIDTable.reset();
    ShortIDTable.reset();
  }
  if (FRegisteredForm) {
    --kxParentFormCount;
    // The form goes with its language component; a later pass must not visit it.
    const auto it = std::find(FormRegistry.begin(), FormRegistry.end(), FRegisteredForm);
    // Removes only the first matching entry, one per registration.
    if (it != FormRegistry.end()) FormRegistry.erase(it);
  }
}

// Each locale adds exactly one entry to each of the three tables, so the same index refers to the
// same locale in all of them; a locale without an abbreviated country name gets the key "" in
// ShortIDTable.
void TkxLanguage::EnumerateLocales() {
  if (!FLocales) return;
  for (const os::TLocaleEntry& e : FLocales->SupportedLocales()) {
    const TLanguagePair pair{e.LanguageName, e.LanguageId};
    LangIDTable->Add(e.LanguageId, pair);
    ShortIDTable->Add(e.HasAbbrevCountryName ? e.LanguageId : std::string(), pair);
    NativeNameTable->Add(e.LanguageId, {e.NativeName, e.LanguageId});
  }
}

std::string TkxLanguage::GetOSDefaultLang(os::ILocales* ALocales) {
  return ALocales ? ALocales->SystemDefaultLanguageId() : std::string();
}

// Short ids are the names of the loaded resources, so the index is into Resources, not into any
// locale table.
int TkxLanguage::GetLanguageIndexByShortID(const std::string& AShortID) const { return Resources.IndexOf(AShortID); }

std::string TkxLanguage::GetLanguageShortIDByIndex(int32_t AIndex) const {
  // An index out of range gives "" rather than failing.
  if (AIndex < 0 || static_cast<size_t>(AIndex) >= Resources.Count()) return {};
  return Resources.Name(static_cast<size_t>(AIndex));
}

std::string TkxLanguage::GetLanguageLongNameByLangID(const std::string& ALangID) const {
  const TLanguagePair* p = LangIDTable ? LangIDTable->Find(ALangID) : nullptr;
  return p ? p->Name : std::string();
}

// ShortIDTable is keyed by language id (or ""), so a name is found only for a value equal to one
// of those ids.
std::string TkxLanguage::GetLanguageLongNameByShortID(const std::string& AShortID) const {
  const TLanguagePair* p = ShortIDTable ? ShortIDTable->Find(AShortID) : nullptr;
  return p ? p->Name : std::string();
}

void TkxLanguage::SetLang(const std::string& AValue) {
  // The base goes first so that vg::Translate in the pass below already uses the new language; the
  // texts gathered by the pass are discarded.
  vg::TvgLang::SetLang(AValue);
  FLanguageName = AValue;
  if (!FDesigning) {
    std::vector<std::string> texts;
    TranslateRegisteredForms(texts, true);
  }
  // Fired after the pass, so handlers see forms already translated.
  if (OnLanguageChanged) OnLanguageChanged(this, AValue, GetLanguageLongNameByShortID(AValue));
}

void TkxLanguage::SetAutoSelect(bool AValue) {
  FAutoSelect = AValue;
  if (!AValue) return;
  // Takes the first two characters, lower-cased: "ENU" becomes "en". Without locales, SetLang("")
  // is called.
  std::string code = FLocales ? FLocales->UserAbbrevLanguageName().substr(0, 2) : std::string();
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  SetLang(code);
}

void TkxLanguage::SetActive(bool AValue) {
  FActive = AValue;
  // Only a designing component setting true collects texts; FActive is then reset to false, so the
  // property works as a one-shot trigger.
  if (!FDesigning || !AValue) return;
  try {
    CollectTexts();
  } catch (const std::exception& e) {
    os::DebugOutput(std::string("language: collecting texts failed: ") + e.what());
    // The collection is ended so the scene kit does not stay in collecting mode; the error is
    // logged, not rethrown.
    if (vg::IsCollectingTexts()) vg::EndCollectTexts();
  }
  FActive = false;
}

void TkxLanguage::CollectTexts() {
  // Scene texts come first, then the untranslated form texts (pass with ATranslate false), then
  // the fixed texts.
  vg::BeginCollectTexts();
  vg::RetranslateAll();
  for (auto& t : vg::EndCollectTexts()) Original.Add(std::move(t));

  std::vector<std::string> texts;
  TranslateRegisteredForms(texts, false);
  for (auto& t : texts) Original.Add(std::move(t));
  for (const char* t : kxFixedTexts) Original.Add(t);

  if (RunTranslationEditor) RunTranslationEditor(*this);
}

void TkxLanguage::SetActiveLoadFromFile(bool AValue) {
  // One-shot as well: the getter always reports false, and Resources are cleared only once a file
  // has actually been chosen.
  if (!FDesigning || !AValue || !ChooseLanguageFile) return;
  const std::string file = ChooseLanguageFile();
  if (file.empty()) return;
  Resources.Clear();
  LoadFromFile(file);
}

namespace {

class TDiskLanguageFileStore final : public ILanguageFileStore {
 public:
  bool Write(const std::string& APath, const std::vector<uint8_t>& AData) override {
    return os::WriteWholeFile(APath, AData.data(), AData.size());
  }
  bool Replace(const std::string& AFrom, const std::string& ATo) override { return os::MoveOver(AFrom, ATo); }
  void Remove(const std::string& APath) override { os::RemoveFile(APath); }
};

}  // namespace

ILanguageFileStore& DiskLanguageFileStore() {
  // A function-local static, built on first call and shared by all saves that pass no store.
  static TDiskLanguageFileStore store;
  return store;
}

bool TkxLanguage::SaveLanguageFile(const std::string& AFileName, std::string& AError,
                                   ILanguageFileStore* AStore) const {
  ILanguageFileStore& store = AStore ? *AStore : DiskLanguageFileStore();
  // For example "kx.local" is written first as "kx.local.new"; the temporary file is removed on
  // either failure so none is left beside the target.
  const std::string temp = AFileName + ".new";
  if (!store.Write(temp, SaveToBytes())) {
    store.Remove(temp);
    AError = AFileName + " could not be written (" + temp + " could not be created or filled)";
    os::DebugOutput("language: " + AError);
    return false;
  }
  if (!store.Replace(temp, AFileName)) {
    store.Remove(temp);
    AError = AFileName + " could not be replaced (is it open in another program or read-only?)";
    os::DebugOutput("language: " + AError);
    return false;
  }
  return true;
}

void TkxLanguage::TranslateRegisteredForms(std::vector<std::string>& ATextList, bool ATranslate) {
  // A copy: a handler of the pass may create or destroy forms.
  const std::vector<vcl::TComponent*> forms = FormRegistry;
  // Forms registered during the pass are not visited; the membership check skips any form
  // destroyed by an earlier iteration.
  for (vcl::TComponent* form : forms)
    if (std::find(FormRegistry.begin(), FormRegistry.end(), form) != FormRegistry.end())
      TranslateComponent(form, ATextList, std::string(), ATranslate);
}

void TkxLanguage::TranslateComponent(vcl::TComponent* AComponent, std::vector<std::string>& ATextList,
                                     const std::string& ABaseName, bool ATranslate) {
  if (!AComponent) return;
  // The base name only matters to OnCustomTranslate further down the tree.
  const std::string base = ABaseName.empty() ? GetBaseName(AComponent) : ABaseName;
  // Starts with the root so that a child leading back to it is not walked again.
  std::vector<vcl::TComponent*> visited{AComponent};
  if (AComponent->Components().empty())
    TranslateProperties(AComponent, ATextList, ATranslate);
  else
    TranslateTree(AComponent, ATextList, visited, base, ATranslate);
}

// Translates the node's own texts, then walks a copy of its owned components. Checks run in order:
// special classes are skipped with everything below them; custom classes go to OnCustomTranslate
// and are not descended; forms under the application are skipped, since they are passed through
// FormRegistry; scene hosts are only marked visited; anything already visited is skipped.
void TkxLanguage::TranslateTree(vcl::TComponent* AComponent, std::vector<std::string>& ATextList,
                                std::vector<vcl::TComponent*>& AVisited, const std::string& ABaseName,
                                bool ATranslate) {
  TranslateProperties(AComponent, ATextList, ATranslate);
  const std::vector<vcl::TComponent*> children = AComponent->Components();
  for (vcl::TComponent* x : children) {
    const std::string cls = x->ClassName();
    if (ContainsNoCase(FTranslateSpecialClassList, cls)) continue;
    if (ContainsNoCase(FTranslateCustomClassList, cls)) {
      if (OnCustomTranslate) OnCustomTranslate(x, ATextList, AVisited, ABaseName, ATranslate);
      continue;
    }
    if (IsApplication(AComponent) && x->IsForm()) continue;
    if (IsSceneHost(x)) {
      AVisited.push_back(x);
      continue;
    }
    if (std::find(AVisited.begin(), AVisited.end(), x) != AVisited.end()) continue;
    AVisited.push_back(x);
    // Children of a form keep the form's base name; deeper levels append the owner's name. For
    // form TMainForm → Panel1 → Button1, Button1 gets "TMainForm.Panel1".
    TranslateTree(x, ATextList, AVisited, AComponent->IsForm() ? ABaseName : ABaseName + "." + AComponent->Name,
                  ATranslate);
  }
}

// Every non-empty text is listed, translated or not. A text is replaced only when translating and
// the result is non-empty and differs, and TextChanged fires at most once per component.
void TkxLanguage::TranslateProperties(vcl::TComponent* AComponent, std::vector<std::string>& ATextList,
                                      bool ATranslate) {
  bool changed = false;
  for (const std::string& name : FTranslatePropertyList) {
    std::string* text = PropertyText(AComponent, name);
    if (!text || text->empty()) continue;
    ATextList.push_back(*text);
    std::string result = vg::Translate(*text);
    if (ATranslate && !result.empty() && result != *text) {
      *text = std::move(result);
      changed = true;
    }
  }
  if (changed) AComponent->TextChanged();
}

// A form yields its class name. Any other component yields the name path of its owners up to the
// nearest form, without its own name: Button1 owned by Frame1 owned by a TMainForm gives
// "TMainForm.Frame1". An owner chain with no form gives "".
std::string TkxLanguage::GetBaseName(const vcl::TComponent* AComponent) {
  if (!AComponent) return {};
  if (AComponent->IsForm()) return AComponent->ClassName();
  const vcl::TComponent* owner = AComponent->Owner();
  if (!owner) return {};
  if (owner->IsForm()) return owner->ClassName();
  const std::string ownerBase = GetBaseName(owner);
  return ownerBase.empty() ? std::string() : ownerBase + "." + owner->Name;
}

}  // namespace kovra
