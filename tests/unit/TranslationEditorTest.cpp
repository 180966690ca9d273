// The translation editor's operations over a language component, without its window.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "fakes/FakeLocales.h"
#include "fakes/FakeSceneHost.h"
#include "platform/os/Files.h"
#include "platform/os/Types.h"
#include "platform/vg/vgComboBox.h"
#include "platform/vg/vgGrid.h"
#include "platform/vg/vgLang.h"
#include "platform/vg/vgMemo.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgTabControl.h"
#include "platform/vg/vgTextBox.h"
#include "platform/vg/vgToolBar.h"
#include "shared/Languagetranslate.h"
#include "shared/LanguagetranslateModel.h"
#include "shared/kxLanguage.h"
#include "LangTable.h"
#include "TempFolder.h"

namespace {

using kovra::TkxLanguage;
using kovra::TkxTranslationModel;
using TResult = TkxTranslationModel::TResult;

using kovra::test::TempFolder;

os::TLocaleEntry Locale(const char* AId, const char* AName, bool AShort = true) {
  return {AId, AId, AName, AName, AShort};
}

// English, the two Chinese, German, and a locale the system gives no abbreviated country name.
fakes::FakeLocales EditorLocales() {
  fakes::FakeLocales f;
  f.Entries = {Locale("0409", "English"), Locale("0804", "Chinese (Simplified)"),
               Locale("0404", "Chinese (Traditional)"), Locale("0407", "German"),
               Locale("0c00", "Custom", false)};
  return f;
}

using kovra::test::Table;

class TranslationEditorTest : public ::testing::Test {
 protected:
  TranslationEditorTest() : Lang(nullptr, kovra::TkxLanguageEnv{&Locales, Temp.File(""), true}), Model(Lang) {
    Model.ReadLocales(&Locales);
  }

  // "Apply" and "Cancel" in three languages; "0999" is a language this system does not know.
  void FillThree(bool AWithUnknown = false) {
    Lang.Original.SetText("Apply\r\nCancel\r\n");
    Lang.Resources.AddLang("0409") = Table({"Apply=Apply", "Cancel=Cancel"});
    if (AWithUnknown) Lang.Resources.AddLang("0999") = Table({"Apply=Anwenden-x", "Gone=Weg"});
    Lang.Resources.AddLang("0804") = Table({"Apply=应用", "Cancel=取消"});
    Lang.Resources.AddLang("0404") = Table({"Apply=套用"});
    Model.Load();
  }

  // Saves, then reads the file into a fresh component.
  std::unique_ptr<vg::TvgLang> SaveAndReload() {
    std::string message;
    EXPECT_TRUE(Model.SaveToLanguageFile(Temp.File("kx.local"), message)) << message;
    auto back = std::make_unique<vg::TvgLang>();
    EXPECT_TRUE(back->LoadFromFile(Temp.File("kx.local")));
    return back;
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int t = 0; t < Model.LanguageTabCount(); ++t) out.push_back(Model.Tab(static_cast<size_t>(t)).Caption);
    return out;
  }

  fakes::FakeLocales Locales = EditorLocales();
  TempFolder Temp{"kovra-editor-"};
  TkxLanguage Lang;
  TkxTranslationModel Model;
};

TEST_F(TranslationEditorTest, LoadMakesOneTabPerKnownLanguage) {
  Lang.Original.SetText("Apply\r\nCancel\r\n");
  Lang.Resources.AddLang("0804") = Table({"Apply=应用"});
  Lang.Resources.AddLang("0999") = Table({"Apply=x"});   // unknown here
  Lang.Resources.AddLang("0804") = Table({"Apply=重复"});  // listed twice
  Lang.Resources.AddLang("0c00");                        // a locale without a short ID
  Lang.Resources.AddLang("0404");
  Model.Load();

  EXPECT_EQ(Captions(), (std::vector<std::string>{"Chinese (Simplified)", "Chinese (Traditional)"}));
  EXPECT_EQ(Model.Tab(0).ShortID, "0804");
  EXPECT_EQ(Model.SelectedTab, 1);  // the last one made
  // A text the table lacks shows the original text, as the programs would.
  EXPECT_EQ(Model.Translation(0, 0), "应用");
  EXPECT_EQ(Model.Translation(0, 1), "Cancel");
  EXPECT_EQ(Model.Translation(1, 0), "Apply");
  EXPECT_EQ(Model.Translation(0, 2), "");  // past the last text
}

