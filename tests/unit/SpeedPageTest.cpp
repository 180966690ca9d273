// The configurator's "Advanced Setting": the speed bars, the double-click test and the pointer
// style strip, driven through the scene as the pointer would, and what reaches the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecordingSystemMouse.h"
#include "TempFolder.h"
#include "configurator/MouseSettingMain.h"
#include "device/kxThread.h"
#include "fakes/FakeCursors.h"
#include "fakes/FakeLocales.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSceneHost.h"
#include "fakes/FakeShell.h"
#include "fakes/HeadlessConfigurator.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/os/Event.h"

namespace {

using namespace kovra;

// The fixture uses the registry, cursor, locale, shell and widget fakes it inherits, plus a
// recording system mouse and a folder of its own. Each test builds the data module and the form
// through Start, after any Store or AddPointerFiles it needs.
class SpeedPageTest : public ::testing::Test, protected fakes::TConfiguratorFakes {
 protected:
  void SetUp() override {
    // The headless widget set is installed before anything makes a window, and TearDown takes it
    // away again.
    fakes::UseWidgetSet(&Widgets);
    FFolder = kovra::test::FreshFolderForThisTest("kovra-speed-test-");
    // The cursor picture folder starts empty, so the only styles with files are the ones a test
    // adds through AddPointerFiles.
    std::filesystem::create_directories(FFolder + "images/cursors/png");
    Locales.Entries = {{"409", "0409", "English", "English", true}};
    // Natively no picture decoder is installed: any file that exists reads as a small picture.
    vg::TvgBitmap::SetDecoder([](const std::string& AFile, vg::TvgBitmap& ABitmap) {
      if (!std::filesystem::exists(AFile)) return false;
      // Only whether the file exists matters: every existing file becomes a 48 by 48 grey picture,
      // whatever it holds.
      ABitmap.SetSize(48, 48);
      ABitmap.Clear(0xFF808080);
      return true;
    });
  }
  void TearDown() override {
    // Workers started by Apply get up to 10 s to end before the forms and the data module are
    // destroyed.
    TkxThread::WaitForRuns(10000);
    // A test's exception handler captures that test's local variables by reference, so it is
    // cleared before they go.
    vcl::Application.OnException = nullptr;
    vcl::Application.DestroyForms();
    // The data module goes after the forms, because each form was built with a pointer to it.
    FDM.reset();
    vg::TvgBitmap::SetDecoder(nullptr);
    fakes::UseWidgetSet(nullptr);
    std::filesystem::remove_all(FFolder);
  }

  // Pointer styles whose picture (and cursor file) is there.
  void AddPointerFiles(const std::vector<int>& AStyles) {
    for (int n : AStyles) {
      // Style n uses entry n - 1 of CustomCursors, so styles count from 1. Both the picture and
      // the cursor file are written, and their contents are placeholders.
      std::ofstream(FFolder + "images/cursors/png/" + CustomCursors[n - 1].CursorName + ".png") << "png";
      std::ofstream(FFolder + "images/cursors/" + CustomCursors[n - 1].CursorName + ".cur") << "cur";
    }
  }

