// The delivered kx.local against what the programs' windows show, and the way from the
// readable source to kx.local and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "configurator/MouseSettingMain.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeInput.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeShell.h"
#include "kxtranslateCollect.h"
#include "kxtranslateSource.h"
#include "monitor/KovraExMonitorMain.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgLang.h"

namespace {

using namespace kovra;
using namespace kovra::translation;

std::string ReadFile(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string TempFolderPath() { return std::filesystem::temp_directory_path().string() + "/"; }

bool Contains(const std::vector<std::string>& AList, const std::string& AText) {
  return std::find(AList.begin(), AList.end(), AText) != AList.end();
}

TSource ParseOrFail(const std::string& AText) {
  TSource source;
  std::string error;
  EXPECT_TRUE(ParseSource(AText, "test", source, error)) << error;
  return source;
}

// ---- Every text a window shows is translated ------------------------------------------------

TEST(TranslationCoverage, CollectionReachesEveryKindOfText) {
  const std::vector<std::string> texts = CollectProgramTexts(TempFolderPath());
  // One text of each way a text reaches the screen: if the collection loses one way, the
  // coverage below would pass without looking at those texts.
  const char* const expected[] = {
      "About Kovra Mouse Driver",     // the monitor form's caption
      "Kovra Advanced Mouse Driver",  // the tray icon's hint
      "Exit",                         // the tray menu's items
      MonitorVersionText,             // the about box's scene
      MonitorTitle,                   // the monitor's application title
      DeviceArrivalText,              // the balloon
      "kxHook.dll can not be found!", // the message box of a missing hook library
      "Apply",                        // the configurator's scene
      "Lock PC",                      // the function menu's sub-menus
      ConfigTitle,                    // the configurator's application title
      "Warning!",                     // the message popups: caption,
      ProfileNotStoredText,           // text
      "Yes",                          // and buttons
      "Please enter a single key, it can be a any key on the keyboard",  // the single-key dialog
      "Cancel",                       // the key dialogs' buttons
      "Wheel Down(Mouse)",            // the fixed texts
  };
  for (const char* t : expected) EXPECT_TRUE(Contains(texts, t)) << "not collected: \"" << t << "\"";
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end()) << "a text collected twice";
}

TEST(TranslationCoverage, DeliveredLanguageFileTranslatesEveryCollectedText) {
  vg::TvgLang delivered;
  ASSERT_TRUE(delivered.LoadFromFile(std::string(KOVRA_BUILD_BIN_DIR) + "/kx.local"));
  ASSERT_GE(delivered.Resources.Count(), 3u);
  EXPECT_EQ(delivered.Resources.Name(0), "0409");
  EXPECT_EQ(delivered.Resources.Name(1), "0804");
  EXPECT_EQ(delivered.Resources.Name(2), "0404");

  std::vector<std::string> untranslated;
  for (const std::string& text : CollectProgramTexts(TempFolderPath())) {
    if (!delivered.Original.Contains(text)) untranslated.push_back("\"" + text + "\" (not in the file)");
    for (size_t k = 1; k < 3; ++k)
      if (delivered.Resources.Table(k).Value(text).empty())
        untranslated.push_back("\"" + text + "\" (" + delivered.Resources.Name(k) + ")");
  }
  std::string list;
  for (const std::string& u : untranslated) list += "\n  " + u;
  EXPECT_TRUE(untranslated.empty()) << "untranslated texts; add them to data/translations.txt:" << list;
}

TEST(TranslationCoverage, DesigningStartsNothingAndTouchesNoSystemState) {
  // Whatever the forms would take from the application goes to recording stand-ins here.
  fakes::FakeRegistry registry;
  fakes::FakeShell shell;
  fakes::FakeInput input;
  fakes::TFakeDialogs dialogs;
  os::TPlatformServices services = vcl::Application.Services();
  services.Registry = &registry;
  services.Shell = &shell;
  services.Input = &input;
  services.Dialogs = &dialogs;
  services.Libraries = nullptr;
  const os::TPlatformServices before = vcl::Application.UseServices(services);
  const size_t registered = FormRegistry.size();
  const size_t forms = vcl::Application.Forms().size();
  {
    TDesignedForms designed(TempFolderPath());
    std::unique_ptr<TkxLanguage> lang = CreateDesignLanguage(std::string());
    CollectAndEdit(designed, *lang);
    EXPECT_FALSE(designed.Monitor().HandleAllocated()) << "the monitor's window was made";
    EXPECT_FALSE(designed.Configurator().HandleAllocated()) << "the configurator's window was made";
    EXPECT_FALSE(designed.Monitor().TrayIcon1->Visible());
    EXPECT_FALSE(designed.Configurator().ProfileModified);
    EXPECT_EQ(FormRegistry.size(), registered + 2);
  }
  vcl::Application.UseServices(before);
  EXPECT_EQ(registry.OpenCount, 0);
  EXPECT_EQ(registry.WriteCount, 0);
  EXPECT_EQ(shell.OpenCount, 0);
  EXPECT_EQ(input.EventCount, 0u);
  EXPECT_TRUE(dialogs.Shown.empty());
  EXPECT_EQ(FormRegistry.size(), registered);
  EXPECT_EQ(vcl::Application.Forms().size(), forms);
}

// ---- The readable source and kx.local -------------------------------------------------------

TEST(TranslationSource, DeliveredSourceRoundTripsThroughTheLanguageFile) {
  const std::string text = ReadFile(std::string(KOVRA_TEST_DATA_DIR) + "/translations.txt");
  const TSource source = ParseOrFail(text);
  std::string error;
  ASSERT_TRUE(CheckComplete(source, "translations.txt", error)) << error;
  vg::TvgLang built;
  BuildLanguage(source, built);
  // What the build delivers is what the source says.
  EXPECT_EQ(built.SaveToBytes(), [] {
    vg::TvgLang delivered;
    delivered.LoadFromFile(std::string(KOVRA_BUILD_BIN_DIR) + "/kx.local");
    return delivered.SaveToBytes();
  }());

  vg::TvgLang loaded;
  const std::vector<uint8_t> bytes = built.SaveToBytes();
  ASSERT_TRUE(loaded.LoadFromBytes(bytes.data(), bytes.size()));
  TSource back;
  ASSERT_TRUE(SourceFromLanguage(loaded, &source, back, error)) << error;
  // Unchanged translations give the source back as written, comments and order included.
  EXPECT_EQ(WriteSource(back), text);
  vg::TvgLang again;
  BuildLanguage(ParseOrFail(WriteSource(back)), again);
  EXPECT_EQ(again.SaveToBytes(), bytes);
}

// A file as the editor saves it after edits, brought back into a source.
TEST(TranslationSource, EditedFileComesBackIntoTheSource) {
  const std::string sourceText =
      "# Header\n"
      "\n"
      "# ---- Section A\n"
      "[Apply]\n0804=应用\n0404=套用\n"
      "\n"
      "[Gone]\n0804=旧\n0404=舊\n"
      "\n"
      "# ---- Section B\n"
      "[Zoom]\n0804=缩放\n0404=縮放\n";
  const TSource source = ParseOrFail(sourceText);
  vg::TvgLang file;
  BuildLanguage(source, file);
  // In the editor: "Apply" retranslated, "Gone" deleted, "New text" added and translated in
  // one language only, English of "Zoom" reworded, and a fourth language added.
  // The editor saves only the rows of the texts it lists, and shows English as the text itself.
  file.Original.Delete(static_cast<size_t>(file.Original.IndexOf("Gone")));
  for (size_t k = 0; k < file.Resources.Count(); ++k) file.Resources.Table(k).SetValue("Gone", "");
  file.Original.Add("New text");
  file.Resources.Table(0).SetValue("New text", "New text");
  file.Resources.Table(1).SetValue("Apply", "应用设置");
  file.Resources.Table(1).SetValue("New text", "新文本");
  file.Resources.Table(0).SetValue("Zoom", "Zoom in");
  file.Resources.AddLang("0411").SetValue("Apply", "適用");

  TSource back;
  std::string error;
  ASSERT_TRUE(SourceFromLanguage(file, &source, back, error)) << error;
  const std::string written = WriteSource(back);
  EXPECT_EQ(written,
            "# Header\n"
            "\n"
            "# ---- Section A\n"
            "[Apply]\n0804=应用设置\n0404=套用\n0411=適用\n"
            "\n"
            "\n"
            "# ---- Section B\n"
            "[Zoom]\n0409=Zoom in\n0804=缩放\n0404=縮放\n"
            "\n"
            "# ---- New texts: brought back from a saved kx.local; move them to their section ----------------\n"
            "[New text]\n0804=新文本\n");
  EXPECT_EQ(Untranslated(back), std::vector<std::string>{"New text (0404)"});
  EXPECT_FALSE(CheckComplete(back, "back", error));
  EXPECT_NE(error.find("\"New text\" has no 0404 translation"), std::string::npos) << error;

  // Once translated, the source builds the file it came from.
  back.Blocks.back().Set("0404", "新文字");
  file.Resources.Table(2).SetValue("New text", "新文字");
  vg::TvgLang rebuilt;
  BuildLanguage(ParseOrFail(WriteSource(back)), rebuilt);
  EXPECT_EQ(rebuilt.SaveToBytes(), file.SaveToBytes());
}

TEST(TranslationSource, RejectsWhatCannotBecomeTheLanguageFile) {
  struct TCase {
    const char* Text;
    const char* Error;
  } const cases[] = {
      {"[A]\n0804=a\n0404=a\n[A]\n0804=b\n0404=b\n", "listed twice (first at line 1)"},
      {"[A=B]\n0804=a\n0404=a\n", "cannot contain \"=\""},
      {"[A]\n0804=\n0404=a\n", "empty translation"},
      {"[A]\nzh=a\n", "not a language id"},
      {"0804=a\n", "before the first [original text]"},
      {"[A]\n0804=a\n\n0404=a\n", "after a comment or blank line"},
      {"[A\n", "without a closing"},
      {"[A]\n0804=a\n0804=b\n", "second 0804 translation"},
  };
  for (const TCase& c : cases) {
    TSource source;
    std::string error;
    EXPECT_FALSE(ParseSource(c.Text, "src", source, error)) << c.Text;
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Text << " gave: " << error;
  }

  // A file whose languages are in another order would make the programs' stored index point
  // at another language.
  vg::TvgLang reordered;
  reordered.Original.Add("A");
  for (const char* id : {"0409", "0404", "0804"}) reordered.Resources.AddLang(id).SetValue("A", "a");
  TSource back;
  std::string error;
  EXPECT_FALSE(SourceFromLanguage(reordered, nullptr, back, error));
  EXPECT_NE(error.find("0409, 0404, 0804"), std::string::npos) << error;
}

}  // namespace