TEST_F(TranslationEditorTest, AddLanguage) {
  FillThree();
  struct Case {
    const char* Locale;
    TResult Result;
    std::vector<std::string> Captions;
    int Selected;
  };
  const std::vector<std::string> three{"English", "Chinese (Simplified)", "Chinese (Traditional)"};
  const Case cases[] = {
      {"Chinese (Simplified)", TResult::Done, three, 1},  // already there: only selected
      {"Custom", TResult::Refused, three, 1},             // no short ID: would be saved without a name
      {"German", TResult::Done, {"English", "Chinese (Simplified)", "Chinese (Traditional)", "German"}, 3},
      {"German", TResult::Done, {"English", "Chinese (Simplified)", "Chinese (Traditional)", "German"}, 3},
  };
  for (const Case& c : cases) {
    int index = -1;
    for (size_t i = 0; i < Model.Locales().size(); ++i)
      if (Model.Locales()[i].Name == c.Locale) index = static_cast<int>(i);
    std::string message;
    EXPECT_EQ(Model.AddLanguage(index, &message), c.Result) << c.Locale;
    EXPECT_EQ(message.empty(), c.Result != TResult::Refused) << c.Locale;
    EXPECT_EQ(Captions(), c.Captions) << c.Locale;
    EXPECT_EQ(Model.SelectedTab, c.Selected) << c.Locale;
  }
  EXPECT_EQ(Model.AddLanguage(-1), TResult::Nothing);
  // A new language starts empty and enters Resources only with the save.
  EXPECT_EQ(Model.Translation(3, 0), "");
  EXPECT_EQ(Lang.Resources.IndexOf("0407"), -1);
  Model.SetTranslation(3, 0, "Anwenden");
  const auto back = SaveAndReload();
  ASSERT_EQ(back->Resources.Count(), 4u);
  EXPECT_EQ(back->Resources.Name(3), "0407");
  EXPECT_EQ(back->Resources.Table(3).Lines(), (std::vector<std::string>{"Apply=Anwenden"}));
}

TEST_F(TranslationEditorTest, DeleteLanguageSelectsTheTabBefore) {
  struct Case {
    int Delete;
    std::vector<std::string> Left;
    int Selected;
  };
  const Case cases[] = {
      {0, {"0804", "0404"}, 0},  // the first: the new first
      {2, {"0409", "0804"}, 1},
      {1, {"0409", "0404"}, 0},
      {5, {"0409", "0804", "0404"}, 2},  // no such tab: nothing
  };
  for (const Case& c : cases) {
    Lang.Resources.Clear();
    FillThree();
    Model.DeleteLanguage(c.Delete);
    std::vector<std::string> ids, names;
    for (int t = 0; t < Model.LanguageTabCount(); ++t) ids.push_back(Model.Tab(static_cast<size_t>(t)).ShortID);
    for (size_t i = 0; i < Lang.Resources.Count(); ++i) names.push_back(Lang.Resources.Name(i));
    EXPECT_EQ(ids, c.Left) << c.Delete;
    EXPECT_EQ(names, c.Left) << c.Delete;
    EXPECT_EQ(Model.SelectedTab, c.Selected) << c.Delete;
  }
  Model.DeleteLanguage(0);
  Model.DeleteLanguage(0);
  Model.DeleteLanguage(0);
  EXPECT_EQ(Model.SelectedTab, -1);
  EXPECT_EQ(Model.DeleteLanguage(0), TResult::Nothing);
}

// Original is sorted: a new text lands among the others. Every translation must stay beside
// its own text through the add, a later delete, the save and a reload.
TEST_F(TranslationEditorTest, TranslationsStayWithTheirTextsThroughAddsAndDeletes) {
  Lang.Original.SetText("Apply\r\nCancel\r\nExit\r\nOK\r\n");
  Lang.Resources.AddLang("0804") = Table({"Apply=应用", "Cancel=取消", "Exit=退出", "OK=确定"});
  Lang.Resources.AddLang("0404") = Table({"Apply=套用", "Exit=結束"});
  Model.Load();
  Model.SetTranslation(1, 3, "確定");  // an edit not yet saved

  EXPECT_EQ(Model.AddConstText("Copy"), TResult::Done);  // sorts between Cancel and Exit
  EXPECT_EQ(Model.AddConstText("Copy"), TResult::Nothing);
  EXPECT_EQ(Model.AddConstText(""), TResult::Nothing);
  EXPECT_EQ(Model.AddConstText("a=b"), TResult::Refused);  // cannot be a key
  EXPECT_EQ(Model.OriginalText(2), "Copy");
  EXPECT_EQ(Model.Translation(0, 2), "Copy");  // no translation yet: the text itself
  Model.SetTranslation(0, 2, "复制");
  EXPECT_EQ(Model.Translation(0, 3), "退出");
  EXPECT_EQ(Model.Translation(1, 4), "確定");

  EXPECT_EQ(Model.DeleteItem(0, 1), TResult::Done);  // Cancel
  EXPECT_EQ(Model.DeleteItem(0, 9), TResult::Nothing);
  EXPECT_EQ(Model.DeleteItem(-1, 0), TResult::Nothing);
  EXPECT_EQ(Model.OriginalText(1), "Copy");
  EXPECT_EQ(Model.Translation(0, 1), "复制");

  const auto back = SaveAndReload();
  EXPECT_EQ(back->Original.Lines(), (std::vector<std::string>{"Apply", "Copy", "Exit", "OK"}));
  EXPECT_EQ(back->Resources.Table(0).Lines(),
            (std::vector<std::string>{"Apply=应用", "Copy=复制", "Exit=退出", "OK=确定"}));
  EXPECT_EQ(back->Resources.Table(1).Lines(),
            (std::vector<std::string>{"Apply=套用", "Copy=Copy", "Exit=結束", "OK=確定"}));
}

