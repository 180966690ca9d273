#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "fakes/FakeLocales.h"
#include "fakes/HeadlessConfigurator.h"
#include "fakes/RecordingCanvas.h"
#include "platform/os/Files.h"
#include "platform/os/Types.h"
#include "platform/vg/vgLang.h"
#include "platform/vg/vgObject.h"
#include "platform/vg/vgScene.h"
#include "shared/kxLanguage.h"
#include "LangTable.h"
#include "TempFolder.h"

namespace {

using kovra::TkxLanguage;

using kovra::test::TempFolder;

class TTestForm : public vcl::TComponent {
 public:
  explicit TTestForm(vcl::TComponent* AOwner = nullptr, std::string ACaption = "") : vcl::TComponent(AOwner) {
    Caption = std::move(ACaption);
  }
  std::string ClassName() const override { return "TTestForm"; }
  bool IsForm() const override { return true; }
  std::string* CaptionText() override { return &Caption; }
  std::string Caption;
};

// A component of any class name with a Caption and a Hint.
class TTextComponent : public vcl::TComponent {
 public:
  TTextComponent(vcl::TComponent* AOwner, std::string AClass, std::string AName, std::string ACaption,
                 std::string AHint = "")
      : vcl::TComponent(AOwner), Class(std::move(AClass)), Caption(std::move(ACaption)), Hint(std::move(AHint)) {
    Name = std::move(AName);
  }
  std::string ClassName() const override { return Class; }
  std::string* CaptionText() override { return &Caption; }
  std::string* HintText() override { return &Hint; }
  void TextChanged() override { ++Changes; }
  std::string Class, Caption, Hint;
  int Changes = 0;
};

// A component without text properties.
class TPlain : public vcl::TComponent {
 public:
  using vcl::TComponent::TComponent;
  std::string ClassName() const override { return "TPlain"; }
};

fakes::FakeLocales ThreeLocales() {
  fakes::FakeLocales f;
  f.Entries = {
      {"00000409", "0409", "English (United States)", "English", true},
      {"00000804", "0804", "Chinese (PRC)", "中文(简体)", true},
      {"00000404", "0404", "Chinese (Taiwan)", "中文(繁體)", true},
      {"0000047F", "007F", "Invariant Language", "Invariant Language", false},
      {"00000809", "0409", "English (later entry)", "English 2", true},
  };
  return f;
}

using kovra::test::Table;

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { vg::ActivateLangTable(nullptr); }
  void TearDown() override {
    vg::ActivateLangTable(nullptr);
    TkxLanguage::RunTranslationEditor = nullptr;
  }

  // A language component on AOwner that reads no kx.local unless one is put in the folder.
  std::unique_ptr<TkxLanguage> Make(vcl::TComponent* AOwner = nullptr, bool ADesigning = false) {
    return std::make_unique<TkxLanguage>(AOwner, kovra::TkxLanguageEnv{&Locales, Temp.Folder(), ADesigning});
  }

  // Two languages: "0804" translates Click and Copy, "0404" only Click.
  static void FillTwoLanguages(vg::TvgLang& ALang) {
    ALang.Original.SetText("Click\r\nCopy\r\n");
    ALang.Resources.AddLang("0804") = Table({"Click=单击", "Copy=复制"});
    ALang.Resources.AddLang("0404") = Table({"Click=按一下"});
  }

  fakes::FakeLocales Locales = ThreeLocales();
  TempFolder Temp{"kovra-lang-"};
};

// ---- file layout -----------------------------------------------------------------------------

TEST_F(LanguageTest, WritesTheFileLayoutByteForByte) {
  vg::TvgLang lang;
  lang.Original.Add("A");
  lang.Resources.AddLang("09") = Table({"A=B"});
  const std::vector<uint8_t> expected = {
      3, 0, 0, 0, 'A', 0, '\r', 0, '\n', 0,                       // Original: "A" CR LF
      1, 0, 0, 0,                                                 // one language
      2, 0, 0, 0, '0', 0, '9', 0,                                 // its name
      5, 0, 0, 0, 'A', 0, '=', 0, 'B', 0, '\r', 0, '\n', 0};      // its table
  EXPECT_EQ(lang.SaveToBytes(), expected);
}

