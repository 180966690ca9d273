/*
 * Tests for the configurator's main window, TKovraMouseSetting, run without a screen against fakes
 * for the widget set, registry, shell, locales, programs, file dialogs and system mouse. SetUp
 * writes a three-language file into a fresh folder. Start then builds a TDM data module over the
 * fake registry, and after it the form, whose environment takes its key dialogs, system mouse and
 * optional programs and file dialogs from the fixture. Tests see what was stored by reading the
 * registry back through a second TDM. They see what reached the monitor by counting
 * WM_PROFILECHANGED messages in the fake widget set's queue. ButtonPageTest adds helpers that
 * choose menu functions, answer message popups and compare profile images; ProfilesPageTest adds
 * programs and file dialogs for the per-profile controls.
 */
#include "configurator/MouseSettingMain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/FakeCursors.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakePrograms.h"
#include "fakes/FakeLocales.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSceneHost.h"
#include "fakes/FakeShell.h"
#include "fakes/HeadlessConfigurator.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/vg/vgLang.h"
#include "shared/kxProfileFile.h"
#include "shared/kxProfileSlots.h"
#include "RecordingSystemMouse.h"
#include "TempFolder.h"

namespace {

using namespace kovra;

// A stand-in for the monitor's window: the configurator finds it by class name.
class TMonitorStub : public vcl::TForm {
 public:
  explicit TMonitorStub(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {}
  // Returning MonitorWindowClass is what lets a lookup by class name match this form; StartMonitor
  // also creates its handle, because a form without a window cannot be found.
  std::string ClassName() const override { return MonitorWindowClass; }
};

// Every test builds its own form through Start. A test that starts more than once must call
// DestroyForms and reset FDM between the starts, in that order, as the loops below do.
class MouseSettingMainTest : public ::testing::Test, protected fakes::TConfiguratorFakes {
 protected:
  // The widget set is installed before anything else, so every form created later uses it. The
  // language file lists the same three ids the language box shows: 0409, 0804 and 0404.
  void SetUp() override {
    fakes::UseWidgetSet(&Widgets);
    // Each test gets its own folder, so one test's language file, profiles and exports never reach
    // another; TearDown removes it.
    FFolder = kovra::test::FreshFolderForThisTest("kovra-config-test-");
    UseThreeLanguages();
    WriteLanguageFile({"0409", "0804", "0404"});
  }
  // The order matters. The forms go first, because the form was handed FDM.get() through its
  // environment and may still use it; then the monitor and the data module. The language table is
  // dropped so the next test starts from the original texts. The widget set is removed only after
  // every window is gone.
  void TearDown() override {
    vcl::Application.DestroyForms();
    FMonitor.reset();
    FDM.reset();
    vg::ActivateLangTable(nullptr);
    fakes::UseWidgetSet(nullptr);
    std::filesystem::remove_all(FFolder);
  }

  // Builds a vg::TvgLang that holds three original texts and a table for each id. Only 0804 gets
  // translations, so the other languages show the originals;
  // TheWindowsTitlesFollowEveryLanguageChange relies on this for position 2. An ASSERT failing
  // here returns only from this helper, not from the test.
  void WriteLanguageFile(const std::vector<std::string>& AIds) {
    vg::TvgLang lang;
    lang.Original.Add("Mouse Setting");
    lang.Original.Add("Kovra Mouse Setting");
    lang.Original.Add("Switch Window");
    for (const std::string& id : AIds) {
      // A table is added for every id, even one without values: being listed in the file is what
      // makes a language available.
      auto& table = lang.Resources.AddLang(id);
      if (id == "0804") {
        table.SetValue("Mouse Setting", "鼠标设置");
        table.SetValue("Kovra Mouse Setting", "Kovra 鼠标设置");
        table.SetValue("Switch Window", "切换窗口");
      }
    }
    // The form reads this file when it is created. A second call, as in
    // LanguagesMissingFromTheFileChangeNothing, overwrites the file SetUp wrote, so it must come
    // before Start.
    ASSERT_TRUE(lang.SaveToFile(FFolder + kxLanguageFileName));
  }

  // The handle is created at once so the window already exists when Start looks for a running
  // monitor. A started monitor means no shell "open", and it receives the WM_PROFILECHANGED posts.
  void StartMonitor() { FMonitor = vcl::MakeForm<TMonitorStub>(nullptr); FMonitor->HandleNeeded(); }

  // The data module is built first and its language set before the form exists, because the form
  // picks the stored language when it is created. The returned reference stays valid until
  // DestroyForms; FForm keeps the same pointer for the helpers.
  TKovraMouseSetting& Start(int ACurrentLanguage = 0) {
    FDM = std::make_unique<TDM>(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
    // The cast keeps 0..255 as they are, so the language test's stored 200 reaches the form
    // unchanged and is then shown as English.
    FDM->FAllProfileSettingInfo.CurrentLanguage = static_cast<uint8_t>(ACurrentLanguage);
    // Called on every Start, including the repeated starts within one test after DestroyForms.
    vcl::Application.Initialize();
    TConfiguratorEnv env = fakes::FakeConfiguratorEnv(FDM.get(), &Shell, &Locales, FFolder);
    // The user's side of the key dialogs; unset: cancelled.
    env.RunSingleKeyDialog = [this](TSINGLEKEYINFO& AKey) {
      // The lambdas read FSingleKeyDialog and FComboKeyDialog only when a dialog runs, so a test
      // may set or replace them after Start. Left unset, the dialog reports mrCancel and the
      // record stays as it was.
      return FSingleKeyDialog ? FSingleKeyDialog(AKey) : vcl::mrCancel;
    };
    env.RunComboKeyDialog = [this](TCOMBOKEYINFO& ACombo) {
      return FComboKeyDialog ? FComboKeyDialog(ACombo) : vcl::mrCancel;
    };
    env.SystemMouse = &FSystemMouse;
    env.StartSpeedRun = TkxThread::ThreadCallFunction;
    // Both stay null except in ProfilesPageTest, whose SetUp fills them before any Start.
    env.Programs = FProgramsEnv;
    env.FileDialogs = FFileDialogsEnv;
    // The environment is moved into the form, which the application owns; FForm is left dangling
    // by DestroyForms until the next Start.
    FForm = vcl::Application.CreateForm<TKovraMouseSetting>(std::move(env));
    return *FForm;
  }

  // Each queued message adds 1 when its Msg is WM_PROFILECHANGED, because the bool comparison
  // converts to 0 or 1. Tests compare counts taken before and after an action, since Start itself
  // posts one when a monitor window exists.
  int QueuedProfileChanged() const {
    int n = 0;
    for (const auto& queued : Widgets.Queue()) n += queued.Message.Msg == WM_PROFILECHANGED;
    return n;
  }

  // The language setting as stored in the registry, read back through a fresh data module.
  int StoredLanguage() {
    // A separate TDM over the same fake registry shows what was actually stored, independent of
    // FDM's copy in memory.
    TDM reread(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
    return reread.FAllProfileSettingInfo.CurrentLanguage;
  }

  // Owned by the fixture and handed to the form as a raw pointer, so it may only be reset after
  // the forms are destroyed.
  std::unique_ptr<TDM> FDM;
  vcl::TFormPtr<TMonitorStub> FMonitor;
  std::string FFolder;
  TKovraMouseSetting* FForm = nullptr;
  std::function<int(TSINGLEKEYINFO&)> FSingleKeyDialog;
  std::function<int(TCOMBOKEYINFO&)> FComboKeyDialog;
  // Records each call the form makes to the system mouse;
  // ApplyThatCannotStoreKeepsTheEditsAndSaysSo clears it and counts the calls.
  fakes::TRecordingSystemMouse FSystemMouse;
  // The programs with windows and the file dialogs, for the tests that give the window them.
  os::IPrograms* FProgramsEnv = nullptr;
  os::IFileDialogs* FFileDialogsEnv = nullptr;
};

// Checks the creation parameters the fake widget set received for the form's window, not just the
// form's own properties.
TEST_F(MouseSettingMainTest, WindowIsABorderlessCentredFormOfItsClass) {
  TKovraMouseSetting& form = Start();
  const auto* window = Widgets.Window(form.Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Params.ClassName, "TKovraMouseSetting");
  EXPECT_EQ(window->Params.Caption, "Kovra Mouse Setting");
  EXPECT_EQ(window->Params.BorderStyle, vcl::TBorderStyle::None);
  EXPECT_TRUE(window->Params.CenterOnScreen);
  EXPECT_TRUE(window->Params.Layered);
  // The same 695 by 534 that MainBackRect covers in the layout test below.
  EXPECT_EQ(window->Params.Bounds.Width, 695);
  EXPECT_EQ(window->Params.Bounds.Height, 534);
  EXPECT_TRUE(form.vgScene1->Transparency);
  EXPECT_NE(form.SceneHost(), nullptr);
}

// Expected rectangles are in scene coordinates, computed from the inner area's edges so that one
// changed margin shows in several cases at once.
TEST_F(MouseSettingMainTest, LayoutPutsEveryPartAtItsSize) {
  TKovraMouseSetting& form = Start();
  // Layout is forced first; AbsoluteRect would otherwise report positions that have not been
  // computed yet.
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
    // The lookup goes by the object's name in the scene's root. The ASSERT ends the test when a
    // name is missing.
    auto* object = dynamic_cast<vg::TvgVisualObject*>(form.Root1->FindName(c.Name));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->AbsoluteRect(), c.Expected);
  }
  EXPECT_FALSE(form.RectButtons[7]->Visible()) << "the eighth row is hidden";
  EXPECT_FALSE(form.BSBTNHelp->Visible());
  // ButtonControls is indexed by button, not by row: index 3 holds BSBTN4 and index 4 holds
  // BSBTN5, which matches their swapped rows above.
  EXPECT_EQ(form.ButtonControls[3], form.BSBTN4);
  EXPECT_EQ(form.ButtonControls[4], form.BSBTN5);
  // The array has a ninth entry, and it stays null.
  EXPECT_EQ(form.ButtonControls[8], nullptr);
}

// Every press on a spot without a control asks the scene host to drag the window; a press on a
// button does not.
TEST_F(MouseSettingMainTest, EmptyAreasDragTheWindowAndButtonsDoNot) {
  TKovraMouseSetting& form = Start();
  auto* host = static_cast<fakes::TFakeSceneHost*>(form.SceneHost());
  form.vgScene1->Layout();
  // Traced against the layout: (5, 5) and (100, 20) lie in the outer margin, (20, 300) in the left
  // column between its rows, (400, 150) inside GroupBox1 but off its controls, and (300, 470) in
  // the bottom bar left of BSBTNRestoreAll, which starts at x 314.
  const vg::TvgPoint empty[] = {{5, 5}, {20, 300}, {400, 150}, {100, 20}, {300, 470}};
  for (const vg::TvgPoint& p : empty) {
    form.vgScene1->MouseDown(vg::mbLeft, vg::ssLeft, p.X, p.Y);
    form.vgScene1->MouseUp(vg::mbLeft, 0, p.X, p.Y);
  }
  EXPECT_EQ(host->DragCalls, 5);
  // The centre of the close button, where a press must be taken by the button instead.
  const vg::TvgPoint close = form.BSBTNClose->AbsoluteRect().Center();
  form.vgScene1->MouseDown(vg::mbLeft, vg::ssLeft, close.X, close.Y);
  EXPECT_EQ(host->DragCalls, 5);
}

TEST_F(MouseSettingMainTest, StartupStartsTheMonitorFromItsFolderOnlyWhenItIsNotRunning) {
  Start();
  // With no monitor window, the program is opened from the test folder, with that folder as its
  // working directory.
  EXPECT_EQ(ShellLog, (fakes::TEventLog{"open " + FFolder + "KovraMonitorEx.exe in " + FFolder}));
  EXPECT_EQ(QueuedProfileChanged(), 0) << "no monitor window, nothing posted";

  // Ends the first start fully. The log is cleared so the next check covers only the second start;
  // Start replaces FDM itself.
  vcl::Application.DestroyForms();
  ShellLog.clear();
  StartMonitor();
  Start();
  EXPECT_TRUE(ShellLog.empty());
  // A running monitor is brought to the foreground instead of being started again.
  EXPECT_EQ(Widgets.Foreground, FMonitor->Handle());
  EXPECT_EQ(QueuedProfileChanged(), 1) << "the start stores the language once and tells the monitor";
}

// Each row goes Stored, then ExpectedItem, then ExpectedStored. An out-of-range index both shows
// English and is written back as 0, which StoredLanguage reads.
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
    // The box lists the languages by their own names, in the order of the file's ids 0409, 0804,
    // 0404.
    EXPECT_EQ(form.PopupBoxLanguage->Items(), (std::vector<std::string>{"English", "简体中文", "繁體中文"}));
    EXPECT_EQ(form.PopupBoxLanguage->ItemIndex(), c.ExpectedItem);
    EXPECT_EQ(StoredLanguage(), c.ExpectedStored);
    // Each case tears down the form and the data module so the next Start reads its own stored
    // value.
    vcl::Application.DestroyForms();
    FDM.reset();
  }
}