// After a delete the tabs and Resources no longer line up by position: the text list of a tab
// must read and write that tab's own language.
TEST_F(TranslationEditorTest, TextListGoesToTheTabsOwnLanguage) {
  FillThree(true);  // Resources: 0409, 0999, 0804, 0404; tabs: 0409, 0804, 0404
  Model.DeleteLanguage(0);
  const int simplified = Model.IndexOfShortID("0804");
  ASSERT_EQ(simplified, 0);
  EXPECT_EQ(Model.GetTextList(simplified), "Apply=应用\r\nCancel=取消\r\n");

  EXPECT_EQ(Model.SetTextList(simplified, "Apply=应用程序\r\nCancel=取消\r\n"), TResult::Done);
  EXPECT_EQ(Lang.Resources.Table(static_cast<size_t>(Lang.Resources.IndexOf("0804"))).Value("Apply"), "应用程序");
  EXPECT_EQ(Lang.Resources.Table(static_cast<size_t>(Lang.Resources.IndexOf("0999"))).Value("Apply"), "Anwenden-x");
  EXPECT_EQ(Lang.Resources.Table(static_cast<size_t>(Lang.Resources.IndexOf("0404"))).Value("Apply"), "套用");
  EXPECT_EQ(Model.Translation(0, 0), "应用程序");
  EXPECT_EQ(Model.Translation(1, 0), "套用");

  // A language added since the last save has no table yet; its list still reaches its tab.
  Model.AddLanguage(3);  // German
  const int german = Model.IndexOfShortID("0407");
  EXPECT_EQ(Model.GetTextList(german), "");
  Model.SetTextList(german, "Apply=Anwenden\n");
  EXPECT_EQ(Model.Translation(static_cast<size_t>(german), 0), "Anwenden");
  EXPECT_EQ(Model.SetTextList(7, "x=y"), TResult::Nothing);
}