TEST_F(LanguageTest, FileRoundTripKeepsTextsOrderAndDuplicateNames) {
  vg::TvgLang lang;
  FillTwoLanguages(lang);
  lang.Original.Add("Mouse \xF0\x9F\x96\xB1");  // beyond the 16-bit plane: a surrogate pair in the file
  lang.Resources.AddLang("0804") = Table({"Click=second"});
  const std::string file = Temp.Folder() + "round.local";
  ASSERT_TRUE(lang.SaveToFile(file));

  vg::TvgLang back;
  ASSERT_TRUE(back.LoadFromFile(file));
  EXPECT_EQ(back.Original.Lines(), lang.Original.Lines());
  ASSERT_EQ(back.Resources.Count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Resources.Name(i), lang.Resources.Name(i));
    EXPECT_EQ(back.Resources.Table(i).Lines(), lang.Resources.Table(i).Lines());
  }
  EXPECT_EQ(back.Resources.IndexOf("0804"), 0);  // the first of two equal names
  EXPECT_EQ(back.SaveToBytes(), lang.SaveToBytes());

  // Reading again replaces Original and appends the languages.
  ASSERT_TRUE(back.LoadFromFile(file));
  EXPECT_EQ(back.Resources.Count(), 6u);
  EXPECT_FALSE(back.LoadFromFile(Temp.Folder() + "missing.local"));
  EXPECT_EQ(back.Resources.Count(), 6u);
}

// ---- translation rules -------------------------------------------------------------------------