// Choosing a language has three effects, checked in turn: the index in the data module and in the
// registry, the active translation, and one post to the monitor.
TEST_F(MouseSettingMainTest, ChoosingChineseStoresItTranslatesAndTellsTheMonitor) {
  StartMonitor();
  TKovraMouseSetting& form = Start();
  EXPECT_EQ(Widgets.ApplicationTitle, "Mouse Setting");
  // Start already posted one message to the running monitor, so only the difference counts.
  const int before = QueuedProfileChanged();
  form.ProfileModified = true;
  // SetItemIndex runs the box's change handling at once; no message pumping is needed for the
  // checks that follow.
  form.PopupBoxLanguage->SetItemIndex(1);
  EXPECT_EQ(FDM->FAllProfileSettingInfo.CurrentLanguage, 1);
  EXPECT_EQ(StoredLanguage(), 1) << "the language is saved at once";
  // The form's language component is switched to the chosen table's id.
  EXPECT_EQ(form.kxLanguage1->Lang(), "0804");
  EXPECT_EQ(Widgets.ApplicationTitle, "鼠标设置");
  EXPECT_EQ(QueuedProfileChanged(), before + 1);
  EXPECT_TRUE(form.ProfileModified) << "a language change is no profile edit";
}

// The window's caption (task bar, Alt+Tab) and the application's title go back as well as
// forth; a language without the texts shows the originals.
TEST_F(MouseSettingMainTest, TheWindowsTitlesFollowEveryLanguageChange) {
  // Positions are visited 1, 0, 1, 2, so every change is covered: from English, back to English,
  // and to a language whose table has no texts.
  TKovraMouseSetting& form = Start();
  struct Case {
    int Position;
    const char* Caption;
    const char* Title;
  } cases[] = {{1, "Kovra 鼠标设置", "鼠标设置"},
               {0, "Kovra Mouse Setting", "Mouse Setting"},
               {1, "Kovra 鼠标设置", "鼠标设置"},
               {2, "Kovra Mouse Setting", "Mouse Setting"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position);
    form.PopupBoxLanguage->SetItemIndex(c.Position);
    // The caption is read from the window parameters the fake widget set holds, not from the
    // form's property.
    EXPECT_EQ(Widgets.Window(form.Handle())->Params.Caption, c.Caption);
    EXPECT_EQ(Widgets.ApplicationTitle, c.Title);
  }
}

TEST_F(MouseSettingMainTest, LanguagesMissingFromTheFileChangeNothing) {
  // The file lacks Traditional Chinese and lists a fourth language the system knows.
  WriteLanguageFile({"0409", "0804", "0407"});
  // The locale list now knows 0407, which the file also lists; the box still shows only the three
  // expected entries.
  Locales.Entries.push_back({"407", "0407", "German", "Deutsch", true});
  StartMonitor();
  // Starts on Simplified Chinese, index 1.
  TKovraMouseSetting& form = Start(1);
  ASSERT_EQ(form.PopupBoxLanguage->Items().size(), 3u);
  const int posted = QueuedProfileChanged();
  form.PopupBoxLanguage->SetItemIndex(2);  // stands for "0404", which the file lacks
  // The refused choice leaves the stored index at 1, and the check on the next lines shows that
  // nothing was posted.
  EXPECT_EQ(FDM->FAllProfileSettingInfo.CurrentLanguage, 1);
  EXPECT_EQ(StoredLanguage(), 1);
  EXPECT_EQ(QueuedProfileChanged(), posted);
}

TEST_F(MouseSettingMainTest, WithoutALanguageFileTheBoxStaysEmptyAndNothingIsPosted) {
  // Removes the file SetUp wrote, so the form starts without a language file.
  std::filesystem::remove(FFolder + kxLanguageFileName);
  StartMonitor();
  TKovraMouseSetting& form = Start(1);
  EXPECT_TRUE(form.PopupBoxLanguage->Items().empty());
  EXPECT_EQ(QueuedProfileChanged(), 0);
}

// Down, Up, Return and a letter are sent to the focused language box; none of them moves the
// selection or opens the list.
TEST_F(MouseSettingMainTest, KeysInTheLanguageBoxChangeNothing) {
  TKovraMouseSetting& form = Start();
  form.PopupBoxLanguage->SetFocus();
  for (uint16_t key : {vg::vgKeyDown, vg::vgKeyUp, vg::vgKeyReturn, uint16_t('C')}) {
    // KeyDown takes the key and the character by reference, so each is passed through its own
    // copy.
    uint16_t k = key;
    char32_t ch = key;
    form.vgScene1->KeyDown(k, ch, 0);
  }
  EXPECT_EQ(form.PopupBoxLanguage->ItemIndex(), 0);
  EXPECT_FALSE(form.PopupBoxLanguage->IsOpen());
}