  // The data module as a start finds the registry; AEdit changes the stored profile first.
  void Store(const std::function<void(TMouseProfileInfoEx&)>& AEdit) {
    // A separate data module loads what the registry holds. The edit therefore changes the profile
    // as it would be loaded, and not a blank record.
    TDM dm(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
    AEdit(dm.FProfile);
    // The whole record is written into the profile stream and saved to the fake registry, where
    // the next Start or a reread finds it.
    dm.kxProfile1->Write(&dm.FProfile, static_cast<int>(sizeof(TMouseProfileInfoEx)));
    // An ASSERT in a void helper returns only from Store, so the calling test carries on after a
    // failed save.
    ASSERT_TRUE(dm.kxProfile1->SaveStreamToRegistry());
  }

  TKovraMouseSetting& Start() {
    // The data module is built before Initialize and the form, and it is kept in FDM so that tests
    // can read both its loaded profile and its store.
    FDM = std::make_unique<TDM>(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
    vcl::Application.Initialize();
    TConfiguratorEnv env = fakes::FakeConfiguratorEnv(FDM.get(), &Shell, &Locales, FFolder);
    // Speed settings reach the recording mouse and not the system.
    env.SystemMouse = &FSystem;
    // The real worker thread, unless the test says none can start.
    env.StartSpeedRun = [this](TThreadCallFunction AFunc, const void* ABuffer, uint32_t ASize,
                               std::shared_ptr<os::TEvent> ADone) {
      // The && short-circuits: with FCanStartRun false, ThreadCallFunction is never called and the
      // form is told no worker started.
      return FCanStartRun && TkxThread::ThreadCallFunction(std::move(AFunc), ABuffer, ASize, std::move(ADone));
    };
    FForm = vcl::Application.CreateForm<TKovraMouseSetting>(std::move(env));
    // This first layout gives every control its bounds before any pointer event is routed to it.
    FForm->vgScene1->Layout();
    return *FForm;
  }

  vg::TvgScene& Scene() { return *FForm->vgScene1; }
  // This is the loaded profile, which can run ahead of the store. StoreImage reads what was
  // actually saved.
  TMOUSECONFIGINFO& Config() { return FDM->FProfile.ConfigInfo; }
  // The profile as the store holds it (what Apply saves).
  TMouseProfileInfoEx StoreImage() {
    TMouseProfileInfoEx image{};
    // The stream is read into a zeroed record, the whole record size at once.
    FDM->kxProfile1->Read(&image, static_cast<int>(sizeof image));
    return image;
  }

  // The scene point of a bar's value: the thumb's centre when it stands there.
  vg::TvgPoint PointOf(vg::TvgTrackBar* ABar, float AValue) {
    const vg::TvgRect track = ABar->TrackRect();
    // The thumb's centre runs along the track from end to end.
    const float x = track.Left + track.Width() * (AValue - ABar->Min()) / (ABar->Max() - ABar->Min());
    const vg::TvgPoint origin = ABar->AbsolutePosition();
    // The result is in scene coordinates: the bar's absolute position plus the offset along the
    // track, at half the bar's height.
    return {origin.X + x, origin.Y + ABar->Height() / 2};
  }
  // Grabs the thumb and drags it through the values, one move each; AAtEachStep runs after each.
  void Drag(vg::TvgTrackBar* ABar, const std::vector<float>& AValues,
            const std::function<void(float)>& AAtEachStep = nullptr) {
    // Layout comes first so that the track rect and the absolute position reflect the current
    // scroll offsets.
    Scene().Layout();
    const vg::TvgPoint start = PointOf(ABar, ABar->Value());
    // The pointer first moves onto the thumb without a button, then presses there, as a real
    // pointer would.
    Scene().MouseMove(0, start.X, start.Y);
    Scene().MouseDown(vg::mbLeft, vg::ssLeft, start.X, start.Y);
    for (float v : AValues) {
      const vg::TvgPoint p = PointOf(ABar, v);
      Scene().MouseMove(vg::ssLeft, p.X, p.Y);
      if (AAtEachStep) AAtEachStep(v);
    }
    // With no values, the release happens where the press did, so Drag(bar, {}) presses and
    // releases without changing the value.
    const vg::TvgPoint end = PointOf(ABar, AValues.empty() ? ABar->Value() : AValues.back());
    Scene().MouseUp(vg::mbLeft, 0, end.X, end.Y);
  }
  void DoubleClick(vg::TvgVisualObject* AObject) {
    const vg::TvgPoint c = AObject->AbsoluteRect().Center();
    Scene().MouseMove(0, c.X, c.Y);
    Scene().MouseDown(vg::mbLeft, vg::ssLeft, c.X, c.Y);
    Scene().MouseUp(vg::mbLeft, 0, c.X, c.Y);
    // The second press carries ssDouble, which makes it a double-click. The single press and
    // release before it come first, as they would from the system.
    Scene().MouseDown(vg::mbLeft, vg::ssLeft | vg::ssDouble, c.X, c.Y);
    Scene().MouseUp(vg::mbLeft, 0, c.X, c.Y);
  }
  // Clicks a control of the pointer page as the user does: the page scrolled to show it first.
  void ClickInPage(vg::TvgVisualObject* APicture) {
    // Pictures low in the page can lie outside the scroll box's shown area, so the page is
    // scrolled to the control before the click.
    FForm->VertScrollBox1->ScrollInView(APicture);
    Scene().Layout();
    fakes::ClickAt(Scene(), APicture);
  }
  void Wait(uint32_t AMilliseconds) {
    // The fake clock moves on, and then pending messages such as timer events are handled.
    Widgets.AdvanceTime(AMilliseconds);
    vcl::Application.ProcessMessages();
  }
  // The recording mouse waits for every worker before it answers, so the list is complete.
  std::vector<std::string> Calls() { return FSystem.Calls(); }

  fakes::TRecordingSystemMouse FSystem;
  // A test sets this to false to make starting a worker fail.
  bool FCanStartRun = true;
  std::unique_ptr<TDM> FDM;
  std::string FFolder;
  TKovraMouseSetting* FForm = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(SpeedPageTest, BothPagesStandInTheScrollBoxWithSpeedOpen) {
  TKovraMouseSetting& form = Start();
  EXPECT_EQ(form.VertScrollBox1->Parent(), form.GroupBox2);
  EXPECT_EQ(form.VertScrollBox1->BoundsRect(), (vg::TvgRect{8, 20, 440, 197}));
  for (vg::TvgExpander* page : {form.Expander1, form.Expander2}) {
    SCOPED_TRACE(page->Name);
    EXPECT_TRUE(page->AbsoluteVisible());
    EXPECT_EQ(page->Parent(), form.VertScrollBox1->Content());
  }
  EXPECT_TRUE(form.Expander1->IsExpanded());
  EXPECT_EQ(form.Expander1->Height(), 157);
  EXPECT_EQ(form.Expander1->Text(), "Speed");
  EXPECT_EQ(form.Expander2->Text(), "Pointer Style");
  EXPECT_LE(form.Expander1->AbsoluteRect().Bottom, form.Expander2->AbsoluteRect().Top);
  // Both pages keep the box's width less its bar: nothing scrolls sideways.
  EXPECT_FALSE(form.VertScrollBox1->HScrollBar()->Visible());
  EXPECT_TRUE(form.VertScrollBox1->VScrollBar()->Visible());

  // Tracking is expected on for all three bars. The at-every-step checks in
  // DraggingWritesTheProfileAtEveryStep rely on values changing during a drag and not only on
  // release.
  struct TBar {
    vg::TvgTrackBar* Bar;
    float Min, Max, Frequency;
  };
  for (const TBar& b : {TBar{form.TRBTRACKING, 0, 20, 1}, TBar{form.TRBSCROLLING, 0, 20, 1},
                        TBar{form.TRBDOUBLECLICK, 200, 900, 100}}) {
    SCOPED_TRACE(b.Bar->Name);
    EXPECT_EQ(b.Bar->Min(), b.Min);
    EXPECT_EQ(b.Bar->Max(), b.Max);
    EXPECT_EQ(b.Bar->Frequency(), b.Frequency);
    EXPECT_TRUE(b.Bar->Tracking);
    EXPECT_EQ(b.Bar->Width(), 106);
  }
  // Folding "Speed" brings the pointer page up and the bar goes away.
  form.Expander1->SetIsExpanded(false);
  Scene().Layout();
  EXPECT_FALSE(form.VertScrollBox1->HScrollBar()->Visible());
  // The pointer page moves up to within 60 of where the folded page starts.
  EXPECT_LT(form.Expander2->AbsoluteRect().Top, form.Expander1->AbsoluteRect().Top + 60);
}

TEST_F(SpeedPageTest, StoredSpeedsAreShownWithoutEditingAndTheStoredDoubleClickTimeReachesTheSystem) {
  // 550 is the default: the bar shows 600 (its step), the system keeps 550.
  TKovraMouseSetting& form = Start();
  EXPECT_EQ(form.TRBDOUBLECLICK->Value(), 600);
  EXPECT_EQ(form.TRBTRACKING->Value(), DefaultPointerSpeed);
  EXPECT_EQ(form.TRBSCROLLING->Value(), DefaultVWheelSpeed);
  // At start only the stored double-click time is sent. The speeds are not sent.
  EXPECT_EQ(Calls(), (Strings{"dblclick 550"}));
  EXPECT_EQ(Config().DoubleClickSpeed, 550);
  EXPECT_FALSE(form.SpeedChanged);
  EXPECT_FALSE(form.ProfileModified);
}

TEST_F(SpeedPageTest, DoubleClickBarSetsTheTimeAtOnceAndDiscardKeepsIt) {
  TKovraMouseSetting& form = Start();
  FSystem.Clear();
  // The bar runs the other way from the time: its value 200 sends 900, and 900 sends 200, as the
  // two call lists show.
  Drag(form.TRBDOUBLECLICK, {200});
  EXPECT_EQ(Calls(), (Strings{"dblclick 900"}));
  Drag(form.TRBDOUBLECLICK, {900});
  EXPECT_EQ(Calls(), (Strings{"dblclick 900", "dblclick 200"}));
  // The store holds 200 after the second drag, so the time is saved as well as sent.
  EXPECT_EQ(StoreImage().ConfigInfo.DoubleClickSpeed, 200);
  EXPECT_TRUE(form.SpeedChanged) << "the next Apply runs the worker";
  fakes::ClickAt(Scene(), form.BSBTNCancel);
  EXPECT_EQ(Calls(), (Strings{"dblclick 900", "dblclick 200"})) << "Discard sets nothing back";
}

TEST_F(SpeedPageTest, DraggingWritesTheProfileAtEveryStep) {
  TKovraMouseSetting& form = Start();
  // The check runs after each move while the thumb is still held, so every intermediate value must
  // already be in the store.
  Drag(form.TRBSCROLLING, {4, 5, 6, 9, 12}, [&](float AValue) {
    EXPECT_EQ(StoreImage().ConfigInfo.VWheelSpeed, AValue);
    EXPECT_EQ(form.MouseSpeedParams.nScrollLines, AValue);
  });
  Drag(form.TRBTRACKING, {11, 13, 2}, [&](float AValue) {
    EXPECT_EQ(StoreImage().ConfigInfo.PointerSpeed, AValue);
    EXPECT_EQ(form.MouseSpeedParams.nPointerSpeed, AValue);
  });
  EXPECT_TRUE(form.ProfileModified);
  EXPECT_TRUE(Calls().size() == 1) << "only the stored double-click time; speeds wait for Apply";
}

TEST_F(SpeedPageTest, TrackingAtTheFarLeftStoresAndShowsTheSlowestSpeedTheSystemTakes) {
  TKovraMouseSetting& form = Start();
  // The drag ends at 0, but the bar, the profile, the store and the speed block all hold 1.
  Drag(form.TRBTRACKING, {3, 0});
  EXPECT_EQ(form.TRBTRACKING->Value(), 1);
  EXPECT_EQ(Config().PointerSpeed, 1);
  EXPECT_EQ(StoreImage().ConfigInfo.PointerSpeed, 1);
  EXPECT_EQ(form.MouseSpeedParams.nPointerSpeed, 1);
  FSystem.Clear();
  fakes::ClickAt(Scene(), form.BSBTNOK);
  // Apply hands three calls in a fixed order: the acceleration row, then the speed, then the wheel
  // lines.
  EXPECT_EQ(Calls(), (Strings{"mouse 0 0 0", "speed 1", "wheel 3"}));
}

TEST_F(SpeedPageTest, AStoredSpeedOfZeroIsShownAndAppliedAsTheSlowest) {
  Store([](TMouseProfileInfoEx& P) { P.ConfigInfo.PointerSpeed = 0; });
  TKovraMouseSetting& form = Start();
  EXPECT_EQ(form.TRBTRACKING->Value(), 1);
  EXPECT_EQ(form.MouseSpeedParams.nPointerSpeed, 1);
  // The worker takes no 0 from any block either.
  TSYSTEMMOUSEPARAMS p{0, 3, 0, nullptr};
  FSystem.Clear();
  ApplySystemMouseParams(FSystem, &p, sizeof p);
  EXPECT_EQ(Calls(), (Strings{"mouse 0 0 0", "speed 1", "wheel 3"}));
}

TEST_F(SpeedPageTest, ApplyAfterMovingOnlyTrackingHandsTheHeldScrollLinesAndAccelerationRow) {
  Store([](TMouseProfileInfoEx& P) {
    P.ConfigInfo.VWheelSpeed = 7;
    P.ConfigInfo.PointerAcceleration = 2;
  });
  TKovraMouseSetting& form = Start();
  FSystem.Clear();
  Drag(form.TRBTRACKING, {14});
  fakes::ClickAt(Scene(), form.BSBTNOK);
  // Stored index 2 gives the row 4 6 2. The stored wheel value 7 goes along, although only
  // tracking moved.
  EXPECT_EQ(Calls(), (Strings{"mouse 4 6 2", "speed 14", "wheel 7"}));
  EXPECT_FALSE(form.SpeedChanged);
  // Nothing changed since: the next Apply runs no worker.
  FSystem.Clear();
  Drag(form.TRBTRACKING, {});
  // Marking the profile as modified without moving anything shows that SpeedChanged, not
  // ProfileModified, decides whether a worker runs.
  form.ProfileModified = true;
  form.ApplySettings();
  EXPECT_TRUE(Calls().empty());
}

TEST_F(SpeedPageTest, AnAccelerationIndexOutsideTheTableTurnsAccelerationOff) {
  struct TCase {
    int32_t Index;
    const char* Row;
  };
  // Index 1 gives the row 7 0 1 and index 3 gives 4 0 1 (index 2 gives 4 6 2 in the test above).
  // Indexes 0, 4, -1 and the largest int all give 0 0 0.
  for (const TCase& c : {TCase{0, "mouse 0 0 0"}, TCase{1, "mouse 7 0 1"}, TCase{3, "mouse 4 0 1"},
                         TCase{4, "mouse 0 0 0"}, TCase{-1, "mouse 0 0 0"}, TCase{0x7FFFFFFF, "mouse 0 0 0"}}) {
    SCOPED_TRACE(c.Index);
    TSYSTEMMOUSEPARAMS p{10, 3, c.Index, nullptr};
    FSystem.Clear();
    ApplySystemMouseParams(FSystem, &p, sizeof p);
    EXPECT_EQ(Calls(), (Strings{c.Row, "speed 10", "wheel 3"}));
  }
  // A stored index of 65535 (the field is 16 bits wide) goes the same way through Apply.
  Store([](TMouseProfileInfoEx& P) { P.ConfigInfo.PointerAcceleration = 0xFFFF; });
  TKovraMouseSetting& form = Start();
  Drag(form.TRBSCROLLING, {5});
  FSystem.Clear();
  form.ApplySettings();
  EXPECT_EQ(Calls(), (Strings{"mouse 0 0 0", "speed 10", "wheel 5"}));
  // A block too short for the record is no record.
  FSystem.Clear();
  TSYSTEMMOUSEPARAMS p{10, 3, 0, nullptr};
  // A block one byte short makes no call at all, not even the speed or wheel call.
  ApplySystemMouseParams(FSystem, &p, sizeof p - 1);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(SpeedPageTest, EachApplyHandsItsOwnValuesAndItsEventIsClosedOnceSignalled) {
  TKovraMouseSetting& form = Start();
  // The count is taken after Start, so only events made by the Applies below are compared.
  const int events = os::TEvent::OpenCount();
  FSystem.Clear();
  // Two Applies in quick succession: neither worker sees the other's values.
  Drag(form.TRBTRACKING, {5});
  form.ApplySettings();
  Drag(form.TRBTRACKING, {12});
  Drag(form.TRBSCROLLING, {9});
  form.ApplySettings();
  Strings calls = Calls();
  // The order of the two workers' calls is not fixed here, so the list is sorted and only the set
  // of values is compared.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (Strings{"mouse 0 0 0", "mouse 0 0 0", "speed 12", "speed 5", "wheel 3", "wheel 9"}));
  EXPECT_EQ(os::TEvent::OpenCount(), events) << "every completion event is closed after its worker";
  EXPECT_EQ(form.MouseSpeedParams.hDoneEvent, nullptr) << "the form keeps no event of a worker";

  // The worker signals the event its block names, as its last step.
  auto done = os::TEvent::Create(false);
  TSYSTEMMOUSEPARAMS p{10, 3, 0, done.get()};
  ApplySystemMouseParams(FSystem, &p, sizeof p);
  // WaitFor(0) only checks, without waiting, that the event was signalled before
  // ApplySystemMouseParams returned.
  EXPECT_TRUE(done->WaitFor(0));
}

TEST_F(SpeedPageTest, QuickAppliesReachTheSystemInTheirOrderAndTheLatestValuesStay) {
  TKovraMouseSetting& form = Start();
  FSystem.Clear();
  // The system is slow to take the first Apply's values; two more Applies come meanwhile.
  FSystem.HoldNextWorkerCall();
  Drag(form.TRBTRACKING, {5});
  fakes::ClickAt(Scene(), form.BSBTNOK);
  // This waits until the first worker is actually inside the system call, so the later clicks
  // really do come while it is held.
  ASSERT_TRUE(FSystem.WaitUntilHeld());
  Drag(form.TRBTRACKING, {12});
  fakes::ClickAt(Scene(), form.BSBTNOK);
  Drag(form.TRBSCROLLING, {9});
  Drag(form.TRBTRACKING, {15});
  fakes::ClickAt(Scene(), form.BSBTNOK);
  // Once released, the first worker finishes. Tracking 12 with wheel 3 from the second Apply is
  // never sent.
  FSystem.ReleaseHeld();
  // The second Apply's values were overtaken before they ran: the system gets the first and
  // then the last, never the first after a later one.
  EXPECT_EQ(Calls(), (Strings{"mouse 0 0 0", "speed 5", "wheel 3", "mouse 0 0 0", "speed 15", "wheel 9"}));
  EXPECT_FALSE(form.SpeedChanged);
}

TEST_F(SpeedPageTest, SpeedsNoWorkerTookStayChangedAndTheUserIsTold) {
  TKovraMouseSetting& form = Start();
  Strings reports;
  // Errors the form reports arrive at the application's exception handler, which collects them
  // here.
  vcl::Application.OnException = [&](const std::string& AText) { reports.push_back(AText); };
  FSystem.Clear();
  // From here on, StartSpeedRun fails as it would if no thread could be made.
  FCanStartRun = false;
  Drag(form.TRBTRACKING, {14});
  fakes::ClickAt(Scene(), form.BSBTNOK);
  EXPECT_EQ(reports, (Strings{SpeedsNotHandedText}));
  EXPECT_TRUE(form.SpeedChanged);
  EXPECT_TRUE(form.ProfileModified) << "the next Apply is no no-op";
  EXPECT_TRUE(Calls().empty());
  // The profile itself was stored and the monitor told, as always.
  TDM reread(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
  EXPECT_EQ(reread.FProfile.ConfigInfo.PointerSpeed, 14);

  // Once a worker can start, the next Apply hands the speeds on.
  FCanStartRun = true;
  fakes::ClickAt(Scene(), form.BSBTNOK);
  EXPECT_EQ(Calls(), (Strings{"mouse 0 0 0", "speed 14", "wheel 3"}));
  EXPECT_FALSE(form.SpeedChanged);
  EXPECT_FALSE(form.ProfileModified);
  // The message came only once: the Apply that succeeded added none.
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(SpeedPageTest, RestoreDefaultsReloadsTheSpeedsApplyHandsOn) {
  Store([](TMouseProfileInfoEx& P) {
    P.ConfigInfo.PointerSpeed = 18;
    P.ConfigInfo.VWheelSpeed = 12;
    P.ConfigInfo.DoubleClickSpeed = 300;
  });
  TKovraMouseSetting& form = Start();
  auto* host = static_cast<fakes::TFakeSceneHost*>(form.SceneHost());
  *host->ModalAction = [](vg::TvgScene& APopupScene) {
    auto* popup = dynamic_cast<vg::TvgMessagePopup*>(APopupScene.Root());
    ASSERT_NE(popup, nullptr);
    fakes::ClickAt(APopupScene, popup->Button(vg::vgMbYes));
  };
  FSystem.Clear();
  fakes::ClickAt(Scene(), form.BSBTNRestoreAll);
  EXPECT_EQ(form.TRBTRACKING->Value(), DefaultPointerSpeed);
  EXPECT_EQ(form.TRBSCROLLING->Value(), DefaultVWheelSpeed);
  EXPECT_EQ(form.MouseSpeedParams.nPointerSpeed, DefaultPointerSpeed);
  EXPECT_EQ(form.MouseSpeedParams.nScrollLines, DefaultVWheelSpeed);
  fakes::ClickAt(Scene(), form.BSBTNOK);
  // After Restore Defaults, Apply sends the default double-click time of 550 as well as the
  // default speeds.
  EXPECT_EQ(Calls(), (Strings{"dblclick 550", "mouse 0 0 0", "speed 10", "wheel 3"}));
}

TEST_F(SpeedPageTest, DoubleClickingThePictureShowsTheMovieForItsTimeAndAgainFromTheStart) {
  TKovraMouseSetting& form = Start();
  EXPECT_TRUE(form.FlashPlayerTest->Visible()) << "shown, without a movie, until the first test ends";
  EXPECT_FALSE(form.Timer1->Enabled());
  DoubleClick(form.IMGTEST);
  // The movie is the file DBTest.swf in the folder's images subfolder, joined with the platform's
  // path separator.
  EXPECT_EQ(form.FlashPlayerTest->Movie(), FFolder + "images" + os::PathDelim + "DBTest.swf");
  EXPECT_FALSE(form.FlashPlayerTest->Loop());
  EXPECT_TRUE(form.Timer1->Enabled());
  // At 1 s the movie is still shown, short of its 1.1 s.
  Wait(1000);
  EXPECT_TRUE(form.FlashPlayerTest->Visible());
  // A second test 1 s in: the movie and its time start again.
  DoubleClick(form.IMGTEST);
  Wait(1000);
  EXPECT_TRUE(form.FlashPlayerTest->Visible()) << "1.1 s count from the second double-click";
  // 1000 + 150 = 1150 ms after the second double-click is past 1.1 s, so the movie is hidden and
  // stopped and the timer is off.
  Wait(150);
  EXPECT_FALSE(form.FlashPlayerTest->Visible());
  EXPECT_FALSE(form.FlashPlayerTest->IsPlaying());
  EXPECT_FALSE(form.Timer1->Enabled());
  // A single click does not start it.
  fakes::ClickAt(Scene(), form.IMGTEST);
  EXPECT_FALSE(form.FlashPlayerTest->Visible());
}

TEST_F(SpeedPageTest, PicturesStandSideBySideWithoutGapsForMissingFiles) {
  AddPointerFiles({1, 2, 5, 17});
  TKovraMouseSetting& form = Start();
  std::vector<int> tags;
  float right = 0;
  vg::TvgVisualObject* strip = form.ScrollBoxCursor->Content();
  for (size_t i = 0; i < strip->ChildrenCount(); ++i) {
    auto* picture = dynamic_cast<vg::TvgImage*>(strip->Child(i));
    // Children of the strip that are not pictures are skipped.
    if (!picture) continue;
    tags.push_back(picture->Tag);
    EXPECT_EQ(picture->Width(), CursorPictureWidth);
    // Each picture starts where the one before it ended, within about a pixel, so missing styles
    // leave no gap.
    EXPECT_NEAR(picture->X(), right, 1.01f) << picture->Tag;
    right = picture->BoundsRect().Right;
  }
  EXPECT_EQ(tags, (std::vector<int>{1, 2, 5, 17}));
  for (int n = 1; n <= CustomCursorCount; ++n) {
    const bool there = n == 1 || n == 2 || n == 5 || n == 17;
    // Both arrays are indexed by style minus 1 and hold null for every style whose files are
    // missing.
    EXPECT_EQ(form.FCursorImages[static_cast<size_t>(n - 1)] != nullptr, there) << n;
    EXPECT_EQ(form.FCursorImageCtrls[static_cast<size_t>(n - 1)] != nullptr, there) << n;
  }
}

TEST_F(SpeedPageTest, ClickingAPictureChoosesThatPointerStyle) {
  AddPointerFiles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  TKovraMouseSetting& form = Start();
  EXPECT_EQ(form.FCursorImageSelector, nullptr) << "made on first use";
  vg::TvgImage* third = form.FCursorImageCtrls[2];
  ClickInPage(third);
  // The chosen style number goes into the first reserved integer of the profile, in the loaded
  // copy and in the store alike.
  EXPECT_EQ(FDM->FProfile.ReservedData.IntegerData[0], 3);
  EXPECT_EQ(StoreImage().ReservedData.IntegerData[0], 3);
  EXPECT_TRUE(form.ProfileModified);
  // Choosing style 3 sets the arrow cursor at once to that style's cursor file.
  EXPECT_EQ(Cursors.Arrow, "arrow_i.cur");
  ASSERT_NE(form.FCursorImageSelector, nullptr);
  EXPECT_EQ(form.FCursorImageSelector->Parent(), third);
  EXPECT_EQ(form.FCursorImageSelector->ShadowColor, 0xFF27F90E);

  // The strip scrolls by a picture per click, within its range; only the mark moves.
  ClickInPage(form.SCROLLLEFT);
  // At offset 0, scrolling left stays at 0.
  EXPECT_EQ(form.ScrollBoxCursor->Offset().X, 0);
  ClickInPage(form.SCROLLRIGHT);
  // One click right moves exactly one picture width.
  EXPECT_EQ(form.ScrollBoxCursor->Offset().X, CursorPictureWidth);
  for (int i = 0; i < 20; ++i) ClickInPage(form.SCROLLRIGHT);
  const float end = form.ScrollBoxCursor->Offset().X;
  // Twenty more clicks would pass all ten pictures, but the offset stops short of ten widths, at
  // the end of its range.
  EXPECT_LT(end, 10 * CursorPictureWidth);
  Scene().Layout();
  vg::TvgImage* tenth = form.FCursorImageCtrls[9];
  ClickInPage(tenth);
  EXPECT_EQ(FDM->FProfile.ReservedData.IntegerData[0], 10);
  EXPECT_EQ(form.FCursorImageSelector->Parent(), tenth);
  EXPECT_EQ(Cursors.Arrow, "aero_arrow.cur");
  // No cursor handle was used after it had gone bad while the arrow was changed twice.
  EXPECT_EQ(Cursors.BadHandleUses, 0);
}

TEST_F(SpeedPageTest, AStoredStyleIsMarkedAtStartAndAfterRestoreDefaultsTheMarkGoes) {
  AddPointerFiles({4, 6});
  Store([](TMouseProfileInfoEx& P) { P.ReservedData.IntegerData[0] = 6; });
  TKovraMouseSetting& form = Start();
  ASSERT_NE(form.FCursorImageSelector, nullptr);
  EXPECT_EQ(form.FCursorImageSelector->Parent(), form.FCursorImageCtrls[5]);
  EXPECT_TRUE(form.ProfileModified) << "selecting the stored style at start is an edit";
  EXPECT_EQ(Cursors.Arrow, "arrow_r.cur");

  auto* host = static_cast<fakes::TFakeSceneHost*>(form.SceneHost());
  *host->ModalAction = [](vg::TvgScene& APopupScene) {
    auto* popup = dynamic_cast<vg::TvgMessagePopup*>(APopupScene.Root());
    ASSERT_NE(popup, nullptr);
    fakes::ClickAt(APopupScene, popup->Button(vg::vgMbYes));
  };
  fakes::ClickAt(Scene(), form.BSBTNRestoreAll);
  // Restore Defaults takes the mark off its picture and sets the style to 0, which puts the system
  // arrow back.
  EXPECT_EQ(form.FCursorImageSelector->Parent(), nullptr);
  EXPECT_EQ(FDM->FProfile.ReservedData.IntegerData[0], 0);
  EXPECT_EQ(Cursors.Arrow, "system");
  // The mark comes back with the next choice.
  ClickInPage(form.FCursorImageCtrls[3]);
  EXPECT_EQ(form.FCursorImageSelector->Parent(), form.FCursorImageCtrls[3]);
}

TEST_F(SpeedPageTest, ClosingWithoutApplyPutsTheStoredPointerStyleBack) {
  AddPointerFiles({2, 4, 6});
  auto answerYes = [](vg::TvgScene& APopupScene) {
    auto* popup = dynamic_cast<vg::TvgMessagePopup*>(APopupScene.Root());
    ASSERT_NE(popup, nullptr);
    fakes::ClickAt(APopupScene, popup->Button(vg::vgMbYes));
  };
  // Each case stores a style, replays the steps, closes with the named button, then checks the
  // arrow and what the registry holds. In 4A2, Apply stores 4, so discarding 2 brings back style
  // 4's cursor. With R and no Apply, 6 stays stored.
  struct TCase {
    const char* Steps;
    int32_t Stored;
    const char* Closer;
    int32_t StoredAfter;
    const char* Arrow;
  };
  // Steps: a digit chooses that picture, A is Apply, R is Restore Defaults answered Yes.
  for (const TCase& c : {TCase{"4", 6, "BSBTNCancel", 6, "arrow_r.cur"},
                         TCase{"4", 0, "BSBTNClose", 0, "system"},
                         TCase{"4A2", 6, "BSBTNCancel", 4, "arrow_im.cur"},
                         TCase{"R", 6, "BSBTNCancel", 6, "arrow_r.cur"},
                         TCase{"6", 6, "BSBTNCancel", 6, "arrow_r.cur"}}) {
    SCOPED_TRACE(std::string(c.Steps) + " then " + c.Closer);
    Store([&](TMouseProfileInfoEx& P) { P.ReservedData.IntegerData[0] = c.Stored; });
    TKovraMouseSetting& form = Start();
    *static_cast<fakes::TFakeSceneHost*>(form.SceneHost())->ModalAction = answerYes;
    for (const char* s = c.Steps; *s; ++s) {
      if (*s == 'A') {
        fakes::ClickAt(Scene(), form.BSBTNOK);
      } else if (*s == 'R') {
        fakes::ClickAt(Scene(), form.BSBTNRestoreAll);
      } else {
        // A digit d clicks picture d, which sits at index d - 1.
        ClickInPage(form.FCursorImageCtrls[static_cast<size_t>(*s - '1')]);
      }
    }
    // Cursor calls are cleared just before closing, so the check for case 6 sees only what the
    // close itself did.
    Cursors.Calls.clear();
    fakes::ClickAt(Scene(), static_cast<vg::TvgVisualObject*>(form.Root1->FindName(c.Closer)));
    // Pending messages are handled so the close completes and the application is marked
    // terminated.
    vcl::Application.ProcessMessages();
    EXPECT_TRUE(vcl::Application.Terminated());
    EXPECT_EQ(Cursors.Arrow, c.Arrow);
    if (std::string(c.Steps) == "6") {
      EXPECT_TRUE(Cursors.Calls.empty()) << "the arrow was the stored one already";
    }
    TDM reread(nullptr, fakes::FakeDMServices(Registry, Cursors, FFolder));
    EXPECT_EQ(reread.FProfile.ReservedData.IntegerData[0], c.StoredAfter);
    // Forms and the data module are destroyed after each case, so the next Start builds them again
    // from what the registry now holds.
    vcl::Application.DestroyForms();
    FDM.reset();
  }
  EXPECT_EQ(Cursors.BadHandleUses, 0);
}

TEST_F(SpeedPageTest, TheStripOpensScrolledToTheStoredPicture) {
  AddPointerFiles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
  // The last, a middle and the first picture are tried, so the strip must open scrolled to the
  // stored one wherever it sits.
  for (int32_t stored : {17, 9, 1}) {
    SCOPED_TRACE(stored);
    Store([&](TMouseProfileInfoEx& P) { P.ReservedData.IntegerData[0] = stored; });
    TKovraMouseSetting& form = Start();
    Scene().Layout();
    vg::TvgImage* picture = form.FCursorImageCtrls[static_cast<size_t>(stored - 1)];
    EXPECT_EQ(form.FCursorImageSelector->Parent(), picture);
    // The picture stands wholly inside the strip's window.
    const vg::TvgRect strip = form.ScrollBoxCursor->AbsoluteRect();
    const vg::TvgRect shown = picture->AbsoluteRect();
    // The 0.01 margin allows for float rounding at the strip's edges.
    EXPECT_GE(shown.Left, strip.Left - 0.01f);
    EXPECT_LE(shown.Right, strip.Right + 0.01f);
    vcl::Application.DestroyForms();
    FDM.reset();
  }
}

TEST_F(SpeedPageTest, TheWheelOverTheStripOrTheTestPictureScrollsThePage) {
  AddPointerFiles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  TKovraMouseSetting& form = Start();
  struct TCase {
    vg::TvgVisualObject* Over;
    float StartAt;
    int Delta;
  };
  // The test picture sits at the top of the page, the strip further down (scrolled into view).
  for (const TCase& c : {TCase{form.IMGTEST, 0, -120}, TCase{form.FCursorImageCtrls[0], -1, 120}}) {
    SCOPED_TRACE(c.Over->Name);
    // A negative StartAt means the page is scrolled to the control instead of being set to a fixed
    // offset.
    if (c.StartAt < 0) {
      Scene().Layout();
      form.VertScrollBox1->ScrollInView(c.Over);
    } else {
      form.VertScrollBox1->SetOffset({0, c.StartAt});
    }
    Scene().Layout();
    const float before = form.VertScrollBox1->Offset().Y;
    const vg::TvgPoint p = c.Over->AbsoluteRect().Center();
    // This makes sure the wheel event goes to the intended control and not to something lying over
    // it.
    ASSERT_EQ(Scene().ObjectAtPoint(p), c.Over);
    Scene().MouseWheel(0, c.Delta, p.X, p.Y);
    // Neither the strip nor the test list box scrolls: the wheel moves only the page.
    EXPECT_EQ(form.ScrollBoxCursor->Offset().X, 0);
    EXPECT_EQ(form.ListBoxMouseTest->Offset().Y, 0);
    EXPECT_NE(form.VertScrollBox1->Offset().Y, before);
  }
}

}  // namespace