// A text added to the list shows, in every tab, the translation the tab's own language already
// has for it. Tabs and Resources do not line up by position once a language without a tab, a
// language listed twice or a deleted one lies between them.
TEST_F(TranslationEditorTest, AddedTextTakesTheTranslationOfTheTabsOwnLanguage) {
  struct Case {
    const char* Name;
    std::vector<std::pair<const char*, std::vector<std::string>>> Resources;
    int DeleteTab;  // -1: none
    std::vector<std::string> Shown;  // what each tab shows for "Gone", in tab order
  } cases[] = {
      {"a language unknown here ahead of the tabs",
       {{"0409", {"Gone=Gone"}}, {"0999", {"Gone=Weg"}}, {"0804", {"Gone=走了"}}, {"0404", {}}},
       -1,
       {"Gone", "走了", "Gone"}},
      {"after Delete Language",
       {{"0409", {"Gone=Gone"}}, {"0999", {"Gone=Weg"}}, {"0804", {"Gone=走了"}}, {"0404", {"Gone=走開"}}},
       0,
       {"走了", "走開"}},
      {"a language listed twice ahead",
       {{"0804", {"Gone=走了"}}, {"0804", {"Gone=重复"}}, {"0404", {"Gone=走開"}}},
       -1,
       {"走了", "走開"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Lang.Resources.Clear();
    Lang.Original.SetText("Apply\r\n");
    for (const auto& [id, lines] : c.Resources) {
      vg::TvgSortedStrings& table = Lang.Resources.AddLang(id);
      for (const std::string& line : lines) table.Add(line);
    }
    Model.Load();
    if (c.DeleteTab >= 0) {
      ASSERT_EQ(Model.DeleteLanguage(c.DeleteTab), TResult::Done);
    }
    ASSERT_EQ(Model.AddConstText("Gone"), TResult::Done);
    ASSERT_EQ(Model.LanguageTabCount(), static_cast<int>(c.Shown.size()));
    for (size_t t = 0; t < c.Shown.size(); ++t)
      EXPECT_EQ(Model.TranslationOf(t, "Gone"), c.Shown[t]) << "tab " << t;
  }
}

TEST_F(TranslationEditorTest, SaveKeepsUnknownLanguagesAndWritesTabsInOrder) {
  FillThree(true);
  Model.SetTranslation(2, 1, "");  // Traditional: Cancel cleared
  const auto back = SaveAndReload();
  ASSERT_EQ(back->Resources.Count(), 4u);
  const char* const ids[] = {"0409", "0999", "0804", "0404"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(back->Resources.Name(i), ids[i]);
  // The unknown language as it was read, with a line for a text no longer listed.
  EXPECT_EQ(back->Resources.Table(1).Lines(), (std::vector<std::string>{"Apply=Anwenden-x", "Gone=Weg"}));
  // Only rows with a translation are written.
  EXPECT_EQ(back->Resources.Table(3).Lines(), (std::vector<std::string>{"Apply=套用"}));
  // A language listed twice is written once.
  Lang.Resources.AddLang("0804") = Table({"Apply=x"});
  Model.Load();
  EXPECT_EQ(SaveAndReload()->Resources.Count(), 4u);
}

TEST_F(TranslationEditorTest, PagingWithElevenTabs) {
  Locales.Entries.clear();
  for (int i = 0; i < 11; ++i) {
    char id[5];
    std::snprintf(id, sizeof id, "%04X", 0x401 + i);
    Locales.Entries.push_back(Locale(id, id));
    Lang.Resources.AddLang(id);
  }
  Model.ReadLocales(&Locales);
  Model.Load();
  ASSERT_EQ(Model.LanguageTabCount(), 11);
  EXPECT_FALSE(Model.PrevPage());
  EXPECT_EQ(Model.FirstVisibleTab(), 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(Model.NextPage());
    EXPECT_EQ(Model.FirstVisibleTab(), i);
  }
  EXPECT_FALSE(Model.NextPage());
  EXPECT_EQ(Model.FirstVisibleTab(), 3);
  std::string shown;
  for (size_t t = 0; t < 11; ++t) shown += Model.TabVisible(t) ? '1' : '0';
  EXPECT_EQ(shown, "00011111111");
  // Deleting a tab keeps the window full.
  Model.DeleteLanguage(10);
  EXPECT_EQ(Model.FirstVisibleTab(), 2);
  EXPECT_TRUE(Model.PrevPage());
  EXPECT_EQ(Model.FirstVisibleTab(), 1);
}

// A store that fails at one step and remembers what it was asked.
class FailingStore final : public kovra::ILanguageFileStore {
 public:
  explicit FailingStore(bool AFailWrite) : FFailWrite(AFailWrite) {}
  bool Write(const std::string& APath, const std::vector<uint8_t>& AData) override {
    Written = APath;
    if (FFailWrite) {
      kovra::DiskLanguageFileStore().Write(APath, {AData.begin(), AData.begin() + AData.size() / 2});
      return false;
    }
    return kovra::DiskLanguageFileStore().Write(APath, AData);
  }
  bool Replace(const std::string&, const std::string&) override { return false; }
  void Remove(const std::string& APath) override { kovra::DiskLanguageFileStore().Remove(APath); }
  std::string Written;

 private:
  bool FFailWrite;
};

TEST_F(TranslationEditorTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  FillThree();
  SaveAndReload();
  const auto before = os::ReadWholeFile(Temp.File("kx.local"));
  ASSERT_TRUE(before);
  Model.SetTranslation(1, 0, "新的");
  for (const bool failWrite : {true, false}) {
    FailingStore store(failWrite);
    std::string message;
    EXPECT_FALSE(Model.SaveToLanguageFile(Temp.File("kx.local"), message, &store));
    EXPECT_NE(message.find("kx.local"), std::string::npos) << message;
    EXPECT_NE(store.Written, Temp.File("kx.local"));  // never written in place
    EXPECT_EQ(os::ReadWholeFile(Temp.File("kx.local")), before);
    EXPECT_EQ(Temp.Names(), (std::vector<std::string>{"kx.local"}));  // no leftovers
  }
  // The real store replaces the old file.
  EXPECT_EQ(SaveAndReload()->Resources.Table(1).Value("Apply"), "新的");
  EXPECT_EQ(Temp.Names(), (std::vector<std::string>{"kx.local"}));
}

// Loading a language file into a component being designed replaces its languages with the
// file's; nothing chosen, or a running program, leaves them.
TEST_F(TranslationEditorTest, LoadingAFileWhileDesigning) {
  FillThree();
  SaveAndReload();
  Lang.Resources.Clear();
  Lang.Resources.AddLang("0407");
  std::string chosen;
  TkxLanguage::ChooseLanguageFile = [&] { return chosen; };
  Lang.SetActiveLoadFromFile(true);  // nothing chosen
  EXPECT_EQ(Lang.Resources.Count(), 1u);
  chosen = Temp.File("kx.local");
  TkxLanguage running(nullptr, kovra::TkxLanguageEnv{&Locales, Temp.File("none"), false});
  running.Resources.Clear();
  running.SetActiveLoadFromFile(true);
  EXPECT_EQ(running.Resources.Count(), 0u);
  Lang.SetActiveLoadFromFile(true);
  ASSERT_EQ(Lang.Resources.Count(), 3u);
  EXPECT_EQ(Lang.Resources.Name(1), "0804");
  EXPECT_FALSE(Lang.ActiveLoadFromFile());
  TkxLanguage::ChooseLanguageFile = nullptr;

  // Installing the editor gives both design-time features their platform parts.
  kovra::InstallTranslationEditor();
  EXPECT_TRUE(TkxLanguage::RunTranslationEditor);
  EXPECT_TRUE(TkxLanguage::ChooseLanguageFile);
  TkxLanguage::RunTranslationEditor = nullptr;
  TkxLanguage::ChooseLanguageFile = nullptr;
}

// ---- the editor's window ----------------------------------------------------------------------

// A form of the program being edited, with its own language component.
class TProgramForm : public vcl::TComponent {
 public:
  std::string ClassName() const override { return "TProgramForm"; }
  bool IsForm() const override { return true; }
};

class TranslationEditorFormTest : public ::testing::Test {
 protected:
  TranslationEditorFormTest() {
    Program = std::make_unique<TkxLanguage>(&ProgramForm, kovra::TkxLanguageEnv{&Locales, Temp.File(""), false});
    Program->Original.SetText("Apply\r\nCancel\r\nOK\r\n");
    Program->Resources.AddLang("0409");
    // The program's own table also lists an editor text: the editor must not show it.
    Program->Resources.AddLang("0804") = Table({"Apply=应用", "Cancel=取消", "Add Language=WRONG"});
    Program->Resources.AddLang("0404") = Table({"Apply=套用"});
  }
  void TearDown() override { vg::ActivateLangTable(nullptr); }

  kovra::TTranslationEditorEnv Env() { return {&Locales, Temp.File(""), Files, ""}; }

  // The editor over the program's component, in a fake window, laid out.
  vcl::TFormPtr<kovra::TkxLanguageDesignForm> Open() {
    auto form = vcl::MakeForm<kovra::TkxLanguageDesignForm>(nullptr, Env());
    auto host = std::make_unique<fakes::TFakeSceneHost>(form->Scene());
    Host = host.get();
    form->UseSceneHost(std::move(host));
    form->LoadLanguageAndCreateTranslateTabList(*Program);
    form->Scene()->Layout();
    return form;
  }
  // Every message popup from now on: its text is kept, and it is answered with AAnswer.
  std::vector<std::string>& AnswerPopups(vg::TvgMsgDlgBtn AAnswer) {
    Asked.clear();
    *Host->ModalAction = [this, AAnswer](vg::TvgScene& APopupScene) {
      auto* popup = dynamic_cast<vg::TvgMessagePopup*>(APopupScene.Root());
      ASSERT_NE(popup, nullptr);
      Asked.push_back(static_cast<vg::TvgLabel*>(popup->FindName("MessageText"))->Text());
      ASSERT_NE(popup->Button(AAnswer), nullptr);
      fakes::ClickAt(APopupScene, popup->Button(AAnswer));
    };
    return Asked;
  }
  static std::string Shown(vg::TvgTextControl* AControl) {
    return AControl->TextObject() ? AControl->TextObject()->DisplayText() : std::string("(no text object)");
  }
  static void Click(kovra::TkxLanguageDesignForm& AForm, vg::TvgVisualObject* AObject) {
    AForm.Scene()->Layout();
    fakes::ClickAt(*AForm.Scene(), AObject);
  }

  fakes::FakeLocales Locales = EditorLocales();
  TempFolder Temp{"kovra-editor-"};
  TProgramForm ProgramForm;
  std::unique_ptr<TkxLanguage> Program;
  kovra::ILanguageFileStore* Files = nullptr;
  fakes::TFakeSceneHost* Host = nullptr;
  std::vector<std::string> Asked;
};

TEST_F(TranslationEditorFormTest, OpensOverThreeLanguagesAndLeavesTheProgramAlone) {
  Program->SetLang("0804");
  const vg::TvgSortedStrings* active = vg::ActiveLangTable();
  const kovra::TLocaleTable* ids = kovra::LangIDTable.get();
  const size_t idCount = ids->Count();
  const auto registry = kovra::FormRegistry;
  const int32_t parents = kovra::kxParentFormCount;
  {
    auto form = Open();
    EXPECT_EQ(form->Caption(), "语言翻译  VELMORA INC.");  // the program's language
    EXPECT_EQ(form->Bounds().Width, 930);
    EXPECT_EQ(form->Bounds().Height, 508);
    ASSERT_EQ(form->TabControl1->TabCount(), 3);
    const char* const names[] = {"English", "Chinese (Simplified)", "Chinese (Traditional)"};
    const char* const ids3[] = {"0409", "0804", "0404"};
    for (size_t t = 0; t < 3; ++t) {
      EXPECT_EQ(form->TabItem(t)->Text(), names[t]);
      vg::TvgStringGrid* grid = form->Grid(t);
      EXPECT_EQ(grid->Hint, ids3[t]);
      EXPECT_EQ(grid->RowCount(), 3 + 100);
      EXPECT_TRUE(grid->Column(0).ReadOnly);
      EXPECT_FALSE(grid->Column(1).ReadOnly);
      for (int r = 0; r < 3; ++r) EXPECT_EQ(grid->Cells(0, r), Program->Original[static_cast<size_t>(r)]);
    }
    EXPECT_EQ(form->Grid(1)->Cells(1, 0), "应用");
    EXPECT_EQ(form->Grid(2)->Cells(1, 1), "Cancel");
    EXPECT_EQ(form->TabControl1->TabIndex(), 2);
    EXPECT_EQ(form->LangCombo->Count(), static_cast<int>(Locales.Entries.size()));

    // Its texts come from its own table, never from the program's active one.
    EXPECT_EQ(Shown(form->BtnAddLanguage), "添加语言");
    form->SetEditorLanguage("0409");
    form->Scene()->Layout();
    EXPECT_EQ(Shown(form->BtnAddLanguage), "Add Language");
    EXPECT_EQ(form->Caption(), "Language Translate  VELMORA INC.");
    form->SetEditorLanguage("0404");
    EXPECT_EQ(form->SpeedButton2->Text(), "取得/設定文字清單");

    EXPECT_EQ(vg::ActiveLangTable(), active);
    EXPECT_EQ(kovra::FormRegistry, registry);
  }
  EXPECT_EQ(vg::ActiveLangTable(), active);
  EXPECT_EQ(kovra::FormRegistry, registry);
  EXPECT_EQ(kovra::kxParentFormCount, parents);
  EXPECT_EQ(kovra::LangIDTable.get(), ids);
  EXPECT_EQ(kovra::LangIDTable->Count(), idCount);
  EXPECT_EQ(Program->Lang(), "0804");
}

// The buttons, the grid and the text list as a developer uses them, then the save.
TEST_F(TranslationEditorFormTest, EditingThroughTheWindowAndSaving) {
  auto form = Open();
  form->SetEditorLanguage("0409");

  form->LangCombo->SetItemIndex(3);  // German
  Click(*form, form->BtnAddLanguage);
  ASSERT_EQ(form->TabControl1->TabCount(), 4);
  EXPECT_EQ(form->TabControl1->TabIndex(), 3);
  EXPECT_EQ(form->TabItem(3)->TabWidth(), 150);

  form->LangCombo->SetItemIndex(4);  // no short ID
  Click(*form, form->BtnAddLanguage);
  EXPECT_NE(form->LastMessage().find("short ID"), std::string::npos);
  EXPECT_EQ(form->TabControl1->TabCount(), 4);

  // A text sorted into the middle: every grid shows it in its place, German's edit stays on OK.
  vg::TvgStringGrid* german = form->Grid(3);
  german->SelectCell(1, 2);
  ASSERT_TRUE(german->BeginEdit("Okay"));
  german->EndEdit(true);
  form->TBConstText->SetText("Copy");
  Click(*form, form->BTNADDConstText);
  for (size_t t = 0; t < 4; ++t) {
    EXPECT_EQ(form->Grid(t)->Cells(0, 2), "Copy") << t;
    EXPECT_EQ(form->Grid(t)->Cells(0, 3), "OK") << t;
  }
  EXPECT_EQ(german->Cells(1, 3), "Okay");
  EXPECT_EQ(form->Grid(1)->Cells(1, 0), "应用");

  // Delete Cancel (row 1) from the list.
  form->TabControl1->SetTabIndex(1);
  form->Grid(1)->SelectCell(0, 1);
  Click(*form, form->BTNDELCONSTTEXT);
  EXPECT_EQ(form->Grid(1)->Cells(0, 1), "Copy");
  EXPECT_EQ(form->Grid(1)->Cells(0, 3), "");

  // The text list of Simplified Chinese, edited in its popup and saved.
  *Host->ModalAction = [&](vg::TvgScene& AScene) {
    form->MemoTextList->SetText("Apply=应用程序\r\nCopy=复制\r\n");
    AScene.Layout();
    fakes::ClickAt(AScene, form->BtnSaveTextList);
  };
  Click(*form, form->SpeedButton2);
  EXPECT_FALSE(form->PopupTextList->IsOpen());
  EXPECT_EQ(form->Grid(1)->Cells(1, 0), "应用程序");
  EXPECT_EQ(form->Grid(1)->Cells(1, 1), "复制");
  EXPECT_EQ(form->Grid(1)->Cells(1, 2), "OK");
  *Host->ModalAction = nullptr;

  Click(*form, form->sbtnsavelanguagetofile);
  EXPECT_EQ(form->ModalResult, vcl::mrOk);
  vg::TvgLang back;
  ASSERT_TRUE(back.LoadFromFile(Temp.File("kx.local")));
  ASSERT_EQ(back.Resources.Count(), 4u);
  EXPECT_EQ(back.Original.Lines(), (std::vector<std::string>{"Apply", "Copy", "OK"}));
  EXPECT_EQ(back.Resources.Table(1).Lines(), (std::vector<std::string>{"Apply=应用程序", "Copy=复制", "OK=OK"}));
  EXPECT_EQ(back.Resources.Table(3).Lines(), (std::vector<std::string>{"OK=Okay"}));
}

// Every grid opens at its first row, also one whose tab is opened and a cell chosen in it
// before the tab was ever laid out.
TEST_F(TranslationEditorFormTest, GridsOpenAtTheTop) {
  for (int r = 0; r < 40; ++r) Program->Original.Add("Text " + std::to_string(100 + r));
  auto form = Open();
  for (size_t t = 0; t < 3; ++t) {
    form->TabControl1->SetTabIndex(static_cast<int>(t));
    form->Scene()->Layout();
    EXPECT_EQ(form->Grid(t)->Offset().Y, 0) << t;
  }
  auto again = Open();
  again->TabControl1->SetTabIndex(1);
  again->Grid(1)->SelectCell(1, 2);
  again->Scene()->Layout();
  EXPECT_EQ(again->Grid(1)->Offset().Y, 0);
  EXPECT_EQ(again->Grid(1)->TopRow(), 0);
  // A row below the view still scrolls into it.
  again->Grid(1)->SelectCell(1, 40);
  EXPECT_GT(again->Grid(1)->Offset().Y, 0);
}

// "Delete Item From List" takes the row the user chose; with none chosen in the open tab it
// deletes nothing, whatever was filled into the grids or chosen in another tab.
TEST_F(TranslationEditorFormTest, DeleteItemWithoutAChosenRowDeletesNothing) {
  auto form = Open();
  for (size_t t = 0; t < 3; ++t) EXPECT_EQ(form->Grid(t)->Row(), -1) << t;
  Click(*form, form->BTNDELCONSTTEXT);
  form->TBConstText->SetText("Copy");
  Click(*form, form->BTNADDConstText);
  form->TabControl1->SetTabIndex(0);
  form->Grid(0)->SelectCell(0, 1);
  form->TabControl1->SetTabIndex(1);
  Click(*form, form->BTNDELCONSTTEXT);
  EXPECT_EQ(Program->Original.Lines(), (std::vector<std::string>{"Apply", "Cancel", "Copy", "OK"}));
  EXPECT_EQ(form->Grid(1)->Cells(0, 0), "Apply");

  // The row chosen in the open tab goes.
  form->Grid(1)->SelectCell(0, 1);
  Click(*form, form->BTNDELCONSTTEXT);
  EXPECT_EQ(Program->Original.Lines(), (std::vector<std::string>{"Apply", "Copy", "OK"}));
}

// The language list may show another language than the open tab: Delete Language asks first,
// naming the open tab's language, and only Yes deletes it.
TEST_F(TranslationEditorFormTest, DeleteLanguageAsksNamingTheLanguageThatGoes) {
  auto form = Open();
  form->SetEditorLanguage("0409");
  form->LangCombo->SetItemIndex(3);  // German shows in the list
  form->TabControl1->SetTabIndex(1);
  for (const vg::TvgMsgDlgBtn answer : {vg::vgMbNo, vg::vgMbYes}) {
    const std::vector<std::string>& asked = AnswerPopups(answer);
    Click(*form, form->BtnDelet);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Delete the language \"Chinese (Simplified) (0804)\" and all of its translations?");
  }
  ASSERT_EQ(form->TabControl1->TabCount(), 2);
  EXPECT_EQ(form->TabItem(0)->Text(), "English");
  EXPECT_EQ(form->TabItem(1)->Text(), "Chinese (Traditional)");
  EXPECT_EQ(Program->Resources.IndexOf("0804"), -1);
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);

  // In the editor's own language.
  form->SetEditorLanguage("0804");
  const std::vector<std::string>& asked = AnswerPopups(vg::vgMbNo);
  Click(*form, form->BtnDelet);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "删除语言“English (0409)”及其全部译文吗？");
  EXPECT_EQ(form->TabControl1->TabCount(), 2);
}