// Each of the three ways must end the application and drop an unapplied edit. The reread after
// each way shows that the registry never got the PointerSpeed of 17.
TEST_F(MouseSettingMainTest, ConfigCloseCloseButtonAndDiscardEndTheProgramWithoutSaving) {
  for (const char* way : {"WM_CONFIGCLOSE", "BSBTNClose", "BSBTNCancel"}) {
    SCOPED_TRACE(way);
    TKovraMouseSetting& form = Start();
    form.ProfileModified = true;
    FDM->FProfile.ConfigInfo.PointerSpeed = 17;  // an unapplied edit
    const std::string way_ = way;
    if (way_ == "WM_CONFIGCLOSE") {
      // The message is posted and then pumped, so it reaches the form through the queue as the
      // monitor's message would.
      vcl::PostMessageTo(form.Handle(), WM_CONFIGCLOSE, 0, 0);
      vcl::Application.ProcessMessages();
    } else {
      // The static_cast relies on both named controls being bitmap state buttons; Click runs their
      // handler, and the pumping delivers anything it posted.
      static_cast<vg::TvgBitmapStateButton*>(form.Root1->FindName(way))->Click();
      vcl::Application.ProcessMessages();
    }
    EXPECT_TRUE(vcl::Application.Terminated());
    TDM reread(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
    EXPECT_NE(reread.FProfile.ConfigInfo.PointerSpeed, 17);
    // Resets for the next way, in TearDown's order.
    vcl::Application.DestroyForms();
    FDM.reset();
  }
}

TEST_F(MouseSettingMainTest, MinimiseButtonMinimisesTheApplication) {
  TKovraMouseSetting& form = Start();
  form.BSBTNMinimize->Click();
  // The fake widget set records minimising the whole application, not just the form.
  EXPECT_TRUE(Widgets.ApplicationMinimized);
}

// The monitor's tray ("Settings", its double-click) and a second start raise the window by its
// class: a minimised one is restored before it comes to the front.
TEST_F(MouseSettingMainTest, AMinimisedWindowIsRestoredWhenRaised) {
  StartMonitor();
  TKovraMouseSetting& form = Start();
  // Bringing the monitor to the front at start does not make its hidden window visible.
  EXPECT_FALSE(Widgets.Window(FMonitor->Handle())->Visible) << "raising the monitor shows none of its windows";
  form.BSBTNMinimize->Click();
  ASSERT_TRUE(Widgets.ApplicationMinimized);
  // ActivateProgram finds the configurator by its window class and reports success; the form must
  // then be restored and in front.
  EXPECT_TRUE(ActivateProgram(ConfiguratorWindowClass));
  EXPECT_FALSE(Widgets.ApplicationMinimized);
  EXPECT_EQ(Widgets.Foreground, form.Handle());
}

TEST_F(MouseSettingMainTest, SetDataRunsTheButtonCommandBeforeTheSpeedCommand) {
  TKovraMouseSetting& form = Start();
  std::vector<std::string> order;
  auto& commands = form.kxCommandSetting1->Commands();
  // The command list holds exactly these six, in this order.
  ASSERT_EQ(commands.Count(), 6);
  std::vector<std::string> names;
  for (const auto& command : commands) names.push_back(command->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"SetButton", "SetCPI", "SetMouseParam", "SetProfileBtn", "SetReport",
                                             "SetLED"}));
  // The replaced handler also checks that the data module's whole profile is passed, at the full
  // size of TMouseProfileInfoEx.
  commands.Find("SetMouseParam")->OnExecute = [&](TkxGetSet, void* ABuffer, uint32_t ASize) {
    EXPECT_EQ(ABuffer, &FDM->FProfile);
    EXPECT_EQ(ASize, sizeof(TMouseProfileInfoEx));
    order.push_back("SetMouseParam");
  };
  commands.Find("SetButton")->OnExecute = [&](TkxGetSet, void*, uint32_t) { order.push_back("SetButton"); };
  // Only the two replaced handlers record anything. The check therefore shows that SetButton runs
  // before SetMouseParam, and that the refresh selects the first button.
  form.RefreshFromProfile();
  EXPECT_EQ(order, (std::vector<std::string>{"SetButton", "SetMouseParam"}));
  EXPECT_EQ(form.SelectedButtonIndex, 0);
  EXPECT_TRUE(form.BSBTN1->IsPressed());
}

// ---- The button assignment page ---------------------------------------------------------------

class ButtonPageTest : public MouseSettingMainTest {
 protected:
  // A reference into the data module's profile, valid only between Start and FDM.reset. Writing
  // through it edits the profile behind the form's back, which is how tests set up stored states.
  TBUTTONFUNCINFO& Record(int AButton) { return FDM->FProfile.ConfigInfo.ButtonFuncInfo[AButton]; }

  // The menu reports the item as a click on it would, with button AButton selected.
  void Choose(int AButton, uint32_t AID) {
    FForm->SelectButton(AButton);
    TkxMenuItemEx* item = FForm->kxMenuEx1->FindItemByID(AID);
    // A missing ID fails the test but returns only from this helper.
    ASSERT_NE(item, nullptr) << AID;
    FForm->kxMenuEx1->DoItemClick(*item);
  }

  // Every message popup shown from now on: its caption and text, answered with AAnswer.
  struct TShownPopup {
    std::string Caption;
    std::string Text;
  };
  // Installs the action the fake scene host runs for each modal popup. It records the popup's
  // caption and text, then clicks the AAnswer button. A later call replaces the answer but returns
  // the same vector, so earlier records stay in it.
  std::vector<TShownPopup>& AnswerPopups(vg::TvgMsgDlgBtn AAnswer) {
    auto* host = static_cast<fakes::TFakeSceneHost*>(FForm->SceneHost());
    *host->ModalAction = [this, AAnswer](vg::TvgScene& APopupScene) {
      // A modal scene whose root is not a message popup fails the test and returns from the action
      // without answering.
      auto* popup = dynamic_cast<vg::TvgMessagePopup*>(APopupScene.Root());
      ASSERT_NE(popup, nullptr);
      FPopups.push_back({static_cast<vg::TvgLabel*>(popup->FindName("MessageCaption"))->Text(),
                         static_cast<vg::TvgLabel*>(popup->FindName("MessageText"))->Text()});
      // The answer is given by a click at the button in the popup's own scene, so it goes through
      // the popup's normal handling.
      fakes::ClickAt(APopupScene, popup->Button(AAnswer));
    };
    return FPopups;
  }

  // The profile image the store holds, and the one in the registry.
  std::vector<uint8_t> StoreImage() {
    // Sized to a whole TMouseProfileInfoEx, so that comparing it with ProfileImage checks every
    // byte the store holds.
    std::vector<uint8_t> image(sizeof(TMouseProfileInfoEx));
    FDM->kxProfile1->Read(image.data(), static_cast<int>(image.size()));
    return image;
  }
  std::vector<uint8_t> RegistryImage() {
    auto value = Registry.GetValue(ProfileRootKey, ProfileKeyPath, ProfileValueName);
    // An empty vector when the value is missing, so the image from before any Apply can still be
    // compared.
    return value ? value->Data : std::vector<uint8_t>{};
  }
  std::vector<uint8_t> ProfileImage() {
    // The raw bytes of the profile in memory; the comparisons with the other images are bytewise.
    const auto* p = reinterpret_cast<const uint8_t*>(&FDM->FProfile);
    return {p, p + sizeof(TMouseProfileInfoEx)};
  }

  std::vector<TShownPopup> FPopups;
};

// Every expected rectangle is derived from the group's position plus the panel's offset: the panel
// starts at (220, 97), so BSBTNButtonAssign starts at (268, 122).
TEST_F(ButtonPageTest, KeyAssignmentGroupHoldsItsControlsAtTheirPlaces) {
  TKovraMouseSetting& form = Start();
  form.vgScene1->Layout();
  // GroupBox1 sits at (203, 68); the panel at (17, 29) in it.
  const vg::TvgPoint panel{203 + 17, 68 + 29};
  struct Case {
    vg::TvgVisualObject* Object;
    vg::TvgRect Expected;
  } cases[] = {
      {form.RectButtonSetting, vg::TvgRect::FromSize(panel.X, panel.Y, 410, 125)},
      {form.BSBTNButtonAssign, vg::TvgRect::FromSize(panel.X + 48, panel.Y + 25, 176, 28)},
      {form.BSBTNRestore, vg::TvgRect::FromSize(panel.X + 275, panel.Y + 25, 95, 28)},
      {form.Label3, vg::TvgRect::FromSize(panel.X + 48, panel.Y + 57, 94, 24)},
      {form.Label4, vg::TvgRect::FromSize(panel.X + 48, panel.Y + 84, 83, 27)},
      {form.vgtxtTEXTDefault, vg::TvgRect::FromSize(panel.X + 149, panel.Y + 56, 221, 26)},
      {form.vgtxtTEXTCurrentSetting, vg::TvgRect::FromSize(panel.X + 149, panel.Y + 85, 221, 26)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Object->Name);
    EXPECT_EQ(c.Object->AbsoluteRect(), c.Expected);
  }
  EXPECT_EQ(form.BSBTNButtonAssign->Resource(), "MyButton1");
  EXPECT_EQ(form.BSBTNRestore->Resource(), "MyButton2");
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Resource(), "MyBoldlabelstyle");
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Font().Style, vg::vgFontBold);
  // The start selects the first button, which enables both buttons of the group.
  EXPECT_TRUE(form.BSBTNButtonAssign->Enabled());
  EXPECT_TRUE(form.BSBTNRestore->Enabled());
  EXPECT_EQ(form.vgtxtTEXTDefault->Text(), "Click");
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), "Click");
  EXPECT_EQ(form.BSBTN4->Text(), "Backward");
  EXPECT_EQ(form.BSBTN6->Text(), "Wheel Up");
}