TEST_F(LanguageTest, TranslationRules) {
  struct Case {
    const char* Text;
    const char* Expected;
  };
  EXPECT_EQ(vg::Translate("Click"), "Click");  // no active table
  EXPECT_EQ(vg::Translate(""), "");

  auto table = std::make_shared<vg::TvgSortedStrings>(
      Table({"Click=单击", "Empty=", "a=b=c", "Case=X", "Click =spaced", "Clicks=many", "NoSeparator"}));
  vg::ActivateLangTable(table);
  const Case cases[] = {
      {"Click", "单击"},          {"Missing", "Missing"},    {"Empty", "Empty"},    // empty translation
      {"a", "b=c"},                                                                // split at the first "="
      {"a=b", "a=b"},             {"case", "case"},          {"Case", "X"},         // case-sensitive keys
      {"Click ", "spaced"},       {"Clic", "Clic"},          {"NoSeparator", "NoSeparator"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vg::Translate(c.Text), c.Expected) << "\"" << c.Text << "\"";
}

TEST_F(LanguageTest, TableEditingKeepsOneSortedLinePerKey) {
  vg::TvgSortedStrings t;
  t.SetValue("Copy", "复制");
  t.SetValue("Click", "单击");
  t.SetValue("Copy", "拷贝");
  t.Add("Click=单击");  // an equal line is kept once
  EXPECT_EQ(t.Lines(), (std::vector<std::string>{"Click=单击", "Copy=拷贝"}));
  t.SetValue("Copy", "");
  EXPECT_EQ(t.Value("Copy"), "");
  EXPECT_EQ(t.Count(), 1u);
  t.SetValue("x=y", "z");  // a key cannot hold "="
  EXPECT_EQ(t.Count(), 1u);
  t.SetText("b=2\nIgnored\r\n\r\na=1\rb=2");
  EXPECT_EQ(t.Lines(), (std::vector<std::string>{"Ignored", "a=1", "b=2"}));
}

TEST_F(LanguageTest, LangActivatesTablesAndEnReturnsToTheOriginals) {
  vg::TvgLang lang;
  FillTwoLanguages(lang);
  int notified = 0;
  const int id = vg::AddLangListener([&] { ++notified; });

  lang.SetLang("0804");
  EXPECT_EQ(vg::Translate("Copy"), "复制");
  EXPECT_EQ(notified, 1);
  lang.SetLang("0404");
  EXPECT_EQ(vg::Translate("Click"), "按一下");
  EXPECT_EQ(vg::Translate("Copy"), "Copy");
  lang.SetLang("0C04");  // no table: the active one stays, but the name is remembered
  EXPECT_EQ(vg::Translate("Click"), "按一下");
  EXPECT_EQ(lang.Lang(), "0C04");
  EXPECT_EQ(notified, 2);

  // The active table outlives its removal from Resources.
  lang.Resources.Clear();
  EXPECT_EQ(vg::Translate("Click"), "按一下");
  lang.SetLang("en");
  EXPECT_EQ(vg::Translate("Click"), "Click");
  EXPECT_EQ(notified, 3);
  vg::RemoveLangListener(id);
  lang.SetLang("en");
  EXPECT_EQ(notified, 3);
}

TEST_F(LanguageTest, ListenersMayRemoveEachOtherWhileCalled) {
  std::vector<int> calls;
  int second = 0;
  const int first = vg::AddLangListener([&] {
    calls.push_back(1);
    vg::RemoveLangListener(second);
  });
  second = vg::AddLangListener([&] { calls.push_back(2); });
  vg::RetranslateAll();
  EXPECT_EQ(calls, std::vector<int>{1});
  vg::RemoveLangListener(first);
}

TEST_F(LanguageTest, CollectingRecordsEveryTextOnce) {
  vg::BeginCollectTexts();
  EXPECT_TRUE(vg::IsCollectingTexts());
  for (const char* t : {"b", "a", "", "b"}) vg::Translate(t);
  EXPECT_EQ(vg::EndCollectTexts(), (std::vector<std::string>{"b", "a"}));
  vg::Translate("c");
  EXPECT_FALSE(vg::IsCollectingTexts());
  EXPECT_TRUE(vg::EndCollectTexts().empty());
}

// ---- broken language files ---------------------------------------------------------------------

std::vector<uint8_t> Int32(int32_t AValue) {
  const auto v = static_cast<uint32_t>(AValue);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> AParts) {
  std::vector<uint8_t> out;
  for (const auto& p : AParts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(LanguageTest, BrokenFilesAreReadAsFarAsTheyAreValid) {
  vg::TvgLang good;
  FillTwoLanguages(good);
  const std::vector<uint8_t> valid = good.SaveToBytes();
  const std::vector<uint8_t> original(valid.begin(), valid.begin() + 4 + 2 * 13);  // "Click\r\nCopy\r\n"
  vg::TvgLang one;  // no originals: its bytes after the empty text and the count are one language
  one.Resources.AddLang("0804") = Table({"Click=单击"});
  const std::vector<uint8_t> oneBytes = one.SaveToBytes();
  const std::vector<uint8_t> firstLanguage(oneBytes.begin() + 8, oneBytes.end());

  struct Case {
    const char* What;
    std::vector<uint8_t> Data;
    bool Ok;
    size_t Originals;
    size_t Languages;
  };
  const Case cases[] = {
      {"empty", {}, false, 0, 0},
      {"three bytes", {1, 0, 0}, false, 0, 0},
      {"original cut short", std::vector<uint8_t>(valid.begin(), valid.begin() + 9), false, 0, 0},
      {"negative original length", Int32(-1), false, 0, 0},
      {"huge original length", Concat({Int32(0x7FFFFFFF), {'A', 0}}), false, 0, 0},
      {"no language count", original, false, 2, 0},
      {"negative language count", Concat({original, Int32(-5)}), false, 2, 0},
      {"more languages counted than present", Concat({original, Int32(5), firstLanguage}), false, 2, 1},
      {"name without its table", Concat({original, Int32(1), Int32(2), {'0', 0, '9', 0}}), false, 2, 0},
      {"second table cut short", std::vector<uint8_t>(valid.begin(), valid.end() - 3), false, 2, 1},
      {"odd byte after a length", Concat({Int32(1), {'A'}}), false, 0, 0},
      {"trailing bytes", Concat({valid, {0xFF, 0xFE, 0x00}}), true, 2, 2},
      {"complete", valid, true, 2, 2},
  };
  for (const auto& c : cases) {
    vg::TvgLang lang;
    EXPECT_EQ(lang.LoadFromBytes(c.Data.data(), c.Data.size()), c.Ok) << c.What;
    EXPECT_EQ(lang.Original.Count(), c.Originals) << c.What;
    EXPECT_EQ(lang.Resources.Count(), c.Languages) << c.What;
  }
}

TEST_F(LanguageTest, EveryTruncationAndRandomDamageIsSurvived) {
  vg::TvgLang good;
  FillTwoLanguages(good);
  const std::vector<uint8_t> valid = good.SaveToBytes();
  for (size_t n = 0; n < valid.size(); ++n) {
    // Exactly the bytes that are left, on the heap, so reading past them is caught.
    const std::vector<uint8_t> cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n));
    vg::TvgLang lang;
    EXPECT_FALSE(lang.LoadFromBytes(cut.data(), cut.size())) << n;
    EXPECT_LE(lang.Resources.Count(), 2u);
  }
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    std::vector<uint8_t> damaged = valid;
    for (int k = 0; k < 3; ++k) damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
    vg::TvgLang lang;
    lang.LoadFromBytes(damaged.data(), damaged.size());
    EXPECT_LE(lang.Resources.Count(), 2u);
  }
}