// Closing by the border with unsaved changes asks whether to save them: Cancel keeps the
// editor open, No closes without writing, Yes writes and closes. Without changes (or after a
// save) it closes at once.
TEST_F(TranslationEditorFormTest, ClosingWithUnsavedChangesAsksWhetherToSave) {
  struct Case {
    vg::TvgMsgDlgBtn Answer;
    bool Closed;
    bool Written;
  } cases[] = {{vg::vgMbCancel, false, false}, {vg::vgMbNo, true, false}, {vg::vgMbYes, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(vg::TvgMessagePopup::CaptionOf(c.Answer));
    std::filesystem::remove(Temp.File("kx.local"));
    auto form = Open();
    form->SetEditorLanguage("0409");
    bool closed = false;
    form->OnClose = [&](vcl::TComponent*, vcl::TCloseAction&) { closed = true; };
    const std::vector<std::string>& asked = AnswerPopups(c.Answer);
    form->Close();
    EXPECT_TRUE(closed) << "nothing changed: no question";
    EXPECT_TRUE(asked.empty());

    // A translation typed and still being edited counts as a change.
    closed = false;
    vg::TvgStringGrid* grid = form->Grid(1);
    grid->SelectCell(1, 0);
    ASSERT_TRUE(grid->BeginEdit("应用更改"));
    form->Close();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "The translations were changed. Save them to the language file before closing?");
    EXPECT_EQ(closed, c.Closed);
    EXPECT_EQ(os::FileExists(Temp.File("kx.local")), c.Written);
    if (c.Written) {
      vg::TvgLang back;
      ASSERT_TRUE(back.LoadFromFile(Temp.File("kx.local")));
      EXPECT_EQ(back.Resources.Table(1).Value("Apply"), "应用更改");
    }
  }
  // After a save nothing is left to ask about.
  auto form = Open();
  form->Model()->SetTranslation(0, 0, "Apply now");
  const std::vector<std::string>& asked = AnswerPopups(vg::vgMbCancel);
  Click(*form, form->sbtnsavelanguagetofile);
  EXPECT_EQ(form->ModalResult, vcl::mrOk);
  form->Close();
  EXPECT_TRUE(asked.empty());
}