TEST_F(ButtonPageTest, SelectingAButtonShowsItsFunctionsAndKeepsOnlyItsRowPressed) {
  TKovraMouseSetting& form = Start();
  form.vgScene1->Layout();
  // The click goes by screen position. BSBTN5 sits in row 3, yet the selected index is 4, the
  // button's index in ButtonControls.
  fakes::ClickAt(*form.vgScene1, form.BSBTN5);  // the "Forward" row, fourth from the top
  EXPECT_EQ(form.SelectedButtonIndex, 4);
  EXPECT_EQ(form.vgtxtTEXTDefault->Text(), "Forward");
  fakes::ClickAt(*form.vgScene1, form.BSBTN5);  // a second click keeps it selected
  // Of the first eight controls, only index 4 stays pressed after the second click.
  for (int t = 0; t < 8; ++t) EXPECT_EQ(form.ButtonControls[t]->IsPressed(), t == 4) << t;
  // Gives button 4 the menu's 802, "Copy". The default text stays "Forward" while the current
  // setting follows the record.
  Choose(4, 802);
  EXPECT_EQ(form.vgtxtTEXTDefault->Text(), "Forward");
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), "Copy");
  // Selecting another button shows that button's record and releases button 4's row.
  form.SelectButton(0);
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), "Click");
  EXPECT_FALSE(form.BSBTN5->IsPressed());
}

TEST_F(ButtonPageTest, FunctionMenuNumbersItsItemsAsTheRecordsStoreThem) {
  TKovraMouseSetting& form = Start();
  TkxMenuEx& menu = *form.kxMenuEx1;
  // The top level has 13 items. Its IDs are the function indices 1 to 13; submenu items use their
  // own ranges, such as 801 and up, 903 and 1001 and up.
  ASSERT_EQ(menu.Items().Count(), 13);
  EXPECT_TRUE(menu.UseCustomMenuParams);
  EXPECT_EQ(menu.FunctionManager, nullptr);
  EXPECT_EQ(menu.Parameters().ItemHeight, 25);
  const std::pair<uint32_t, const char*> items[] = {
      {1, "Click"},   {6, "Single Key"}, {8, "Basic"},         {10, "Media"},      {13, "Disable"},
      {801, "Cut"},   {808, "Save"},     {903, "Open Explorer"}, {906, "Lock PC"}, {1001, "Play/Pause"},
      {1007, "Mute"},
  };
  for (auto [id, caption] : items) {
    SCOPED_TRACE(id);
    TkxMenuItemEx* item = menu.FindItemByID(id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption, caption);
    EXPECT_TRUE(item->Collection().UseParentParameter);
  }
  // 809 lies just past the "Basic" submenu's last item, 808, and the menu has no item for it.
  EXPECT_EQ(menu.FindItemByID(809), nullptr);
  // Index 7 is the item named "Item8", which other tests hover as the "Basic" submenu; the item at
  // index 8 has six subitems.
  EXPECT_EQ(menu.Items().Items(7)->Name, "Item8");
  EXPECT_EQ(menu.Items().Items(8)->SubItems().Count(), 6);
}

// Each case gives the expected type, device code and caption for a menu ID: type 1 for the mouse
// functions, 3 for key combinations, and 10 for the media keys and "Disable", whose HID key is all
// zeros. The ComboKey or HIDKey is compared bytewise only for the type that uses it.
TEST_F(ButtonPageTest, EachFunctionBuildsItsRecord) {
  struct Case {
    uint32_t ID;
    uint8_t Type;
    TCOMBOKEYINFO Combo;
    THID_CODE_INFO HID;
    int32_t DeviceFunction;
    const char* Caption;
  };
  const Case cases[] = {
      {1, 1, {}, {}, 1, "Click"},
      {2, 1, {}, {}, 2, "Right Click"},
      {4, 1, {}, {}, 5, "Backward"},
      {5, 1, {}, {}, 4, "Forward"},
      {11, 1, {}, {}, 14, "Wheel Up"},
      {12, 1, {}, {}, 14, "Wheel Down"},
      {801, 3, {88, 0, 0, 0, 2}, {}, 11, "Cut"},
      {802, 3, {67, 0, 0, 0, 2}, {}, 12, "Copy"},
      {808, 3, {83, 0, 0, 0, 2}, {}, 15, "Save"},
      {901, 3, {9, 0, 0, 0, 1}, {}, 15, "Switch Window"},
      {906, 3, {76, 0, 0, 0, 8}, {}, 15, "Lock PC"},
      {1001, 10, {}, {205, 0, 0}, 15, "Play/Pause"},
      {1007, 10, {}, {226, 0, 0}, 14, "Mute"},
      {13, 10, {}, {0, 0, 0}, 14, "Disable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ID);
    TKovraMouseSetting& form = Start();
    // Leftover HID data shows that "Disable" clears it and a media key's modifier is zeroed.
    Record(3).HIDKey = {7, 7, 7};
    // Button 3 is the one BSBTN4 shows, as ButtonControls[3] in the layout test confirms.
    Choose(3, c.ID);
    const TBUTTONFUNCINFO& r = Record(3);
    EXPECT_EQ(r.nFunctionType, c.Type);
    EXPECT_EQ(r.nFunctionIndex, c.ID);
    EXPECT_EQ(r.nDeviceFunction, c.DeviceFunction);
    EXPECT_EQ(r.nButtonIndex, 3) << "the record keeps the button it was made for";
    if (c.Type == 3) {
      EXPECT_EQ(std::memcmp(&r.ComboKey, &c.Combo, sizeof c.Combo), 0);
    }
    if (c.Type == 10) {
      EXPECT_EQ(std::memcmp(&r.HIDKey, &c.HID, sizeof c.HID), 0);
    }
    EXPECT_EQ(form.BSBTN4->Text(), c.Caption);
    EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), c.Caption);
    EXPECT_TRUE(form.ProfileModified);
    // The profile the store holds matches memory after every single choice, before any Apply.
    EXPECT_EQ(StoreImage(), ProfileImage()) << "every edit is written into the store";
    // A fresh form and data module for each case, so no record carries over.
    vcl::Application.DestroyForms();
    FDM.reset();
  }
}

TEST_F(ButtonPageTest, ChoosingAClickKeepsTheKeyDataOfTheEarlierFunction) {
  Start();
  // First "Copy" (802), which writes Ctrl+C as {67, ..., 2} into the combination; then Click 3,
  // which leaves that data in place.
  Choose(3, 802);
  Choose(3, 3);
  EXPECT_EQ(Record(3).nFunctionType, 1);
  EXPECT_EQ(Record(3).nFunctionIndex, 3);
  EXPECT_EQ(Record(3).ComboKey.nKeyValue1, 67);
  EXPECT_EQ(Record(3).ComboKey.nModifier, 2);
}