// ---- TkxLanguage -------------------------------------------------------------------------------

TEST_F(LanguageTest, LocaleTablesComeFromTheSystemsLocales) {
  auto lang = Make();
  ASSERT_TRUE(kovra::LangIDTable && kovra::ShortIDTable && kovra::NativeNameTable);
  EXPECT_EQ(kovra::LangIDTable->Count(), 5u);
  EXPECT_EQ(kovra::ShortIDTable->Key(3), "");  // no abbreviated country name
  EXPECT_EQ(kovra::NativeNameTable->Find("0804")->Name, "中文(简体)");
  EXPECT_EQ(kovra::NativeNameTable->Find("0804")->LangID, "0804");

  const std::map<std::string, std::string> byLangID = {
      {"0409", "English (United States)"}, {"0404", "Chinese (Taiwan)"}, {"007F", "Invariant Language"}, {"1234", ""}};
  for (const auto& [id, name] : byLangID) EXPECT_EQ(lang->GetLanguageLongNameByLangID(id), name) << id;
  EXPECT_EQ(lang->GetLanguageLongNameByShortID("0804"), "Chinese (PRC)");
  EXPECT_EQ(lang->GetLanguageLongNameByShortID("007F"), "");
  EXPECT_EQ(lang->GetLanguageLongNameByShortID(""), "Invariant Language");  // the empty key is a key too

  Locales.DefaultLanguageId = "0804";
  EXPECT_EQ(TkxLanguage::GetOSDefaultLang(&Locales), "0804");

  // Destroying a component releases two tables; the native names stay for the process.
  lang.reset();
  EXPECT_FALSE(kovra::LangIDTable);
  EXPECT_FALSE(kovra::ShortIDTable);
  ASSERT_TRUE(kovra::NativeNameTable);
  TkxLanguage designing(nullptr, {&Locales, Temp.Folder(), true});  // designing: nothing enumerated
  EXPECT_EQ(kovra::LangIDTable->Count(), 0u);
  EXPECT_EQ(designing.GetLanguageLongNameByLangID("0409"), "");
}

// A second component (a dialog's, the translation editor's) shares the tables: making it does not
// swap them, and destroying it does not empty what the first one reads.
TEST_F(LanguageTest, ASecondComponentSharesTheLocaleTables) {
  auto first = Make();
  const kovra::TLocaleTable* before = kovra::LangIDTable.get();
  {
    auto second = Make();
    EXPECT_EQ(kovra::LangIDTable.get(), before);
    EXPECT_EQ(kovra::LangIDTable->Count(), 5u);
  }
  ASSERT_EQ(kovra::LangIDTable.get(), before);
  EXPECT_EQ(kovra::LangIDTable->Count(), 5u);
  EXPECT_EQ(first->GetLanguageLongNameByLangID("0409"), "English (United States)");
}

// A program that shows no language names reads no locales; one that does still gets them.
TEST_F(LanguageTest, LocaleNamesAreReadOnlyForAProgramThatShowsThem) {
  TkxLanguage quiet(nullptr, {&Locales, Temp.Folder(), false, false});
  EXPECT_EQ(kovra::LangIDTable->Count(), 0u);
  auto named = Make();
  EXPECT_EQ(kovra::LangIDTable->Count(), 5u);
}

