// The translation editor in its real window: opened the way a developer opens it (a designing
// language component switched on), over the delivered kx.local's texts and three languages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgGrid.h"
#include "platform/vg/vgTabControl.h"
#include "platform/vg/vgTextBox.h"
#include "shared/Languagetranslate.h"
#include "shared/kxLanguage.h"

namespace {

using kovra::TkxLanguage;
using kovra::TkxLanguageDesignForm;

TkxLanguageDesignForm* OpenEditor() {
  for (vcl::TForm* f : vcl::Application.Forms())
    if (auto* e = dynamic_cast<TkxLanguageDesignForm*>(f)) return e;
  return nullptr;
}

class TranslationEditorWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = (std::filesystem::temp_directory_path() / "kovra-editor-win").string() + "\\";
    std::filesystem::create_directories(FFolder);
    std::filesystem::remove(FFolder + kovra::kxLanguageFileName);
  }
  void TearDown() override {
    TkxLanguage::RunTranslationEditor = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(FFolder, ec);
  }

  // Switches a designing component on (which runs the editor modally) and calls AStep on the
  // open editor every 50 ms until it answers true or ATimeoutMs pass; then the editor is
  // closed with Cancel unless the step closed it.
  void RunWithEditor(TkxLanguage& ALang, const std::string& AEditorLanguage,
                     const std::function<bool(TkxLanguageDesignForm&)>& AStep, DWORD ATimeoutMs = 20000) {
    // The system's locales name the tabs, as the translator's tool gives them.
    kovra::InstallTranslationEditor({vcl::Application.Services().Locales, FFolder, nullptr, AEditorLanguage});
    vcl::TTimer timer;
    timer.SetInterval(50);
    const DWORD start = GetTickCount();
    bool done = false;
    timer.OnTimer = [&](vcl::TComponent*) {
      TkxLanguageDesignForm* editor = OpenEditor();
      if (!editor || done) return;
      if (GetTickCount() - start > ATimeoutMs) {
        ADD_FAILURE() << "the editor's steps did not finish";
        done = true;
      } else {
        done = AStep(*editor);
      }
      if (done && editor->ModalResult == vcl::mrNone) editor->ModalResult = vcl::mrCancel;
    };
    ALang.SetActive(true);
    timer.SetEnabled(false);
    EXPECT_TRUE(done);
    EXPECT_FALSE(ALang.Active());
    EXPECT_EQ(OpenEditor(), nullptr);
  }

  std::string FFolder;
};

// The delivered texts in three languages, in a component being designed.
std::unique_ptr<TkxLanguage> DesigningComponent() {
  auto lang = std::make_unique<TkxLanguage>(nullptr, kovra::TkxLanguageEnv{nullptr, "", true});
  EXPECT_TRUE(lang->LoadFromFile(os::ProgramFolder() + kovra::kxLanguageFileName));
  return lang;
}

TEST_F(TranslationEditorWinTest, OpensOverEveryTextAndSaves) {
  auto lang = DesigningComponent();
  ASSERT_EQ(lang->Resources.Count(), 3u);
  size_t texts = 0;
  RunWithEditor(*lang, "0409", [&](TkxLanguageDesignForm& E) {
    HWND window = reinterpret_cast<HWND>(E.Handle());
    if (!IsWindowVisible(window)) return false;
    texts = E.Model()->RowCount();
    // Every delivered text and the ten fixed ones, in each of the three tabs.
    EXPECT_GE(texts, 10u);
    for (const char* fixed : kovra::kxFixedTexts) EXPECT_TRUE(lang->Original.Contains(fixed)) << fixed;
    EXPECT_EQ(E.TabControl1->TabCount(), 3);
    for (size_t t = 0; t < 3; ++t) {
      EXPECT_EQ(E.Grid(t)->RowCount(), static_cast<int>(texts) + 100);
      EXPECT_EQ(E.Grid(t)->Cells(0, static_cast<int>(texts) - 1), lang->Original[texts - 1]);
    }
    EXPECT_FALSE(E.TabItem(1)->Text().empty());  // the system's name of the language
    // A bordered window with the client area the editor is laid out for, titled in English.
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 930);
    EXPECT_EQ(client.bottom, 508);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME);
    wchar_t caption[128] = {};
    GetWindowTextW(window, caption, 128);
    EXPECT_EQ(os::Narrow(caption), "Language Translate  VELMORA INC.");

    E.TBConstText->SetText("A text added in the editor");
    E.BTNADDConstTextClick();
    E.sbtnsavelanguagetofileClick();
    EXPECT_EQ(E.LastMessage(), "");
    EXPECT_EQ(E.ModalResult, vcl::mrOk);
    return true;
  });
  // Saved beside (not over) the delivered file, then read back whole.
  vg::TvgLang back;
  ASSERT_TRUE(back.LoadFromFile(FFolder + kovra::kxLanguageFileName));
  EXPECT_EQ(back.Original.Count(), texts + 1);
  EXPECT_TRUE(back.Original.Contains("A text added in the editor"));
  ASSERT_EQ(back.Resources.Count(), 3u);
  EXPECT_EQ(back.Resources.Name(1), "0804");
  EXPECT_FALSE(std::filesystem::exists(FFolder + kovra::kxLanguageFileName + ".new"));

  // A second save replaces the first file.
  auto again = DesigningComponent();
  RunWithEditor(*again, "0409", [&](TkxLanguageDesignForm& E) {
    E.sbtnsavelanguagetofileClick();
    EXPECT_EQ(E.LastMessage(), "");
    return true;
  });
  vg::TvgLang second;
  ASSERT_TRUE(second.LoadFromFile(FFolder + kovra::kxLanguageFileName));
  EXPECT_FALSE(second.Original.Contains("A text added in the editor"));
}

// For a look at the editor: with KOVRA_CAPTURE_SHOTS set to a folder, the editor stays up over
// the delivered languages in English and in Simplified Chinese until "<name>.done" appears
// there (a screen shot taken from outside), announced by "<name>.ready".
TEST_F(TranslationEditorWinTest, StaysUpForScreenShots) {
  const char* folder = std::getenv("KOVRA_CAPTURE_SHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "KOVRA_CAPTURE_SHOTS not set";
  for (const char* language : {"0409", "0804"}) {
    const std::string name = std::string(folder) + "/translation-editor-" + language;
    auto lang = DesigningComponent();
    bool announced = false;
    RunWithEditor(*lang, language, [&](TkxLanguageDesignForm& E) {
      if (!IsWindowVisible(reinterpret_cast<HWND>(E.Handle()))) return false;
      if (!announced) {
        if (E.TabControl1->TabCount() < 2) {
          ADD_FAILURE() << "the delivered kx.local was not read: no tabs to show";
          return true;
        }
        E.TabControl1->SetTabIndex(1);
        E.Grid(1)->SelectCell(1, 2);
        E.TBConstText->SetText("Wheel Down(Mouse)");
        std::filesystem::remove(name + ".done");
        if (FILE* f = std::fopen((name + ".ready").c_str(), "w")) std::fclose(f);
        announced = true;
      }
      return std::filesystem::exists(name + ".done");
    }, 120000);
  }
}

}  // namespace