TEST_F(ButtonPageTest, KeyDialogsStartFromTheRecordAndOnlyAConfirmedKeyChangesIt) {
  TKovraMouseSetting& form = Start();
  // An earlier single key and combination stay in the record under another function.
  Record(3).SingleKey = {66, 0};
  Record(3).ComboKey = {70, 0, 0, 0, 4};
  // The copies show what each dialog was opened with.
  TSINGLEKEYINFO shownKey{};
  TCOMBOKEYINFO shownCombo{};
  FSingleKeyDialog = [&](TSINGLEKEYINFO& AKey) {
    shownKey = AKey;
    AKey = {65, 0};
    return vcl::mrOk;
  };
  FComboKeyDialog = [&](TCOMBOKEYINFO& ACombo) {
    shownCombo = ACombo;
    ACombo = {67, 0, 0, 0, 2};
    return vcl::mrOk;
  };
  // 6 is "Single Key". The dialog opens on the record's earlier key, 66, and its confirmed 65
  // becomes the record with type 8, device code 7 and the caption "A".
  Choose(3, 6);
  EXPECT_EQ(shownKey.nKeyValue1, 66);
  EXPECT_EQ(Record(3).nFunctionType, 8);
  EXPECT_EQ(Record(3).nFunctionIndex, 6);
  EXPECT_EQ(Record(3).SingleKey.nKeyValue1, 65);
  EXPECT_EQ(Record(3).nDeviceFunction, 7);
  EXPECT_EQ(form.BSBTN4->Text(), "A");
  EXPECT_EQ(form.GetSingleKeyText(3), "A");

  // 7 is "Combo Key". The dialog opens on the earlier {70, ..., 4}; the confirmed {67, ..., 2}
  // gives type 3, device code 6 and "Ctrl+C".
  Choose(3, 7);
  EXPECT_EQ(shownCombo.nKeyValue1, 70);
  EXPECT_EQ(shownCombo.nModifier, 4);
  EXPECT_EQ(Record(3).nFunctionType, 3);
  EXPECT_EQ(Record(3).nFunctionIndex, 7);
  EXPECT_EQ(Record(3).ComboKey.nModifier, 2);
  EXPECT_EQ(Record(3).ComboKey.nKeyValue1, 67);
  EXPECT_EQ(Record(3).nDeviceFunction, 6);
  EXPECT_EQ(form.BSBTN4->Text(), "Ctrl+C");
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), "Ctrl+C");

  // Cancelled: the record and the caption stay; the choice still counts as an edit.
  FSingleKeyDialog = [](TSINGLEKEYINFO& AKey) {
    AKey = {90, 0};
    return vcl::mrCancel;
  };
  // Cleared so that the check at the end shows the cancelled choice setting it again.
  form.ProfileModified = false;
  const TBUTTONFUNCINFO before = Record(3);
  Choose(3, 6);
  // The whole record is unchanged byte for byte; the key the dialog wrote before cancelling is
  // discarded.
  EXPECT_EQ(std::memcmp(&before, &Record(3), sizeof before), 0);
  EXPECT_EQ(form.BSBTN4->Text(), "Ctrl+C");
  EXPECT_TRUE(form.ProfileModified);
}

TEST_F(ButtonPageTest, KeyCaptionsNameTheStoredKeys) {
  TKovraMouseSetting& form = Start();
  struct Case {
    TCOMBOKEYINFO Combo;
    const char* Text;
  } cases[] = {
      {{67, 0, 0, 0, 2}, "Ctrl+C"},
      {{46, 1, 0, 0, 3}, "Alt+Ctrl+DEL"},
      {{65, 0, 66, 0, 12}, "Shift+WIN+A+B"},
      {{0, 0, 66, 0, 2}, "+B"},  // no first key: the modifiers go with it
      {{0, 0, 0, 0, 2}, ""},
  };
  for (const Case& c : cases) {
    Record(2).ComboKey = c.Combo;
    // Index 7, the combination function, makes GetComboKeyText read the combination;
    // GetSingleKeyText gives nothing for it.
    Record(2).nFunctionIndex = 7;
    EXPECT_EQ(form.GetComboKeyText(2), c.Text);
    EXPECT_EQ(form.GetSingleKeyText(2), "") << "the single key shows only for a single key";
  }
  // A combination without a name keeps the menu's caption.
  form.UpdateButtonCaption(2, 7);
  EXPECT_EQ(form.BSBTN3->Text(), "Combo Key");
  Record(2).nFunctionIndex = 6;
  // With index 6, the single key is read: {13, 1} reads as "ENTER", and the combination's text
  // becomes empty.
  Record(2).SingleKey = {13, 1};
  EXPECT_EQ(form.GetSingleKeyText(2), "ENTER");
  EXPECT_EQ(form.GetComboKeyText(2), "");
}

TEST_F(ButtonPageTest, LongCaptionsGetAHintAndShortOnesNone) {
  TKovraMouseSetting& form = Start();
  struct Case {
    uint32_t ID;
    bool Hint;
  } cases[] = {{804, false}, {805, false}, {901, true}, {903, true}, {1006, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ID);
    Choose(1, c.ID);
    EXPECT_EQ(form.BSBTN2->Hint, form.BSBTN2->Text());
    EXPECT_EQ(form.BSBTN2->ShowHint, c.Hint);
  }
  // 13 characters in English, four in Chinese.
  Choose(1, 901);
  // In Chinese the same function shows four characters, which turns the hint off. Switching back
  // to English turns it on again, so the length is measured on the translated text.
  form.PopupBoxLanguage->SetItemIndex(1);
  EXPECT_EQ(vg::Translate(form.BSBTN2->Text()), "切换窗口");
  EXPECT_FALSE(form.BSBTN2->ShowHint);
  EXPECT_EQ(form.GetFunctionText(901), "切换窗口");
  form.PopupBoxLanguage->SetItemIndex(0);
  EXPECT_TRUE(form.BSBTN2->ShowHint);
}

TEST_F(ButtonPageTest, IndicesThatNameNoFunctionHaveNoCaptionAndNoDeviceCode) {
  // Gaps and out-of-range indices alike, negative and 65535 included, have no caption.
  for (int f : {0, 8, 9, 10, 14, 17, 99, 100, 101, 199, 714, 809, 907, 1000, 1008, 1099, 1100, 1401, 65535, -1}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(FunctionMenuCaption(f), "");
  }
  EXPECT_EQ(FunctionMenuCaption(13), "Disable");
  EXPECT_EQ(FunctionMenuCaption(1007), "Mute");
  // Preset to -5 so that a failing lookup can be seen to leave its output untouched.
  int32_t code = -5;
  EXPECT_FALSE(DeviceFunctionOf(17, code)) << "the catalogue's last position has no device row";
  EXPECT_FALSE(DeviceFunctionOf(8, code));
  EXPECT_EQ(code, -5);
  // Index 15 maps to device code 17.
  EXPECT_TRUE(DeviceFunctionOf(15, code));
  EXPECT_EQ(code, 17);

  // A stored profile with such indices shows empty rows.
  Start();
  // Indices with no caption, written straight into the records, leave those rows empty after a
  // refresh.
  Record(1).nFunctionIndex = 1008;
  Record(2).nFunctionIndex = 100;
  Record(5).nFunctionIndex = 0;
  FForm->RefreshFromProfile();
  EXPECT_EQ(FForm->BSBTN2->Text(), "");
  EXPECT_EQ(FForm->BSBTN3->Text(), "");
  EXPECT_EQ(FForm->BSBTN6->Text(), "");
  // A cancelled dialog on a record whose index has no device row keeps the record's code.
  Record(2).nFunctionIndex = 17;
  Record(2).nDeviceFunction = 99;
  // No key dialog is set, so it cancels. Index 17 has no device row, so the record keeps its index
  // and its code of 99.
  Choose(2, 6);
  EXPECT_EQ(Record(2).nDeviceFunction, 99);
  EXPECT_EQ(Record(2).nFunctionIndex, 17);
}

TEST_F(ButtonPageTest, TheLastClickCannotBeGivenAway) {
  TKovraMouseSetting& form = Start();
  // Every warning is answered with OK and recorded in popups.
  auto& popups = AnswerPopups(vg::vgMbOK);
  Record(0).ComboKey = {67, 0, 0, 0, 2};  // data of an earlier function
  form.ProfileModified = false;
  // Button 0 holds the profile's only Click, so choosing Right Click (2) is refused with the
  // warning below.
  Choose(0, 2);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].Caption, "Warning!");
  EXPECT_EQ(popups[0].Text, "At least one \"Click\" to be retained,otherwise the system will not work properly.");
  const TBUTTONFUNCINFO& r = Record(0);
  EXPECT_EQ(r.nFunctionType, 1);
  EXPECT_EQ(r.nFunctionIndex, 1);
  // The record is reset to a plain Click. The earlier combination data is wiped, but the device
  // code of the refused choice stays and the edit flag remains false.
  EXPECT_EQ(r.ComboKey.nKeyValue1, 0) << "the record is cleared";
  EXPECT_EQ(r.nButtonIndex, 0);
  EXPECT_EQ(r.nDeviceFunction, 2) << "the refused choice's device code stays";
  EXPECT_EQ(StoreImage(), ProfileImage());
  EXPECT_FALSE(form.ProfileModified);
  EXPECT_EQ(form.BSBTN1->Text(), "Click");

  // With another Click the left button may take any function.
  Choose(1, 1);
  Choose(0, 802);
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_EQ(Record(0).nFunctionIndex, 802);
}

TEST_F(ButtonPageTest, TheClickRuleLooksAtTheStoredButtonCountButNoFurtherThanTheRecords) {
  TKovraMouseSetting& form = Start();
  auto& popups = AnswerPopups(vg::vgMbOK);
  TMOUSECONFIGINFO& config = FDM->FProfile.ConfigInfo;
  // A Click in element 8 counts with the default count of 9; one right after the 15 records
  // (the first wheel record) never does.
  config.ButtonFuncInfo[8].nFunctionType = 1;
  config.ButtonFuncInfo[8].nFunctionIndex = 1;
  // A Click in element 8 counts toward the rule, so button 0 may give up its Click without a
  // warning.
  Choose(0, 3);
  EXPECT_TRUE(popups.empty());
  // The Click moves to the first vertical wheel record, then button 0 gets its Click back.
  config.ButtonFuncInfo[8].nFunctionType = 0;
  config.VWheelButtonFuncInfo[0].nFunctionType = 1;
  config.VWheelButtonFuncInfo[0].nFunctionIndex = 1;
  Choose(0, 1);
  // Whatever the stored count, the search stops after the 15 button records. Each attempt is
  // refused and reset to Click, giving three warnings for the three counts.
  for (int32_t count : {16, 1000, 0x7FFFFFFF}) {
    config.ButtonCount = count;
    Choose(0, 3);
    EXPECT_EQ(Record(0).nFunctionIndex, 1) << count;
  }
  EXPECT_EQ(popups.size(), 3u);
  // Called directly with 14 and button 0's Click record, the check reports the rule as kept.
  EXPECT_TRUE(form.CheckClickRetained(14, Record(0)));
}