// A change of language reaches every scene once: each scene listens to the language itself.
TEST_F(LanguageTest, EachSceneRetranslatesOncePerChange) {
  struct TCountingRoot : vg::TvgVisualObject {
    int Changes = 0;
    void LanguageChanged() override { ++Changes; }
  };
  vg::TvgLang file;
  FillTwoLanguages(file);
  ASSERT_TRUE(file.SaveToFile(Temp.Folder() + kovra::kxLanguageFileName));
  auto lang = Make();
  vg::TvgScene scene;
  auto* root = scene.CreateRoot<TCountingRoot>();
  lang->SetLang("0804");
  EXPECT_EQ(root->Changes, 1);
  lang->SetLang("0404");
  EXPECT_EQ(root->Changes, 2);
}

TEST_F(LanguageTest, LoadsKxLocalFromItsFolderAndMapsIndices) {
  vg::TvgLang file;
  FillTwoLanguages(file);
  ASSERT_TRUE(file.SaveToFile(Temp.Folder() + kovra::kxLanguageFileName));

  auto lang = Make();
  ASSERT_EQ(lang->Resources.Count(), 2u);
  const std::pair<int32_t, const char*> byIndex[] = {{-1, ""}, {0, "0804"}, {1, "0404"}, {2, ""}, {1000, ""}};
  for (const auto& [i, id] : byIndex) EXPECT_EQ(lang->GetLanguageShortIDByIndex(i), id) << i;
  EXPECT_EQ(lang->GetLanguageIndexByShortID("0404"), 1);
  EXPECT_EQ(lang->GetLanguageIndexByShortID("0409"), -1);
  EXPECT_EQ(lang->Lang(), "");
  EXPECT_FALSE(lang->Active());
  EXPECT_FALSE(lang->ActiveLoadFromFile());

  auto designing = Make(nullptr, true);
  EXPECT_EQ(designing->Resources.Count(), 0u);
}

TEST_F(LanguageTest, PassTranslatesCaptionsAndHintsOfRegisteredForms) {
  TTestForm form(nullptr, "Click");
  auto* label = form.Own<TTextComponent>("TLabel", "Label1", "Click", "Copy");
  auto* menu = form.Own<TTextComponent>("TKXMENUEX", "Menu1", "Click");  // special, any case
  auto* menuItem = menu->Own<TTextComponent>("TItem", "Item1", "Click");
  auto* scene = form.Own<TTextComponent>("TvgScene", "vgScene1", "Click");
  auto* sceneChild = scene->Own<TTextComponent>("TLabel", "Inner", "Click");
  auto* panel = form.Own<TTextComponent>("TPanel", "Panel1", "");
  auto* nested = panel->Own<TTextComponent>("TLabel", "Label2", "Copy", "Unknown");
  auto* box = panel->Own<TTextComponent>("TPanel", "Panel2", "");
  auto* custom = box->Own<TTextComponent>("TCustomThing", "Custom1", "Click");
  auto* customChild = custom->Own<TTextComponent>("TLabel", "Label3", "Click");
  form.Own<TPlain>();

  auto lang = form.Own<TkxLanguage>(kovra::TkxLanguageEnv{&Locales, Temp.Folder(), false});
  FillTwoLanguages(*lang);
  lang->SetCustomClassList({"tcustomthing"});
  std::vector<std::string> customCalls;
  lang->OnCustomTranslate = [&](vcl::TComponent* c, std::vector<std::string>& texts,
                                std::vector<vcl::TComponent*>& visited, const std::string& base, bool translate) {
    customCalls.push_back(c->Name + "|" + base + "|" + (translate ? "translate" : "collect") + "|" +
                          std::to_string(texts.size()) + "|" + std::to_string(visited.size()));
  };
  std::vector<std::string> changes;
  lang->OnLanguageChanged = [&](TkxLanguage* c, const std::string& id, const std::string& name) {
    EXPECT_EQ(c, lang);
    changes.push_back(id + "|" + name);
  };

  lang->SetLang("0804");
  EXPECT_EQ(form.Caption, "单击");
  EXPECT_EQ(label->Caption, "单击");
  EXPECT_EQ(label->Hint, "复制");
  EXPECT_EQ(label->Changes, 1);  // once for both texts
  EXPECT_EQ(nested->Caption, "复制");
  EXPECT_EQ(nested->Hint, "Unknown");
  for (auto* untouched : {menu, menuItem, scene, sceneChild, custom, customChild})
    EXPECT_EQ(untouched->Caption, "Click") << untouched->Name;
  EXPECT_EQ(panel->Changes, 0);
  // Listed so far: the form's caption, Label1's two texts, Label2's two; visited: the form,
  // Label1, the scene (marked, not walked), Panel1, Label2, Panel2. Custom1 is handed over, not
  // walked, with the base name of its owner's level: below the form's children, owner names join.
  EXPECT_EQ(customCalls, std::vector<std::string>{"Custom1|TTestForm.Panel1|translate|5|6"});
  EXPECT_EQ(changes, std::vector<std::string>{"0804|Chinese (PRC)"});

  EXPECT_EQ(vg::SceneTranslate("Copy"), "复制");  // scene texts follow the same switch

  // From one language to another the pass starts from the current, translated texts: they are
  // no keys of the new table, so they stay; "en" cannot take them back either.
  lang->SetLang("0404");
  EXPECT_EQ(label->Caption, "单击");
  lang->SetLang("en");
  EXPECT_EQ(label->Caption, "单击");
  EXPECT_EQ(changes.back(), "en|");
}