TEST_F(TranslationEditorFormTest, AFailedSaveKeepsTheEditorOpenWithAMessage) {
  FailingStore store(false);
  Files = &store;
  auto form = Open();
  form->SetEditorLanguage("0409");
  Click(*form, form->sbtnsavelanguagetofile);
  EXPECT_EQ(form->ModalResult, vcl::mrNone);
  EXPECT_NE(form->LastMessage().find("not saved"), std::string::npos) << form->LastMessage();
  EXPECT_FALSE(os::FileExists(Temp.File("kx.local")));
}

TEST_F(TranslationEditorFormTest, PagingButtonsShowEightTabsAtATime) {
  Locales.Entries.clear();
  Program->Resources.Clear();
  for (int i = 0; i < 11; ++i) {
    char id[5];
    std::snprintf(id, sizeof id, "%04X", 0x401 + i);
    Locales.Entries.push_back(Locale(id, id));
    Program->Resources.AddLang(id);
  }
  auto form = Open();
  auto shown = [&] {
    std::string s;
    for (size_t t = 0; t < 11; ++t) s += form->TabItem(t)->Visible() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shown(), "11111111000");
  Click(*form, form->BtnPrevPage);
  EXPECT_EQ(shown(), "11111111000");
  for (int i = 0; i < 4; ++i) Click(*form, form->BtnNextPage);
  EXPECT_EQ(form->Model()->FirstVisibleTab(), 3);
  EXPECT_EQ(shown(), "00011111111");
  Click(*form, form->BtnPrevPage);
  EXPECT_EQ(shown(), "00111111110");
  // Deleting the selected tab (after Yes) selects the one before it.
  form->TabControl1->SetTabIndex(5);
  AnswerPopups(vg::vgMbYes);
  Click(*form, form->BtnDelet);
  EXPECT_EQ(form->TabControl1->TabCount(), 10);
  EXPECT_EQ(form->TabControl1->TabIndex(), 4);
  EXPECT_EQ(Program->Resources.IndexOf("0406"), -1);
}

}  // namespace