// From the defaults: Backward gets "Click", the left button "Right Click", "Default" on
// Backward, then Wheel Up gets "Copy". "Default" must not take the last Click away, and every
// row shows what its record holds, before and after Apply.
TEST_F(ButtonPageTest, DefaultKeepsTheLastClickAndEveryRowShowsItsRecord) {
  StartMonitor();
  TKovraMouseSetting& form = Start();
  auto& popups = AnswerPopups(vg::vgMbOK);
  form.vgScene1->Layout();
  // Backward gets the Click and the left button loses its own, leaving Backward's Click as the
  // only one.
  Choose(3, 1);
  Choose(0, 2);
  ASSERT_TRUE(popups.empty());
  form.SelectButton(3);
  // "Default" on Backward would bring back "Backward" and take the last Click away, so it is
  // refused and the record stays a Click.
  fakes::ClickAt(*form.vgScene1, form.BSBTNRestore);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].Caption, "Warning!");
  EXPECT_EQ(popups[0].Text, "At least one \"Click\" to be retained,otherwise the system will not work properly.");
  EXPECT_EQ(Record(3).nFunctionType, 1);
  EXPECT_EQ(Record(3).nFunctionIndex, 1);
  EXPECT_EQ(form.BSBTN4->Text(), "Click");
  EXPECT_EQ(form.vgtxtTEXTDefault->Text(), "Backward");
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), "Click");
  EXPECT_EQ(StoreImage(), ProfileImage());

  // Button 5 (Wheel Up) gets "Copy"; Backward's Click is still there, so no warning.
  Choose(5, 802);
  EXPECT_EQ(popups.size(), 1u) << "Backward's Click remains";
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), "Copy");
  // After Apply, the first seven rows are compared with a reread of the registry: record, stored
  // index and caption agree.
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  TDM reread(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
  for (int t = 0; t < 7; ++t) {
    SCOPED_TRACE(t);
    const int stored = reread.FProfile.ConfigInfo.ButtonFuncInfo[t].nFunctionIndex;
    EXPECT_EQ(Record(t).nFunctionIndex, stored);
    EXPECT_EQ(form.ButtonControls[t]->Text(), FunctionMenuCaption(stored));
  }

  // With another Click in place, "Default" gives the default record as it is, silently.
  Choose(0, 1);
  form.SelectButton(3);
  form.ProfileModified = false;
  fakes::ClickAt(*form.vgScene1, form.BSBTNRestore);
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_EQ(std::memcmp(&Record(3), &FDM->FDefaultButtonFuncInfo[3], sizeof(TBUTTONFUNCINFO)), 0);
  EXPECT_EQ(form.BSBTN4->Text(), "Backward");
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), "Backward");
  EXPECT_TRUE(form.ProfileModified);
  EXPECT_EQ(StoreImage(), ProfileImage());
}

TEST_F(ButtonPageTest, ARecordTheClickRuleResetsShowsAsClickAndNeedsApply) {
  TKovraMouseSetting& form = Start();
  auto& popups = AnswerPopups(vg::vgMbOK);
  // A stored profile without any Click (an earlier version could store one).
  Record(0).nFunctionIndex = 2;
  form.RefreshFromProfile();
  form.ProfileModified = false;
  // Any choice now triggers the rule, and the chosen button, Wheel Up, is reset to Click instead
  // of "Copy".
  Choose(5, 802);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(Record(5).nFunctionIndex, 1);
  EXPECT_EQ(form.BSBTN6->Text(), "Click");
  EXPECT_EQ(form.BSBTN6->Hint, "Click");
  EXPECT_EQ(form.vgtxtTEXTCurrentSetting->Text(), "Click");
  EXPECT_TRUE(form.ProfileModified) << "Wheel Up's record changed: Apply has to store it";
  EXPECT_EQ(StoreImage(), ProfileImage());
}

TEST_F(ButtonPageTest, RestoreDefaultsAsksAndOnYesResetsTheProfileWithoutStoringIt) {
  TKovraMouseSetting& form = Start();
  // Edits to buttons 1 and 3 and the pointer speed are made before the flag is cleared, so the
  // "No" answer can be seen to keep them all.
  Choose(1, 1);
  Choose(3, 802);
  FDM->FProfile.ConfigInfo.PointerSpeed = 17;
  form.SelectButton(3);
  form.ProfileModified = false;
  const std::vector<uint8_t> edited = ProfileImage();
  const std::vector<uint8_t> stored = RegistryImage();
  form.vgScene1->Layout();

  // "No" leaves the in-memory profile as edited and the edit flag false.
  auto& popups = AnswerPopups(vg::vgMbNo);
  fakes::ClickAt(*form.vgScene1, form.BSBTNRestoreAll);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].Caption, "Restore to defaults");
  EXPECT_EQ(popups[0].Text, "If you select \"YES\",all the settings will be restore to default!");
  EXPECT_EQ(ProfileImage(), edited);
  EXPECT_FALSE(form.ProfileModified);

  // Reinstalls the action with "Yes"; the same popups vector grows to two.
  AnswerPopups(vg::vgMbYes);
  fakes::ClickAt(*form.vgScene1, form.BSBTNRestoreAll);
  EXPECT_EQ(popups.size(), 2u);
  // The defaults come back: Backward (4) and Right Click (2), no combination, the default pointer
  // speed, and the first button selected.
  EXPECT_EQ(Record(3).nFunctionIndex, 4);
  EXPECT_EQ(Record(1).nFunctionIndex, 2);
  EXPECT_EQ(Record(3).ComboKey.nKeyValue1, 0);
  EXPECT_EQ(FDM->FProfile.ConfigInfo.PointerSpeed, DefaultPointerSpeed);
  EXPECT_EQ(form.BSBTN4->Text(), "Backward");
  EXPECT_EQ(form.SelectedButtonIndex, 0);
  EXPECT_TRUE(form.ProfileModified);
  // Restoring only edits memory; the registry still holds what it held before.
  EXPECT_EQ(RegistryImage(), stored) << "nothing is stored before Apply";
}

TEST_F(ButtonPageTest, ApplyStoresAndNotifiesOncePerEdit) {
  StartMonitor();
  TKovraMouseSetting& form = Start();
  form.vgScene1->Layout();
  const int posted = QueuedProfileChanged();
  const int writes = Registry.WriteCount;
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  // Without an edit, OK writes nothing and posts nothing.
  EXPECT_EQ(Registry.WriteCount, writes) << "nothing to apply";
  EXPECT_EQ(QueuedProfileChanged(), posted);

  Choose(1, 1);
  Choose(3, 802);
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  // The second OK finds no edit left, so there is one write and one post.
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  EXPECT_EQ(Registry.WriteCount, writes + 1);
  EXPECT_EQ(QueuedProfileChanged(), posted + 1);
  EXPECT_FALSE(form.ProfileModified);
  EXPECT_EQ(RegistryImage(), ProfileImage());
  // What the monitor reads: type 3, function 802, Ctrl+C in element 3.
  TDM reread(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
  EXPECT_EQ(reread.FProfile.ConfigInfo.ButtonFuncInfo[3].nFunctionType, 3);
  EXPECT_EQ(reread.FProfile.ConfigInfo.ButtonFuncInfo[3].ComboKey.nKeyValue1, 67);
}

TEST_F(ButtonPageTest, ApplyThatCannotStoreKeepsTheEditsAndSaysSo) {
  StartMonitor();
  TKovraMouseSetting& form = Start();
  auto& popups = AnswerPopups(vg::vgMbOK);
  Choose(1, 1);
  Choose(3, 802);
  // A pending speed change shows that a failed store also holds back the system mouse calls.
  form.SpeedChanged = true;
  FSystemMouse.Clear();
  const int posted = QueuedProfileChanged();
  const std::vector<uint8_t> stored = RegistryImage();
  // The store fails in two ways, at opening the key and at writing the value. Each way shows the
  // same message and leaves the edits, the flags, the system mouse and the registry as they were.
  for (bool failOpen : {true, false}) {
    SCOPED_TRACE(failOpen ? "the key cannot be opened" : "the value cannot be written");
    Registry.FailOpen = failOpen;
    Registry.FailWrite = !failOpen;
    popups.clear();
    form.ApplySettings();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].Text, ProfileNotStoredText);
    EXPECT_TRUE(form.ProfileModified);
    EXPECT_TRUE(form.SpeedChanged);
    EXPECT_TRUE(FSystemMouse.Calls().empty()) << "no speeds reach the system";
    EXPECT_EQ(QueuedProfileChanged(), posted);
    EXPECT_EQ(RegistryImage(), stored);
  }
  Registry.FailWrite = false;
  popups.clear();
  // Once the store works, the same Apply stores the profile, makes three system mouse calls and
  // posts once.
  form.ApplySettings();
  EXPECT_TRUE(popups.empty());
  EXPECT_FALSE(form.ProfileModified);
  EXPECT_EQ(FSystemMouse.Calls().size(), 3u) << "acceleration, speed and scroll lines, once";
  EXPECT_EQ(QueuedProfileChanged(), posted + 1);
  EXPECT_EQ(RegistryImage(), ProfileImage());
}