TEST_F(LanguageTest, CustomClassWithoutHandlerIsNeitherTranslatedNorWalked) {
  TTestForm form;
  auto* custom = form.Own<TTextComponent>("TGrid", "Grid1", "Click");
  auto* inner = custom->Own<TTextComponent>("TLabel", "Label1", "Click");
  auto lang = Make(&form);
  FillTwoLanguages(*lang);
  lang->SetCustomClassList({"TGrid"});
  lang->SetLang("0804");
  EXPECT_EQ(custom->Caption, "Click");
  EXPECT_EQ(inner->Caption, "Click");
}

TEST_F(LanguageTest, FormRegistryFollowsTheComponentsThatLiveOnForms) {
  const size_t before = kovra::FormRegistry.size();
  const int32_t count = kovra::kxParentFormCount;
  auto first = std::make_unique<TTestForm>(nullptr, "Click");
  TTestForm second(nullptr, "Copy");
  TPlain notAForm;
  auto lang1 = Make(first.get());
  auto lang2 = Make(&second);
  auto lang3 = Make(&notAForm);
  EXPECT_EQ(kovra::kxParentFormCount, count + 2);
  EXPECT_EQ(lang3->ParentFormCount(), count + 2);
  ASSERT_EQ(kovra::FormRegistry.size(), before + 2);
  EXPECT_EQ(kovra::FormRegistry[before], first.get());
  EXPECT_EQ(kovra::FormRegistry[before + 1], &second);

  // A form that goes away with its component is no longer walked.
  lang1.reset();
  first.reset();
  EXPECT_EQ(kovra::kxParentFormCount, count + 1);
  FillTwoLanguages(*lang2);
  lang2->SetLang("0804");
  EXPECT_EQ(second.Caption, "复制");
  lang2.reset();
  EXPECT_EQ(kovra::FormRegistry.size(), before);
  EXPECT_EQ(kovra::kxParentFormCount, count);
}

TEST_F(LanguageTest, AutoSelectUsesTheUsersTwoLetterCode) {
  const std::pair<const char*, const char*> cases[] = {{"CHS", "ch"}, {"ENU", "en"}, {"", ""}, {"D", "d"}};
  for (const auto& [abbrev, code] : cases) {
    Locales.UserAbbrev = abbrev;
    auto lang = Make();
    lang->SetAutoSelect(true);
    EXPECT_TRUE(lang->AutoSelect());
    EXPECT_EQ(lang->Lang(), code) << abbrev;
  }
}

TEST_F(LanguageTest, ActiveWhileDesigningCollectsTextsForTheEditor) {
  TTestForm form(nullptr, "Form Caption");
  form.Own<TTextComponent>("TLabel", "Label1", "Label text", "Hint text");
  vg::TvgScene scene;
  scene.CreateRoot<vg::TvgLayout>()->Add<vg::TvgLabel>()->SetText("Scene text");
  std::vector<std::string> seen;
  TkxLanguage::RunTranslationEditor = [&](TkxLanguage& ALang) {
    EXPECT_TRUE(ALang.Active());
    seen = ALang.Original.Lines();
  };

  auto running = Make(&form);
  running->SetActive(true);
  EXPECT_TRUE(running->Active());  // a running program only stores it
  EXPECT_TRUE(seen.empty());

  auto designing = Make(&form, true);
  designing->Original.Add("Kept");
  designing->SetActive(true);
  EXPECT_FALSE(designing->Active());
  for (const char* t : {"Kept", "Scene text", "Form Caption", "Label text", "Hint text", "Down", "Wheel Down(Mouse)"})
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), t) != seen.end()) << t;
  EXPECT_EQ(seen.size(), 5u + 10u);  // five texts of the window and the ten fixed texts
  EXPECT_FALSE(vg::IsCollectingTexts());
}

