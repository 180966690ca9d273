#include "configurator/MouseSettingMain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/FakeCursors.h"
#include "fakes/FakeLocales.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSceneHost.h"
#include "fakes/FakeShell.h"
#include "platform/vcl/Headless.h"
#include "platform/vg/vgLang.h"

namespace {

using namespace kovra;

// A stand-in for the monitor's window: the configurator finds it by class name.
class TMonitorStub : public vcl::TForm {
 public:
  explicit TMonitorStub(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {}
  std::string ClassName() const override { return MonitorWindowClass; }
};

class MouseSettingMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::SetWidgetSet(&FWidgets);
    FFolder = (std::filesystem::temp_directory_path() /
               ("kovra-config-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                  .string() +
              "/";
    std::filesystem::remove_all(FFolder);
    std::filesystem::create_directories(FFolder);
    FLocales.Entries = {{"409", "0409", "English", "English", true},
                        {"804", "0804", "Chinese (Simplified)", "简体中文", true},
                        {"404", "0404", "Chinese (Traditional)", "繁體中文", true}};
    WriteLanguageFile({"0409", "0804", "0404"});
  }
  void TearDown() override {
    vcl::Application.DestroyForms();
    FMonitor.reset();
    FDM.reset();
    vg::ActivateLangTable(nullptr);
    vcl::SetWidgetSet(nullptr);
    std::filesystem::remove_all(FFolder);
  }

  void WriteLanguageFile(const std::vector<std::string>& AIds) {
    vg::TvgLang lang;
    lang.Original.Add("Mouse Setting");
    for (const std::string& id : AIds) {
      auto& table = lang.Resources.AddLang(id);
      if (id == "0804") table.SetValue("Mouse Setting", "鼠标设置");
    }
    ASSERT_TRUE(lang.SaveToFile(FFolder + kxLanguageFileName));
  }

  void StartMonitor() { FMonitor = vcl::MakeForm<TMonitorStub>(nullptr); FMonitor->HandleNeeded(); }

  TKovraMouseSetting& Start(int ACurrentLanguage = 0) {
    FDM = std::make_unique<TDM>(nullptr, TDMServices{&FReg, &FCursors, FFolder, [] { return std::string("0409"); }});
    FDM->FAllProfileSettingInfo.CurrentLanguage = static_cast<uint8_t>(ACurrentLanguage);
    vcl::Application.Initialize();
    TConfiguratorEnv env;
    env.DM = FDM.get();
    env.Shell = &FShell;
    env.Folder = FFolder;
    env.Language.Locales = &FLocales;
    env.Language.Folder = FFolder;
    env.CreateSceneHost = [](vg::TvgScene& AScene, vcl::TForm&) -> std::unique_ptr<vg::TvgSceneHost> {
      return std::make_unique<fakes::TFakeSceneHost>(&AScene);
    };
    FForm = vcl::Application.CreateForm<TKovraMouseSetting>(std::move(env));
    return *FForm;
  }

  int QueuedProfileChanged() const {
    int n = 0;
    for (const auto& queued : FWidgets.Queue()) n += queued.Message.Msg == WM_PROFILECHANGED;
    return n;
  }

  // The language setting as stored in the registry, read back through a fresh data module.
  int StoredLanguage() {
    TDM reread(nullptr, TDMServices{&FReg, &FCursors, FFolder, [] { return std::string("0409"); }});
    return reread.FAllProfileSettingInfo.CurrentLanguage;
  }

  vcl::THeadlessWidgetSet FWidgets;
  fakes::FakeRegistry FReg;
  fakes::FakeCursors FCursors;
  fakes::FakeLocales FLocales;
  fakes::TEventLog FShellLog;
  fakes::FakeShell FShell{&FShellLog};
  std::unique_ptr<TDM> FDM;
  vcl::TFormPtr<TMonitorStub> FMonitor;
  std::string FFolder;
  TKovraMouseSetting* FForm = nullptr;
};

TEST_F(MouseSettingMainTest, WindowIsABorderlessCentredFormOfItsClass) {
  TKovraMouseSetting& form = Start();
  const auto* window = FWidgets.Window(form.Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Params.ClassName, "TKovraMouseSetting");
  EXPECT_EQ(window->Params.Caption, "Kovra Mouse Setting");
  EXPECT_EQ(window->Params.BorderStyle, vcl::TBorderStyle::None);
  EXPECT_TRUE(window->Params.CenterOnScreen);
  EXPECT_TRUE(window->Params.Layered);
  EXPECT_EQ(window->Params.Bounds.Width, 695);
  EXPECT_EQ(window->Params.Bounds.Height, 534);
  EXPECT_TRUE(form.vgScene1->Transparency);
  EXPECT_NE(form.SceneHost(), nullptr);
}

TEST_F(MouseSettingMainTest, LayoutPutsEveryPartAtItsSize) {
  TKovraMouseSetting& form = Start();
  form.vgScene1->Layout();
  struct Case {
    const char* Name;
    vg::TvgRect Expected;  // scene coordinates
  };
  // Inner area: (37, 30) to (657, 496); the right column starts at 37 + 161 + 5.
  const Case cases[] = {
      {"MainBackRect", vg::TvgRect::FromSize(0, 0, 695, 534)},
      {"BackRectInner", vg::TvgRect::FromSize(37, 30, 620, 466)},
      {"RectLeftButtonList", vg::TvgRect::FromSize(37, 30, 161, 466)},
      {"RectMouseLayout", vg::TvgRect::FromSize(37, 346, 161, 130)},
      {"RectSplit", vg::TvgRect::FromSize(198, 30, 5, 466)},
      {"RectRightClient", vg::TvgRect::FromSize(203, 30, 454, 466)},
      {"RectTop", vg::TvgRect::FromSize(203, 30, 454, 28)},
      {"BSBTNClose", vg::TvgRect::FromSize(657 - 5 - 36, 30, 36, 23)},
      {"BSBTNMinimize", vg::TvgRect::FromSize(657 - 5 - 36 - 31, 30, 31, 23)},
      {"PopupBoxLanguage", vg::TvgRect::FromSize(657 - 41 - 31 - 30 - 90, 35, 90, 18)},
      {"RectBottom", vg::TvgRect::FromSize(203, 457, 454, 39)},
      {"BSBTNCancel", vg::TvgRect::FromSize(657 - 10 - 100, 457, 100, 39)},
      {"BSBTNOK", vg::TvgRect::FromSize(657 - 110 - 100, 457, 100, 39)},
      {"BSBTNRestoreAll", vg::TvgRect::FromSize(657 - 210 - 133, 457, 133, 39)},
      {"GroupBox1", vg::TvgRect::FromSize(203, 68, 449, 175)},
      {"GroupBox2", vg::TvgRect::FromSize(203, 253, 449, 204)},
      {"RectButton1", vg::TvgRect::FromSize(37, 80, 161, 35)},
      {"BSBTN1", vg::TvgRect::FromSize(37, 80, 161, 27)},
      {"BSBTN5", vg::TvgRect::FromSize(37, 80 + 3 * 35, 161, 27)},
      {"BSBTN4", vg::TvgRect::FromSize(37, 80 + 4 * 35, 161, 27)},
      {"BSBTN7", vg::TvgRect::FromSize(37, 80 + 6 * 35, 161, 27)},
      {"LabelDefaultWaringBasePos", vg::TvgRect::FromSize(-1, 30, 695, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* object = dynamic_cast<vg::TvgVisualObject*>(form.Root1->FindName(c.Name));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->AbsoluteRect(), c.Expected);
  }
  EXPECT_FALSE(form.RectButtons[7]->Visible()) << "the eighth row is hidden";
  EXPECT_FALSE(form.BSBTNHelp->Visible());
  EXPECT_EQ(form.ButtonControls[3], form.BSBTN4);
  EXPECT_EQ(form.ButtonControls[4], form.BSBTN5);
  EXPECT_EQ(form.ButtonControls[8], nullptr);
}

TEST_F(MouseSettingMainTest, EmptyAreasDragTheWindowAndButtonsDoNot) {
  TKovraMouseSetting& form = Start();
  auto* host = static_cast<fakes::TFakeSceneHost*>(form.SceneHost());
  form.vgScene1->Layout();
  const vg::TvgPoint empty[] = {{5, 5}, {20, 300}, {400, 150}, {100, 20}, {300, 470}};
  for (const vg::TvgPoint& p : empty) {
    form.vgScene1->MouseDown(vg::mbLeft, vg::ssLeft, p.X, p.Y);
    form.vgScene1->MouseUp(vg::mbLeft, 0, p.X, p.Y);
  }
  EXPECT_EQ(host->DragCalls, 5);
  const vg::TvgPoint close = form.BSBTNClose->AbsoluteRect().Center();
  form.vgScene1->MouseDown(vg::mbLeft, vg::ssLeft, close.X, close.Y);
  EXPECT_EQ(host->DragCalls, 5);
}

TEST_F(MouseSettingMainTest, StartupStartsTheMonitorFromItsFolderOnlyWhenItIsNotRunning) {
  Start();
  EXPECT_EQ(FShellLog, (fakes::TEventLog{"open " + FFolder + "KovraMonitorEx.exe in " + FFolder}));
  EXPECT_EQ(QueuedProfileChanged(), 0) << "no monitor window, nothing posted";

  vcl::Application.DestroyForms();
  FShellLog.clear();
  StartMonitor();
  Start();
  EXPECT_TRUE(FShellLog.empty());
  EXPECT_EQ(FWidgets.Foreground, FMonitor->Handle());
  EXPECT_EQ(QueuedProfileChanged(), 1) << "the start stores the language once and tells the monitor";
}

TEST_F(MouseSettingMainTest, LanguageBoxShowsNativeNamesAndStartsOnTheStoredLanguage) {
  struct Case {
    int Stored;
    int ExpectedItem;
    int ExpectedStored;
  };
  // A stored index of 3 or more shows English and stores its index.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 0, 0}, {200, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    TKovraMouseSetting& form = Start(c.Stored);
    EXPECT_EQ(form.PopupBoxLanguage->Items(), (std::vector<std::string>{"English", "简体中文", "繁體中文"}));
    EXPECT_EQ(form.PopupBoxLanguage->ItemIndex(), c.ExpectedItem);
    EXPECT_EQ(StoredLanguage(), c.ExpectedStored);
    vcl::Application.DestroyForms();
    FDM.reset();
  }
}

TEST_F(MouseSettingMainTest, ChoosingChineseStoresItTranslatesAndTellsTheMonitor) {
  StartMonitor();
  TKovraMouseSetting& form = Start();
  EXPECT_EQ(FWidgets.ApplicationTitle, "Mouse Setting");
  const int before = QueuedProfileChanged();
  form.ProfileModified = true;
  form.PopupBoxLanguage->SetItemIndex(1);
  EXPECT_EQ(FDM->FAllProfileSettingInfo.CurrentLanguage, 1);
  EXPECT_EQ(StoredLanguage(), 1) << "the language is saved at once";
  EXPECT_EQ(form.kxLanguage1->Lang(), "0804");
  EXPECT_EQ(FWidgets.ApplicationTitle, "鼠标设置");
  EXPECT_EQ(QueuedProfileChanged(), before + 1);
  EXPECT_TRUE(form.ProfileModified) << "a language change is no profile edit";
}

TEST_F(MouseSettingMainTest, LanguagesMissingFromTheFileChangeNothing) {
  // The file lacks Traditional Chinese and lists a fourth language the system knows.
  WriteLanguageFile({"0409", "0804", "0407"});
  FLocales.Entries.push_back({"407", "0407", "German", "Deutsch", true});
  StartMonitor();
  TKovraMouseSetting& form = Start(1);
  ASSERT_EQ(form.PopupBoxLanguage->Items().size(), 3u);
  const int posted = QueuedProfileChanged();
  form.PopupBoxLanguage->SetItemIndex(2);  // stands for "0404", which the file lacks
  EXPECT_EQ(FDM->FAllProfileSettingInfo.CurrentLanguage, 1);
  EXPECT_EQ(StoredLanguage(), 1);
  EXPECT_EQ(QueuedProfileChanged(), posted);
}

TEST_F(MouseSettingMainTest, WithoutALanguageFileTheBoxStaysEmptyAndNothingIsPosted) {
  std::filesystem::remove(FFolder + kxLanguageFileName);
  StartMonitor();
  TKovraMouseSetting& form = Start(1);
  EXPECT_TRUE(form.PopupBoxLanguage->Items().empty());
  EXPECT_EQ(QueuedProfileChanged(), 0);
}

TEST_F(MouseSettingMainTest, KeysInTheLanguageBoxChangeNothing) {
  TKovraMouseSetting& form = Start();
  form.PopupBoxLanguage->SetFocus();
  for (uint16_t key : {vg::vgKeyDown, vg::vgKeyUp, vg::vgKeyReturn, uint16_t('C')}) {
    uint16_t k = key;
    char32_t ch = key;
    form.vgScene1->KeyDown(k, ch, 0);
  }
  EXPECT_EQ(form.PopupBoxLanguage->ItemIndex(), 0);
  EXPECT_FALSE(form.PopupBoxLanguage->IsOpen());
}

TEST_F(MouseSettingMainTest, ConfigCloseCloseButtonAndDiscardEndTheProgramWithoutSaving) {
  for (const char* way : {"WM_CONFIGCLOSE", "BSBTNClose", "BSBTNCancel"}) {
    SCOPED_TRACE(way);
    TKovraMouseSetting& form = Start();
    form.ProfileModified = true;
    FDM->FProfile.ConfigInfo.PointerSpeed = 17;  // an unapplied edit
    const std::string way_ = way;
    if (way_ == "WM_CONFIGCLOSE") {
      vcl::PostMessageTo(form.Handle(), WM_CONFIGCLOSE, 0, 0);
      vcl::Application.ProcessMessages();
    } else {
      static_cast<vg::TvgBitmapStateButton*>(form.Root1->FindName(way))->Click();
      vcl::Application.ProcessMessages();
    }
    EXPECT_TRUE(vcl::Application.Terminated());
    TDM reread(nullptr, TDMServices{&FReg, &FCursors, FFolder, [] { return std::string("0409"); }});
    EXPECT_NE(reread.FProfile.ConfigInfo.PointerSpeed, 17);
    vcl::Application.DestroyForms();
    FDM.reset();
  }
}

TEST_F(MouseSettingMainTest, MinimiseButtonMinimisesTheApplication) {
  TKovraMouseSetting& form = Start();
  form.BSBTNMinimize->Click();
  EXPECT_TRUE(FWidgets.ApplicationMinimized);
}

TEST_F(MouseSettingMainTest, SetDataRunsTheButtonCommandBeforeTheSpeedCommand) {
  TKovraMouseSetting& form = Start();
  std::vector<std::string> order;
  auto& commands = form.kxCommandSetting1->Commands();
  ASSERT_EQ(commands.Count(), 6);
  commands.Find("SetMouseParam")->OnExecute = [&](TkxGetSet, void* ABuffer, uint32_t ASize) {
    EXPECT_EQ(ABuffer, &FDM->FProfile);
    EXPECT_EQ(ASize, sizeof(TMouseProfileInfoEx));
    order.push_back("SetMouseParam");
  };
  commands.Find("SetButton")->OnExecute = [&](TkxGetSet, void*, uint32_t) { order.push_back("SetButton"); };
  form.RefreshFromProfile();
  EXPECT_EQ(order, (std::vector<std::string>{"SetButton", "SetMouseParam"}));
  EXPECT_EQ(form.SelectedButtonIndex, 0);
  EXPECT_TRUE(form.BSBTN1->IsPressed());
}

}  // namespace