// Apply pressed before the choice's message came (the user clicks on at once): the choice is
// carried out first and stored with the rest; closing the window drops a choice on its way.
TEST_F(ButtonPageTest, ApplyRightAfterAChoiceStoresItAndClosingDropsIt) {
  StartMonitor();
  TKovraMouseSetting& form = Start();
  form.vgScene1->Layout();
  const int posted = QueuedProfileChanged();
  // Opens the menu from the assign button, hovers "Basic" and clicks "Copy". The click leaves the
  // choice pending until its message comes.
  auto chooseCopy = [&] {
    form.SelectButton(3);
    fakes::ClickAt(*form.vgScene1, form.BSBTNButtonAssign);
    TkxMenuItemsEx& top = form.kxMenuEx1->Items();
    top.RowHovered(7);  // "Basic"
    top.Items(7)->SubItems().RowClicked(1, true);  // "Copy"
    ASSERT_TRUE(form.kxMenuEx1->ClickPending());
  };
  chooseCopy();
  // OK carries out the pending choice first, then stores it together with the rest.
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  EXPECT_EQ(Record(3).nFunctionIndex, 802);
  EXPECT_FALSE(form.ProfileModified);
  EXPECT_EQ(RegistryImage(), ProfileImage());
  EXPECT_EQ(QueuedProfileChanged(), posted + 1);
  // The late message is pumped after Apply and does nothing more.
  vcl::Application.ProcessMessages();
  EXPECT_FALSE(form.ProfileModified) << "the message that came later brought nothing again";

  Choose(3, 4);  // "Backward"
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  const TBUTTONFUNCINFO kept = Record(3);
  chooseCopy();
  // Closing with a choice still pending drops it: the record keeps Backward, applied just before.
  form.Close();
  vcl::Application.ProcessMessages();
  EXPECT_EQ(Record(3).nFunctionIndex, kept.nFunctionIndex) << "the closed window took no choice";
  EXPECT_FALSE(form.ProfileModified);
}

TEST_F(ButtonPageTest, TheMenuOpensAtTheButtonAndItsChoiceArrivesFromTheMessageLoop) {
  TKovraMouseSetting& form = Start();
  form.vgScene1->Layout();
  Choose(1, 1);
  form.SelectButton(3);
  fakes::ClickAt(*form.vgScene1, form.BSBTNButtonAssign);
  ASSERT_TRUE(form.kxMenuEx1->IsOpen());
  // A language change while the menu is open leaves the menu and the form as they are.
  form.PopupBoxLanguage->SetItemIndex(1);
  EXPECT_TRUE(form.kxMenuEx1->IsOpen());
  TkxMenuItemsEx& top = form.kxMenuEx1->Items();
  top.RowHovered(7);  // "Basic"
  TkxMenuItemsEx& basic = top.Items(7)->SubItems();
  ASSERT_TRUE(basic.IsOpen());
  basic.RowClicked(1, true);  // "Copy"
  EXPECT_FALSE(form.kxMenuEx1->IsOpen());
  // The choice lands only after both passes through the queue and the one-tick time step between
  // them.
  vcl::Application.ProcessMessages();
  Widgets.AdvanceTime(1);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(Record(3).nFunctionIndex, 802);
  EXPECT_EQ(form.BSBTN4->Text(), "Copy");
}

// The menu opens with the selected button's own function marked, in whichever level holds it,
// and nothing else: Return then keeps the button's function.
TEST_F(ButtonPageTest, TheMenuMarksTheSelectedButtonsOwnFunctionOnly) {
  TKovraMouseSetting& form = Start();
  form.vgScene1->Layout();
  Choose(1, 1);
  TkxMenuItemsEx& top = form.kxMenuEx1->Items();
  TkxMenuItemsEx& basic = top.Items(7)->SubItems();
  // The menu is closed first so each opening starts fresh for the newly selected button.
  auto open = [&](int AButton) {
    form.kxMenuEx1->CloseMenu();
    form.SelectButton(AButton);
    fakes::ClickAt(*form.vgScene1, form.BSBTNButtonAssign);
    EXPECT_TRUE(form.kxMenuEx1->IsOpen());
  };
  auto hoverBasic = [&] {
    top.RowHovered(7);
    EXPECT_TRUE(basic.IsOpen());
  };
  // "Copy" for the right button, chosen through the menu.
  open(1);
  hoverBasic();
  basic.RowClicked(1, true);
  vcl::Application.ProcessMessages();
  Widgets.AdvanceTime(1);
  vcl::Application.ProcessMessages();
  ASSERT_EQ(Record(1).nFunctionIndex, 802);

  struct Case {
    int Button;
    int Top;    // the marked row of the top level
    int Basic;  // and of "Basic"
  } cases[] = {{3, 3, -1}, {1, -1, 1}, {0, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Button);
    open(c.Button);
    EXPECT_EQ(top.MenuBox()->ItemIndex(), c.Top);
    // Only the marked row of the top level is selected; every other row is not.
    for (int i = 0; i < top.RowCount(); ++i) EXPECT_EQ(top.Row(i)->IsSelected(), i == c.Top) << i;
    hoverBasic();
    EXPECT_EQ(basic.MenuBox()->ItemIndex(), c.Basic);
  }
  // A function the menu does not hold: nothing is marked.
  Record(2).nFunctionIndex = 1008;
  open(2);
  EXPECT_EQ(top.MenuBox()->ItemIndex(), -1);
  hoverBasic();
  EXPECT_EQ(basic.MenuBox()->ItemIndex(), -1);
}

TEST_F(ButtonPageTest, TheMonitorClosingTheProgramDuringAKeyDialogEndsTheChoice) {
  StartMonitor();
  TKovraMouseSetting& form = Start();
  auto& popups = AnswerPopups(vg::vgMbOK);
  // While the dialog is up, the monitor's close message arrives and the language changes, both
  // pumped before the dialog confirms its key.
  FSingleKeyDialog = [&](TSINGLEKEYINFO& AKey) {
    vcl::PostMessageTo(form.Handle(), WM_CONFIGCLOSE, 0, 0);
    form.PopupBoxLanguage->SetItemIndex(1);
    vcl::Application.ProcessMessages();
    AKey = {65, 0};
    return vcl::mrOk;
  };
  // The left button is the only Click: had the choice gone on, the warning would show.
  Choose(0, 6);
  EXPECT_TRUE(vcl::Application.Terminated());
  EXPECT_TRUE(popups.empty());
  EXPECT_EQ(form.BSBTN1->Text(), "Click");
  EXPECT_FALSE(form.ProfileModified);
}

// ---- The profiles ------------------------------------------------------------------------------