// ---- the configurator's real window --------------------------------------------------------------

// The three languages of the language box, each with a table that translates "Apply".
void GiveThreeLanguages(fakes::THeadlessConfigurator& AApp) {
  vg::TvgLang& lang = *AApp.Form->kxLanguage1;
  lang.Resources.Clear();
  lang.Resources.AddLang("0409");
  lang.Resources.AddLang("0804") = Table({"Apply=\xE5\xBA\x94\xE7\x94\xA8"});  // 应用
  lang.Resources.AddLang("0404") = Table({"Apply=\xE5\xA5\x97\xE7\x94\xA8"});  // 套用
  AApp.Form->FillLanguageBox();
}

std::vector<std::string> PaintedTexts(vg::TvgScene& AScene) {
  AScene.InvalidateAll();
  fakes::TRecordingCanvas canvas;
  AScene.Paint(canvas);
  return canvas.Texts();
}

bool Holds(const std::vector<std::string>& AList, const std::string& AText) {
  return std::find(AList.begin(), AList.end(), AText) != AList.end();
}

// Choosing a language in the box reaches the window's scene once, and the scene then shows
// the new language. So does a change while the box's list is open, a popup inside the window's
// tree that is also shown by a scene of its own.
TEST_F(LanguageTest, ConfiguratorSceneRetranslatesOncePerChange) {
  struct TCounting : vg::TvgVisualObject {
    int Changes = 0;
    void LanguageChanged() override { ++Changes; }
  };
  fakes::THeadlessConfigurator app;
  GiveThreeLanguages(app);
  auto* counter = app.Form->Root1->Add<TCounting>();

  app.Form->PopupBoxLanguage->SetItemIndex(1);
  ASSERT_EQ(app.Form->kxLanguage1->Lang(), "0804");
  EXPECT_EQ(counter->Changes, 1);
  const std::vector<std::string> texts = PaintedTexts(app.Scene());
  EXPECT_TRUE(Holds(texts, "\xE5\xBA\x94\xE7\x94\xA8"));
  EXPECT_FALSE(Holds(texts, "Apply"));

  app.Form->PopupBoxLanguage->DoPopup();
  ASSERT_TRUE(app.Form->PopupBoxLanguage->IsOpen());
  auto* inList = app.Form->PopupBoxLanguage->Popup()->Add<TCounting>();
  app.Form->kxLanguage1->SetLang("0404");
  EXPECT_EQ(counter->Changes, 2);
  EXPECT_EQ(inList->Changes, 1);
}

// The collection for the translation editor offers every text the window shows in the active
// language. What it shows is read off the window itself: every text its scene asks to have
// translated while it paints, with each item of each popup box shown in turn.
TEST_F(LanguageTest, CollectionOffersEveryTextTheConfiguratorShows) {
  fakes::THeadlessConfigurator app;
  GiveThreeLanguages(app);

  std::set<std::string> shown;
  struct TTranslatorGuard {
    ~TTranslatorGuard() { vg::SetSceneTranslator(nullptr); }
  } guard;
  vg::SetSceneTranslator([&](const std::string& AText) {
    shown.insert(AText);
    return AText;
  });
  PaintedTexts(app.Scene());
  std::function<void(vg::TvgObject*)> showItems = [&](vg::TvgObject* AObject) {
    if (auto* box = dynamic_cast<vg::TvgPopupBox*>(AObject)) {
      const vg::TvgNotifyEvent onChange = std::exchange(box->OnChange, nullptr);
      const int keep = box->ItemIndex();
      for (size_t i = 0; i < box->Items().size(); ++i) {
        box->SetItemIndex(static_cast<int>(i));
        PaintedTexts(app.Scene());
      }
      box->SetItemIndex(keep);
      box->OnChange = onChange;
    }
    for (size_t i = 0; i < AObject->ChildrenCount(); ++i) showItems(AObject->Child(i));
  };
  showItems(app.Scene().Root());
  vg::SetSceneTranslator(nullptr);
  // The window was really looked at: its caption, a list row, a group, a bottom button and
  // the languages of the box.
  for (const char* t : {"Kovra Mouse Setting", "Right Click", "Key Assignment", "Apply", "English",
                        "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87"})
    EXPECT_TRUE(shown.count(t)) << t;

  TkxLanguage editor(nullptr, {&app.Locales, Temp.Folder(), true});
  bool edited = false;
  TkxLanguage::RunTranslationEditor = [&](TkxLanguage&) { edited = true; };
  editor.SetActive(true);
  EXPECT_TRUE(edited);
  for (const std::string& t : shown) EXPECT_TRUE(editor.Original.Contains(t)) << t;
}