class ProfilesPageTest : public ButtonPageTest {
 protected:
  // The environment pointers are set before any Start, so the form gets the programs and the file
  // dialogs.
  void SetUp() override {
    ButtonPageTest::SetUp();
    FProgramsEnv = &FPrograms;
    FFileDialogsEnv = &FFileDialogs;
  }
  // Stores settings in which slot ASlot names AProgram, as an earlier Apply would have.
  void StoreProgram(int ASlot, const std::string& AProgram) {
    TDM dm(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
    ASSERT_TRUE(SetSlotPrograms(dm.FAllProfileSettingInfo.Allgameset[ASlot], {AProgram}));
    dm.FAllProfileSettingInfo.Allgameset[ASlot].nGameSetState = ProfileSlotEnabled;
    ASSERT_TRUE(dm.SaveBackToAllProfileSettingInfo());
  }
  std::vector<uint8_t> StoredSlot(int ASlot) {
    // An empty vector when the slot has no stored value, as for unused profiles.
    auto value = Registry.GetValue(ProfileRootKey, ProfileKeyPath, ProfileSlotValueName(ASlot));
    return value ? value->Data : std::vector<uint8_t>{};
  }
  TALLPROFILESETTINGINFO StoredSettings() {
    TDM reread(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
    return reread.FAllProfileSettingInfo;
  }
  // The profile controls may lie in a collapsed expander or outside the scroll box's view. Layout
  // runs again after scrolling so the click lands on the control's new position.
  void Click(vg::TvgVisualObject* AControl) {
    FForm->vgScene1->Layout();
    FForm->Expander3->SetIsExpanded(true);
    FForm->VertScrollBox1->ScrollInView(AControl);
    FForm->vgScene1->Layout();
    fakes::ClickAt(*FForm->vgScene1, AControl);
  }

  fakes::TFakePrograms FPrograms;
  fakes::TFakeFileDialogs FFileDialogs;
};

// The selector names every profile; the page shows and edits the one selected, and Apply stores
// the profiles that changed and tells the monitor once.
TEST_F(ProfilesPageTest, ThePageEditsTheSelectedProfile) {
  StoreProgram(1, "Game.exe");
  StartMonitor();
  TKovraMouseSetting& form = Start();
  form.vgScene1->Layout();
  // A profile with programs is named after its first program without the extension; the others are
  // numbered.
  EXPECT_EQ(form.PopupBoxProfile->Items(),
            (std::vector<std::string>{"Profile 1", "Game", "Profile 3", "Profile 4", "Profile 5"}));
  EXPECT_EQ(form.PopupBoxProfile->ItemIndex(), 0);
  EXPECT_FALSE(form.ListBoxPrograms->Visible()) << "profile 1 is every other program's";
  // Slot 0's stored bytes, kept to show that Apply leaves the untouched profile as it was.
  const std::vector<uint8_t> first = StoredSlot(0);

  form.PopupBoxProfile->SetItemIndex(1);
  EXPECT_EQ(form.SelectedProfile(), 1);
  EXPECT_TRUE(form.ListBoxPrograms->Visible());
  EXPECT_EQ(form.ListBoxPrograms->Items(), (std::vector<std::string>{"Game.exe"}));
  // The edit goes to the selected profile, slot 1; switching to profile 1 and back shows that each
  // profile keeps its own records.
  Choose(3, 802);
  EXPECT_EQ(form.BSBTN4->Text(), "Copy");
  form.PopupBoxProfile->SetItemIndex(0);
  EXPECT_EQ(form.BSBTN4->Text(), "Backward") << "profile 1 keeps its own functions";
  form.PopupBoxProfile->SetItemIndex(1);
  EXPECT_EQ(form.BSBTN4->Text(), "Copy") << "the edit stays with its profile until Apply";

  const int posted = QueuedProfileChanged();
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  EXPECT_EQ(QueuedProfileChanged(), posted + 1);
  EXPECT_EQ(StoredSlot(0), first);
  TDM reread(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
  // The reread data module must select slot 1 before its profile holds that slot's records.
  reread.SelectSlot(1);
  EXPECT_EQ(reread.FProfile.ConfigInfo.ButtonFuncInfo[3].nFunctionIndex, 802);
  for (int k : {2, 3, 4}) EXPECT_TRUE(StoredSlot(k).empty()) << "an unused profile is not stored, slot " << k;
}

TEST_F(ProfilesPageTest, AProfilesProgramsAreAddedFromTheRunningOnesOrBrowsedToAndRemoved) {
  os::TWindowProgram game{"C:\\Games\\Game.exe", "The Game", 1, 1, {0xFF00FF00u}};
  os::TWindowProgram tool{"C:\\Tools\\tool.exe", "Tool", 0, 0, {}};
  // Listed tool first; the menu sorts by name, so Game.exe becomes its first item.
  FPrograms.Programs = {tool, game};
  StartMonitor();
  TKovraMouseSetting& form = Start();
  form.PopupBoxProfile->SetItemIndex(2);

  Click(form.BSBTNAddRunning);
  ASSERT_EQ(form.kxMenuPrograms->Items().Count(), 2);
  EXPECT_EQ(form.kxMenuPrograms->Items().Items(0)->Caption, "Game.exe") << "sorted by name";
  EXPECT_GE(form.kxMenuPrograms->Items().Items(0)->ImageIndex, 0) << "with its icon";
  // Adds Game.exe from the menu. The two browse answers then add Other.EXE, and D:\game.EXE is
  // dropped as the same file name in another case and folder.
  form.kxMenuPrograms->DoItemClick(*form.kxMenuPrograms->FindItemByID(1));
  FFileDialogs.Answers = {std::string("C:\\Other\\Other.EXE"), std::string("D:\\game.EXE")};
  Click(form.BSBTNBrowse);
  Click(form.BSBTNBrowse);
  ASSERT_EQ(FFileDialogs.Shown.size(), 2u);
  // The file dialog is limited to executables.
  EXPECT_EQ(FFileDialogs.Shown[0].Options.Patterns, (std::vector<std::string>{"*.exe"}));
  EXPECT_EQ(form.ListBoxPrograms->Items(), (std::vector<std::string>{"Game.exe", "Other.EXE"}))
      << "a program already in the list is not added twice";
  EXPECT_EQ(form.PopupBoxProfile->Items()[2], "Game");
  EXPECT_TRUE(form.ProfileModified);

  form.ListBoxPrograms->SetItemIndex(0);
  Click(form.BSBTNRemoveProgram);
  EXPECT_EQ(form.ListBoxPrograms->Items(), (std::vector<std::string>{"Other.EXE"}));
  // Removing the first program renames the profile after the one that is left.
  EXPECT_EQ(form.PopupBoxProfile->Items()[2], "Other");

  const TALLPROFILESETTINGINFO before = StoredSettings();
  // Before Apply, slot 2 was stored as unused.
  EXPECT_EQ(before.Allgameset[2].nGameSetState, 0);
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  const TALLPROFILESETTINGINFO after = StoredSettings();
  EXPECT_EQ(SlotPrograms(after.Allgameset[2]), (std::vector<std::string>{"Other.EXE"}));
  EXPECT_EQ(after.Allgameset[2].nGameSetState, ProfileSlotEnabled);
  EXPECT_EQ(StoredSlot(2).size(), sizeof(TMouseProfileInfoEx)) << "a profile in use is stored";
  // A path in another folder with another case still finds slot 2, so the match goes by file name.
  EXPECT_EQ(SlotForProgram(after, "C:\\Somewhere\\other.exe"), 2);
}

// A profile goes out to a file and comes back byte for byte; a file that is no profile is refused
// and changes nothing.
TEST_F(ProfilesPageTest, ExportThenImportGivesTheSameProfileAndABrokenFileIsRefused) {
  StoreProgram(1, "Game.exe");
  StartMonitor();
  TKovraMouseSetting& form = Start();
  form.PopupBoxProfile->SetItemIndex(1);
  Choose(3, 802);
  const std::string file = FFolder + "game.kxprofile";
  FFileDialogs.Answers = {file};
  Click(form.BSBTNExport);
  ASSERT_EQ(FFileDialogs.Shown.size(), 1u);
  EXPECT_TRUE(FFileDialogs.Shown[0].Save);
  // The suggested file name comes from the profile's name.
  EXPECT_EQ(FFileDialogs.Shown[0].Options.FileName, "Game.kxprofile");
  ASSERT_EQ(std::filesystem::file_size(file), sizeof(TMouseProfileInfoEx));

  auto& popups = AnswerPopups(vg::vgMbYes);
  // With "Yes" answered, the defaults come back, showing "Backward" before the import brings
  // "Copy" back.
  fakes::ClickAt(*form.vgScene1, form.BSBTNRestoreAll);
  EXPECT_EQ(form.BSBTN4->Text(), "Backward");
  FFileDialogs.Answers = {file};
  Click(form.BSBTNImport);
  EXPECT_EQ(form.BSBTN4->Text(), "Copy");
  fakes::ClickAt(*form.vgScene1, form.BSBTNOK);
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(StoredSlot(1), exported);
  // A byte of slot 0's stored image, at the offset the test computes, still holds 4, the Backward
  // function index.
  EXPECT_EQ(StoredSlot(0)[856 + 3 * sizeof(TBUTTONFUNCINFO) + 3742], 4) << "profile 1 keeps the back button";

  // Half a file.
  {
    std::ofstream out(FFolder + "broken.kxprofile", std::ios::binary);
    // Only the first half of the exported image is written, so the import meets a short file.
    out.write(reinterpret_cast<const char*>(exported.data()), static_cast<std::streamsize>(exported.size() / 2));
  }
  // Reinstalls the answer, now OK; popups still refers to the same vector, and clearing it keeps
  // only the refusal.
  AnswerPopups(vg::vgMbOK);
  popups.clear();
  const std::vector<uint8_t> shown = ProfileImage();
  FFileDialogs.Answers = {FFolder + "broken.kxprofile"};
  Click(form.BSBTNImport);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].Caption, ImportProfileTitle);
  // rfind from position 0 returning 0 means the text begins with ProfileFileForeignText. The
  // profile in memory and the edit flag stay as they were.
  EXPECT_EQ(popups[0].Text.rfind(ProfileFileForeignText, 0), 0u) << popups[0].Text;
  EXPECT_EQ(ProfileImage(), shown);
  EXPECT_FALSE(form.ProfileModified);
}

}  // namespace