// The translation editor's component, or a dialog's, comes and goes while the window is open:
// the window still reads the same locale tables, whole.
TEST_F(LanguageTest, ASecondComponentLeavesTheConfiguratorsLocaleTablesAlone) {
  fakes::THeadlessConfigurator app;
  GiveThreeLanguages(app);
  const std::vector<std::string> languages = app.Form->PopupBoxLanguage->Items();
  ASSERT_EQ(languages.size(), 3u);
  const kovra::TLocaleTable* ids = kovra::LangIDTable.get();
  const kovra::TLocaleTable* natives = kovra::NativeNameTable.get();
  for (const bool designing : {true, false}) {
    {
      TkxLanguage second(nullptr, {&app.Locales, Temp.Folder(), designing});
      EXPECT_EQ(kovra::LangIDTable.get(), ids);
      EXPECT_EQ(kovra::NativeNameTable.get(), natives);
    }
    ASSERT_EQ(kovra::LangIDTable.get(), ids) << designing;
    ASSERT_EQ(kovra::NativeNameTable.get(), natives) << designing;
    EXPECT_EQ(kovra::LangIDTable->Count(), 3u) << designing;
    EXPECT_EQ(kovra::NativeNameTable->Count(), 3u) << designing;
    EXPECT_EQ(app.Form->kxLanguage1->GetLanguageLongNameByShortID("0804"), "Chinese (Simplified)") << designing;
    app.Form->FillLanguageBox();
    EXPECT_EQ(app.Form->PopupBoxLanguage->Items(), languages) << designing;
  }
}

// ---- the delivered kx.local --------------------------------------------------------------------

// The translation source, read independently of the generator: original → (id → translation).
std::map<std::string, std::map<std::string, std::string>> ReadTranslationSource() {
  std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/translations.txt", std::ios::binary);
  std::map<std::string, std::map<std::string, std::string>> out;
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      current = line.substr(1, line.rfind(']') - 1);
      out[current]["0409"] = current;
    } else {
      out[current][line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
  }
  return out;
}

TEST_F(LanguageTest, DeliveredKxLocalHoldsEveryTextInEveryLanguage) {
  const auto source = ReadTranslationSource();
  ASSERT_GT(source.size(), 50u);
  vg::TvgLang lang;
  ASSERT_TRUE(lang.LoadFromFile(std::string(KOVRA_BUILD_BIN_DIR) + "/" + kovra::kxLanguageFileName));
  // The programs store the language as an index into this order.
  ASSERT_EQ(lang.Resources.Count(), 3u);
  const char* const ids[] = {"0409", "0804", "0404"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lang.Resources.Name(i), ids[i]);

  EXPECT_EQ(lang.Original.Count(), source.size());
  for (const auto& [original, translations] : source) {
    EXPECT_TRUE(lang.Original.Contains(original)) << original;
    ASSERT_EQ(translations.size(), 3u) << original;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(lang.Resources.Table(i).Value(original), translations.at(ids[i])) << ids[i] << " " << original;
      EXPECT_FALSE(translations.at(ids[i]).empty());
    }
  }
  // The texts the monitor shows are there.
  for (const char* t : {"Kovra Advanced Mouse Driver", "About", "Settings", "Exit", "Mouse Monitor", "Mouse Setting"})
    EXPECT_TRUE(source.count(t)) << t;
}

}  // namespace
