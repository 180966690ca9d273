/*
 * Tests of the vcl layer against the headless widget set: each test builds forms through the
 * global Application, posts or performs messages, pumps the queue and then checks the state the
 * fake recorded, such as windows, queue, timers, tray icons, popups and its clock. The fixture
 * destroys all forms and resets the fake before and after each test, and table-driven tests call
 * SetUp again for each case so every case starts from the same empty state. TTestForm sends the
 * private WM_TEST message to an optional log and an OnTest callback, which is how tests run code
 * from inside a pump or a modal loop. The tests outside the fixture check named mutexes and
 * swapping the application's platform services, and they put back the previous services before
 * they return.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/Dialogs.h"
#include "platform/os/Mutex.h"
#include "platform/os/Screen.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

using namespace vcl;

namespace {

// A private message number past wm::User; WM_TEST + 1 serves as a second private message in the
// modal loop test.
constexpr uint32_t WM_TEST = wm::User + 7;

// Form used by most tests: its WM_TEST handler first logs "Name:WParam" and then calls OnTest, and
// its class name is what FindWindowByClass looks up.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* AOwner, std::vector<std::string>* ALog = nullptr) : TForm(AOwner), Log(ALog) {
    // The log entry is written before OnTest runs, so it comes ahead of anything OnTest posts or
    // pumps; with Name left empty the entry is ":" followed by the WParam, as in ":1".
    SetMessageHandler(WM_TEST, [this](TMessage& m) {
      if (Log) Log->push_back(Name + ":" + std::to_string(m.WParam));
      if (OnTest) OnTest(m);
    });
  }
  std::string ClassName() const override { return "TTestMainForm"; }
  // Not owned and may be null, in which case nothing is logged; the tests point it at the
  // fixture's Log.
  std::vector<std::string>* Log;
  std::function<void(TMessage&)> OnTest;
};

// Same behaviour under a second class name, so two forms can be told apart by FindWindowByClass.
class TOtherForm : public TTestForm {
 public:
  using TTestForm::TTestForm;
  std::string ClassName() const override { return "TOtherForm"; }
};

class VclTest : public ::testing::Test {
 protected:
  // Forms go before the fake is reset, then Initialize runs again, so each test, and each SetUp
  // call inside a table loop, starts with no forms and a fresh fake.
  void SetUp() override {
    Application.DestroyForms();
    fakes::HeadlessWidgetSet().Reset();
    Application.Initialize();
  }
  void TearDown() override {
    Application.DestroyForms();
    fakes::HeadlessWidgetSet().Reset();
  }
  fakes::THeadlessWidgetSet& Ws() { return fakes::HeadlessWidgetSet(); }
  std::vector<std::string> Log;
};

// The first form created becomes MainForm, and both forms have windows straight after creation,
// before any Show; the main window stays hidden until Run or Show.
TEST_F(VclTest, MainFormWindowExistsHiddenAndIsFoundByItsClassName) {
  auto* form = Application.CreateForm<TTestForm>();
  auto* other = Application.CreateForm<TOtherForm>();
  EXPECT_EQ(Application.MainForm(), form);
  ASSERT_TRUE(form->HandleAllocated());
  EXPECT_EQ(FindWindowByClass("TTestMainForm"), form->Handle());
  EXPECT_EQ(FindWindowByClass("TOtherForm"), other->Handle());
  EXPECT_EQ(FindWindowByClass("TNoSuchForm"), 0u);
  EXPECT_FALSE(Ws().Window(form->Handle())->Visible);
  EXPECT_FALSE(PostMessageTo(0, WM_TEST));
}

TEST_F(VclTest, PostedMessagesArriveInOrderAndNestedPumpsDispatchEachOnce) {
  auto* a = Application.CreateForm<TTestForm>(&Log);
  auto* b = Application.CreateForm<TOtherForm>(&Log);
  a->Name = "a";
  b->Name = "b";
  a->OnTest = [&](TMessage& m) {
    if (m.WParam == 1) {
      // Posted while dispatching: comes after what already waits, and a nested pump takes
      // everything that waits, so the outer pump finds nothing left of it.
      a->PostMessage(WM_TEST, 9);
      Application.ProcessMessages();
      Log.push_back("nested done");
    }
  };
  a->PostMessage(WM_TEST, 1);
  PostMessageTo(FindWindowByClass("TOtherForm"), WM_TEST, 2);
  a->PostMessage(WM_TEST, 3);
  Application.ProcessMessages();
  // Trace: the queue holds a:1, b:2, a:3; dispatching 1 posts 9 behind 3, the nested pump drains
  // 2, 3 and 9 and only then logs "nested done", and the outer pump returns to an empty queue.
  EXPECT_EQ(Log, (std::vector<std::string>{"a:1", "b:2", "a:3", "a:9", "nested done"}));
  EXPECT_TRUE(Ws().Queue().empty());
}

// The dialog belongs to the test's pointer, not to Application; its message was posted first but
// its window is gone before the pump, so only main:2 arrives.
TEST_F(VclTest, MessageToAWindowDestroyedAfterThePostIsDropped) {
  auto* main = Application.CreateForm<TTestForm>(&Log);
  auto dialog = MakeForm<TOtherForm>(nullptr, &Log);
  dialog->Name = "dialog";
  main->Name = "main";
  dialog->PostMessage(WM_TEST, 1);
  main->PostMessage(WM_TEST, 2);
  dialog.reset();
  Application.ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"main:2"}));
}

TEST_F(VclTest, HandlerTakesItsMessageAndCanPassItOn) {
  auto* form = Application.CreateForm<TTestForm>();
  bool selfClose = false;
  // The way a form notes a close from the system menu and lets it run as usual.
  form->SetMessageHandler(wm::SysCommand, [&](TMessage& m) {
    if ((m.WParam & sc::Mask) == sc::Close) selfClose = true;
    form->DefaultMessage(m);
  });
  TCloseAction seen = TCloseAction::None;
  form->OnClose = [&](TComponent*, TCloseAction& AAction) { seen = AAction; };
  // Perform dispatches at once; the bits of sc::Close | 2 outside sc::Mask are dropped by the
  // handler's test, and DefaultMessage carries the close on to OnClose.
  form->Perform(wm::SysCommand, sc::Close | 2);
  EXPECT_TRUE(selfClose);
  // Hide is the action OnClose is handed here, and the ProcessMessages below shows the close of
  // the main form leads to the application ending.
  EXPECT_EQ(seen, TCloseAction::Hide);
  Application.ProcessMessages();
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(VclTest, ClosingTheMainForm) {
  struct TCase {
    const char* Name;
    bool CanClose;
    TCloseAction Action;
    bool Ends;
  };
  const TCase cases[] = {
      {"vetoed by OnCloseQuery", false, TCloseAction::Hide, false},
      {"OnClose keeps it", true, TCloseAction::None, false},
      {"OnClose only hides", true, TCloseAction::Hide, true},
      {"plain close", true, TCloseAction::Free, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts clean; TearDown of the fixture cleans up after the last one.
    SetUp();
    auto* form = Application.CreateForm<TTestForm>();
    form->OnCloseQuery = [&](TComponent*, bool& ACanClose) { ACanClose = c.CanClose; };
    // None keeps the form open, while Hide and Free both end the program because the form is the
    // main form.
    form->OnClose = [&](TComponent*, TCloseAction& AAction) { AAction = c.Action; };
    // WM_CLOSE from outside (the system, another program) takes the same road as Close.
    PostMessageTo(form->Handle(), wm::Close);
    form->PostMessage(WM_TEST);
    Ws().OnIdle = [] {};
    Application.Run();
    // Starved is expected exactly where the close does not end the program, so Run returns by
    // running out of work rather than by a quit; the WM_TEST posted after the close is still
    // dispatched either way.
    EXPECT_EQ(Ws().Starved, !c.Ends);
    // The quit is queued behind what already waited, so nothing is lost before Run ends.
    EXPECT_TRUE(Ws().Queue().empty());
  }
}

TEST_F(VclTest, RunShowsTheMainFormOnlyWhenAskedAndStopsAtQuit) {
  for (bool show : {true, false}) {
    SetUp();
    Application.ShowMainForm = show;
    auto* form = Application.CreateForm<TTestForm>(&Log);
    form->PostMessage(WM_TEST, 1);
    // Terminate queues the quit between message 1 and message 2, so Run dispatches 1, reaches the
    // quit and stops.
    Application.Terminate();
    form->PostMessage(WM_TEST, 2);  // behind the quit: never dispatched
    Application.Run();
    EXPECT_EQ(form->Visible(), show);
    EXPECT_EQ(Ws().Window(form->Handle())->Visible, show);
    EXPECT_EQ(Ws().ApplicationWindowVisible, show);
    EXPECT_FALSE(Ws().Starved);
  }
  // Application is global and SetUp does not touch ShowMainForm, so the default is put back for
  // later tests.
  Application.ShowMainForm = true;
  // Name is empty, so each run logs ":1", once per value of show.
  EXPECT_EQ(Log, (std::vector<std::string>{":1", ":1"}));
}

TEST_F(VclTest, DestroyFormsRunsOnDestroyWhileAllFormsStillExistThenFreesEverything) {
  auto* first = Application.CreateForm<TTestForm>();
  auto* second = Application.CreateForm<TOtherForm>();
  auto* timer = second->Own<TTimer>();
  auto* tray = second->Own<TTrayIcon>();
  tray->SetVisible(true);
  (void)timer;
  first->OnDestroy = [&](TComponent*) {
    // The other form's parts are still there to clean up after.
    Log.push_back("first sees " + std::to_string(Application.Forms().size()) + " forms");
  };
  second->OnDestroy = [&](TComponent*) { Log.push_back("second"); };
  // One active timer without a SetEnabled call, and the tray icon is shown so the fake holds state
  // for it.
  EXPECT_EQ(Ws().ActiveTimers(), 1u);
  Application.DestroyForms();
  // "second" comes first, yet the first form still counts two forms, so every OnDestroy has run
  // before any form is freed.
  EXPECT_EQ(Log, (std::vector<std::string>{"second", "first sees 2 forms"}));
  EXPECT_TRUE(Application.Forms().empty());
  EXPECT_EQ(Application.MainForm(), nullptr);
  EXPECT_TRUE(Ws().Windows().empty());
  EXPECT_EQ(Ws().ActiveTimers(), 0u);
  EXPECT_TRUE(Ws().Trays().empty());
}

TEST_F(VclTest, ComponentsAreReleasedLastCreatedFirst) {
  struct TProbe : TComponent {
    TProbe(TComponent* AOwner, std::vector<std::string>* ALog, std::string AName)
        : TComponent(AOwner), Log(ALog) {
      Name = std::move(AName);
    }
    // The destructor body logs before the TComponent base destructor runs, which is why "a"
    // appears ahead of "a.child" in the check below.
    ~TProbe() override { Log->push_back(Name); }
    std::vector<std::string>* Log;
  };
  {
    TComponent owner;
    auto* a = owner.Own<TProbe>(&Log, "a");
    a->Own<TProbe>(&Log, "a.child");
    owner.Own<TProbe>(&Log, "b");
    // a.child is owned by a, not by owner, so b is owner's second component.
    EXPECT_EQ(owner.FindComponent("b"), owner.Components()[1]);
  }
  // owner releases b and then a, and a's own child goes after a's log entry.
  EXPECT_EQ(Log, (std::vector<std::string>{"b", "a", "a.child"}));
}

TEST_F(VclTest, TimerTicksComeAfterWaitingMessagesAndFoldTogether) {
  auto* form = Application.CreateForm<TTestForm>(&Log);
  auto* timer = form->Own<TTimer>();
  timer->SetInterval(1100);
  timer->OnTimer = [&](TComponent*) { Log.push_back("tick"); };

  // One millisecond short of the 1100 ms interval, so no tick yet.
  Ws().AdvanceTime(1099);
  Application.ProcessMessages();
  EXPECT_TRUE(Log.empty());

  Ws().AdvanceTime(5000);  // several intervals while busy: one tick
  form->PostMessage(WM_TEST, 1);
  Application.ProcessMessages();
  // 5000 ms covers four intervals, yet they fold into one tick, which comes after the message that
  // was already waiting.
  EXPECT_EQ(Log, (std::vector<std::string>{":1", "tick"}));

  timer->SetEnabled(false);
  Ws().AdvanceTime(5000);
  Application.ProcessMessages();
  EXPECT_EQ(Log.size(), 2u);

  // A timer that stops itself from its handler ticks once.
  timer->OnTimer = [&](TComponent*) {
    Log.push_back("last");
    timer->SetEnabled(false);
  };
  timer->SetEnabled(true);
  Ws().AdvanceTime(3 * 1100);
  // 3300 ms is three intervals and yields one "last"; the next 3300 ms yields nothing because the
  // handler disabled the timer, leaving ":1", "tick" and "last".
  Application.ProcessMessages();
  Ws().AdvanceTime(3 * 1100);
  Application.ProcessMessages();
  EXPECT_EQ(Log.back(), "last");
  EXPECT_EQ(Log.size(), 3u);
}

TEST_F(VclTest, RunLetsTimeRunUntilATimerEndsTheProgram) {
  auto* form = Application.CreateForm<TTestForm>();
  auto* timer = form->Own<TTimer>();
  timer->SetInterval(250);
  int ticks = 0;
  timer->OnTimer = [&](TComponent*) {
    if (++ticks == 4) form->Close();
  };
  Application.Run();
  EXPECT_EQ(ticks, 4);
  // The fake clock starts at zero after Reset and Run advances it while idle: four 250 ms ticks
  // reach 1000, and the fourth closes the main form, which ends Run with a quit rather than by
  // starving.
  EXPECT_EQ(Ws().Now(), 1000u);
  EXPECT_FALSE(Ws().Starved);
}

TEST_F(VclTest, ShowModalDisablesTheOthersAndReturnsTheResult) {
  auto* main = Application.CreateForm<TTestForm>();
  main->Show();
  struct TCase {
    int Result;
    bool VetoOnce;
  };
  // mrOk is set directly and OnCloseQuery is asked once; in the mrCancel case the first Close is
  // vetoed, the loop keeps going, the second WM_TEST closes it, and OnCloseQuery is asked twice.
  for (TCase c : {TCase{mrOk, false}, TCase{mrCancel, true}}) {
    auto dialog = MakeForm<TOtherForm>(nullptr);
    int asked = 0;
    dialog->OnCloseQuery = [&](TComponent*, bool& ACanClose) {
      ACanClose = !(c.VetoOnce && asked == 0);
      ++asked;
    };
    bool mainDisabled = false;
    dialog->OnTest = [&](TMessage&) {
      mainDisabled = !Ws().Window(main->Handle())->Enabled;
      if (c.Result == mrCancel)
        dialog->Close();  // the close button of a dialog
      else
        dialog->ModalResult = c.Result;
    };
    dialog->PostMessage(WM_TEST);
    if (c.VetoOnce) dialog->PostMessage(WM_TEST);
    // Closing the dialog, as opposed to setting ModalResult, yields mrCancel.
    EXPECT_EQ(dialog->ShowModal(), c.Result);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(Ws().Window(main->Handle())->Enabled);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(asked, c.VetoOnce ? 2 : 1);
    EXPECT_FALSE(Ws().Starved);
  }
}

TEST_F(VclTest, ModalLoopEndsWhenTheApplicationEnds) {
  Application.CreateForm<TTestForm>();
  auto dialog = MakeForm<TOtherForm>(nullptr);
  dialog->OnTest = [&](TMessage&) { Application.MainForm()->Close(); };
  dialog->PostMessage(WM_TEST);
  // Closing the main form from inside the modal loop ends the application, and the loop returns
  // mrCancel.
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_TRUE(Application.Terminated());
}

// The loop message popups run as well: forms other than the modal one are disabled while it
// runs, a form destroyed meanwhile is left alone, and a nested loop disables nothing twice.
TEST_F(VclTest, ApplicationModalLoopDisablesTheFormsUntilDone) {
  auto* main = Application.CreateForm<TTestForm>();
  auto* modal = Application.CreateForm<TOtherForm>();
  auto doomed = MakeForm<TOtherForm>(nullptr);
  doomed->HandleNeeded();
  int stage = 0;
  bool innerDone = false;
  std::vector<bool> enabledInside;
  main->OnTest = [&](TMessage&) {
    enabledInside = {Ws().Window(main->Handle())->Enabled, Ws().Window(modal->Handle())->Enabled};
    // Destroyed while the loop has it disabled; re-enabling at the end of the loop must not touch
    // its window.
    doomed.reset();
    // A loop inside the loop, as a message popup over a modal form would run.
    main->PostMessage(WM_TEST + 1);
    // No form is exempt here, so the modal form is disabled as well, as the handler below checks
    // at level 2.
    EXPECT_EQ(Application.ModalLoop([&] { return innerDone; }), true);
    EXPECT_FALSE(Ws().Window(main->Handle())->Enabled) << "the outer loop's disabling stays";
    stage = 1;
  };
  main->SetMessageHandler(WM_TEST + 1, [&](TMessage&) {
    EXPECT_EQ(Application.ModalLevel(), 2);
    EXPECT_FALSE(Ws().Window(modal->Handle())->Enabled);
    innerDone = true;
  });
  main->PostMessage(WM_TEST);
  // The modal form stays enabled while the others are disabled; the loop returns true once stage
  // becomes 1.
  EXPECT_TRUE(Application.ModalLoop([&] { return stage == 1; }, modal));
  EXPECT_EQ(enabledInside, (std::vector<bool>{false, true}));
  EXPECT_TRUE(Ws().Window(main->Handle())->Enabled);
  EXPECT_TRUE(Ws().Window(modal->Handle())->Enabled);
  EXPECT_EQ(Application.ModalLevel(), 0);

  // The application ends first: the loop says so.
  main->OnTest = [&](TMessage&) { Application.Terminate(); };
  main->PostMessage(WM_TEST);
  // The predicate never holds, so only Terminate ends the loop, which returns false and still
  // re-enables the main form.
  EXPECT_FALSE(Application.ModalLoop([] { return false; }));
  EXPECT_TRUE(Ws().Window(main->Handle())->Enabled);
  EXPECT_FALSE(Ws().Starved);
}

TEST_F(VclTest, MessageHooksSeeMessagesFirstAndCanLeaveWhileTheyRun) {
  auto* form = Application.CreateForm<TTestForm>(&Log);
  form->Name = "f";
  std::vector<std::string> seen;
  int second = 0;
  // first is read at call time, after AddMessageHook has returned its id. Hooks run in the order
  // they were added and before the form's handler, and a true return consumes the message.
  const int first = form->AddMessageHook([&](TMessage& m) {
    seen.push_back("first:" + std::to_string(m.WParam));
    if (m.WParam == 2) form->RemoveMessageHook(first);  // leaves during its own call
    return m.WParam == 1;                               // takes message 1 over
  });
  second = form->AddMessageHook([&](TMessage& m) {
    seen.push_back("second:" + std::to_string(m.WParam));
    return false;
  });
  for (uintptr_t w : {1u, 2u, 3u}) form->Perform(WM_TEST, w);
  form->RemoveMessageHook(second);
  form->Perform(WM_TEST, 4);
  // Trace: 1 is consumed by first, so neither second nor the handler sees it; for 2, first removes
  // itself and returns false, so second and the handler still run; 3 reaches only second; 4
  // reaches no hook.
  EXPECT_EQ(seen, (std::vector<std::string>{"first:1", "first:2", "second:2", "second:3"}));
  EXPECT_EQ(Log, (std::vector<std::string>{"f:2", "f:3", "f:4"}));
}

TEST_F(VclTest, ModalFormCentresOverItsOwnerInsideTheWorkArea) {
  const os::TRect area = os::HeadlessWorkArea;
  struct TCase {
    const char* What;
    bool Owned;
    TBounds Owner;
    int32_t Left, Top;
  } cases[] = {
      {"centred over the owner", true, {100, 100, 400, 300}, 100 + (400 - 200) / 2, 100 + (300 - 100) / 2},
      {"owner near the bottom right corner", true, {area.Right - 100, area.Bottom - 50, 400, 300},
       area.Right - 200, area.Bottom - 100},
      {"owner beyond the top left", true, {-500, -400, 300, 200}, area.Left, area.Top},
      {"no owner: the screen's centre", false, {}, area.Left + (area.Width() - 200) / 2,
       area.Top + (area.Height() - 100) / 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Application.DestroyForms();
    TTestForm* owner = nullptr;
    if (c.Owned) {
      owner = Application.CreateForm<TTestForm>();
      owner->SetBounds(c.Owner.Left, c.Owner.Top, c.Owner.Width, c.Owner.Height);
    }
    auto dialog = MakeForm<TOtherForm>(owner);
    dialog->Position = TPosition::OwnerFormCenter;
    dialog->SetBounds(0, 0, 200, 100);
    TBounds shown;
    dialog->OnTest = [&](TMessage&) {
      // Read inside the modal loop, so these are the bounds the window has while it is shown.
      shown = Ws().Window(dialog->Handle())->Params.Bounds;
      dialog->ModalResult = mrOk;
    };
    dialog->PostMessage(WM_TEST);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(shown, (TBounds{c.Left, c.Top, 200, 100}));
    owner = nullptr;
    // The dialog goes before its owner, which the next iteration's DestroyForms removes.
    dialog.reset();
  }
}

TEST_F(VclTest, TrayIconShowsHintBalloonAndMenu) {
  auto* form = Application.CreateForm<TTestForm>();
  auto* menu = form->Own<TPopupMenu>();
  auto* about = form->Own<TMenuItem>();
  auto* separator = form->Own<TMenuItem>();
  auto* hidden = form->Own<TMenuItem>();
  auto* exit = form->Own<TMenuItem>();
  about->Caption = "About";
  separator->Caption = "-";
  hidden->Caption = "Hidden";
  hidden->Visible = false;
  exit->Caption = "Exit";
  exit->Tag = 3;
  for (TMenuItem* i : {about, separator, hidden, exit}) menu->Items().Add(i);
  auto* tray = form->Own<TTrayIcon>();
  tray->PopupMenu = menu;
  tray->SetHint("Mouse driver");

  // Still hidden here, so the balloon is refused.
  EXPECT_FALSE(tray->ShowBalloonHint());  // hidden icons show no balloon
  tray->SetVisible(true);
  const auto* state = Ws().Tray(tray->Id());
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->Visible);
  EXPECT_EQ(state->Hint, "Mouse driver");
  tray->BalloonTitle = "Device";
  tray->BalloonHint = "arrived";
  EXPECT_TRUE(tray->ShowBalloonHint());
  ASSERT_EQ(Ws().Balloons.size(), 1u);
  EXPECT_EQ(Ws().Balloons[0].Text, "arrived");

  // A language pass changes the hint through the component's text.
  *tray->HintText() = "Maus";
  // Editing HintText alone does not reach the fake; TextChanged pushes the new hint.
  tray->TextChanged();
  EXPECT_EQ(Ws().Tray(tray->Id())->Hint, "Maus");

  std::vector<int> clicked;
  for (TMenuItem* i : {about, exit}) i->OnClick = [&](TComponent* s) { clicked.push_back(s->Tag); };
  for (uint32_t answer : {2u, 0u, 99u}) {
    Ws().OnTrackPopup = [&](const std::vector<TMenuEntry>&) { return answer; };
    Ws().ContextMenuTray(tray->Id(), {10, 20});
  }
  // Of the three answers only one reaches an item with OnClick, and that is Exit, so only its Tag
  // 3 is recorded.
  EXPECT_EQ(clicked, (std::vector<int>{3}));
  // The invisible item is left out, so four items make three entries.
  ASSERT_EQ(Ws().LastPopup.size(), 3u);
  EXPECT_EQ(Ws().LastPopup[1].Caption, "-");
  EXPECT_EQ(Ws().LastPopup[2].Caption, "Exit");
  EXPECT_EQ(Ws().LastPopupPoint, (os::TPoint{10, 20}));

  int dbl = 0;
  tray->OnDblClick = [&](TComponent*) { ++dbl; };
  Ws().DblClickTray(tray->Id());
  tray->SetVisible(false);
  Ws().DblClickTray(tray->Id());
  // The second double click comes after the icon was hidden and is ignored.
  EXPECT_EQ(dbl, 1);
}

TEST_F(VclTest, MenuItemsLeaveTheirMenuWhenDestroyed) {
  TPopupMenu menu;
  {
    TMenuItem item;
    item.Caption = "x";
    menu.Items().Add(&item);
    EXPECT_EQ(menu.Items().Count(), 1);
  }
  // The item's destructor removed it from the menu; Items(0) out of range gives nullptr.
  EXPECT_EQ(menu.Items().Count(), 0);
  EXPECT_EQ(menu.Items().Items(0), nullptr);
  menu.Popup(0, 0);  // an empty menu shows nothing
  // LastPopup is empty here only because SetUp reset the fake.
  EXPECT_TRUE(Ws().LastPopup.empty());
}

TEST_F(VclTest, PumpWaitLetsTimePassWithoutDispatchingPostedMessages) {
  auto* form = Application.CreateForm<TTestForm>(&Log);
  form->PostMessage(WM_TEST, 1);
  int sent = 0;
  Ws().OnWait = [&](uint32_t) { sent += static_cast<int>(SendMessageTo(form->Handle(), wm::Null)) + 1; };
  ApplicationPump().Wait(10);
  ApplicationPump().Wait(20);
  EXPECT_EQ(Ws().Waits, (std::vector<uint32_t>{10, 20}));
  // Each Wait calls OnWait once, and SendMessageTo returns 0 here both times, so two waits add 1
  // each and sent is 2, while the posted WM_TEST waits for ProcessMessages.
  EXPECT_EQ(sent, 2);
  EXPECT_TRUE(Log.empty());
  ApplicationPump().ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{":1"}));
}

TEST_F(VclTest, ForegroundAndCaption) {
  auto* form = Application.CreateForm<TTestForm>();
  form->SetCaption("About");
  EXPECT_EQ(Ws().Window(form->Handle())->Params.Caption, "About");
  EXPECT_TRUE(SetForegroundWindow(FindWindowByClass("TTestMainForm")));
  EXPECT_EQ(Ws().Foreground, form->Handle());
  // Handle 0 is refused.
  EXPECT_FALSE(SetForegroundWindow(0));
  Application.SetTitle("Mouse Monitor");
  EXPECT_EQ(Ws().ApplicationTitle, "Mouse Monitor");
}

TEST(NamedMutexTest, SecondOpenSeesTheFirstUntilItCloses) {
  const std::string name = "KOVRA-TEST-MUTEX";
  os::IMutexes& mutexes = *fakes::HeadlessPlatformServices().Mutexes;
  EXPECT_EQ(mutexes.OpenExisting(name), nullptr);
  auto first = mutexes.Create(name, true);
  ASSERT_NE(first, nullptr);
  // Created fresh, so it reports no earlier holder; a second Create with the same name does report
  // one.
  EXPECT_FALSE(first->AlreadyExisted());
  auto second = mutexes.OpenExisting(name);
  ASSERT_NE(second, nullptr);
  auto again = mutexes.Create(name, false);
  EXPECT_TRUE(again->AlreadyExisted());
  first.reset();
  second.reset();
  again.reset();
  // After all three handles are released the name can no longer be opened.
  EXPECT_EQ(mutexes.OpenExisting(name), nullptr);
}

// A program that forgot to install its services gets told so on its first window, not a crash;
// without a screen nothing is moved, and without dialogs an error report still returns.
TEST(ServicesTest, MissingServicesAreReportedOrDoneWithout) {
  // Runs with empty services and keeps the previous ones to restore, since Application is shared
  // with every later test.
  const os::TPlatformServices previous = Application.UseServices({});
  auto form = MakeForm<TForm>();
  EXPECT_THROW(form->HandleNeeded(), std::logic_error);
  const os::TRect area = WorkAreaAt({10, 20});
  EXPECT_LT(area.Left, -1000000);
  EXPECT_GT(area.Bottom, 1000000);
  EXPECT_NO_THROW(Application.ShowException("no dialogs"));
  // The form goes before the services are restored.
  form.reset();
  Application.UseServices(previous);
}

TEST(DialogsTest, ReplacedDialogsSeeTheBox) {
  struct TRecorder : os::IDialogs {
    int ShowMessageBox(const std::string& AText, const std::string& ACaption, uint32_t AFlags) override {
      Seen = ACaption + "|" + AText + "|" + std::to_string(AFlags);
      return os::idresult::Yes;
    }
    std::string Seen;
  } recorder;
  // The application's error report goes to the dialogs of the services it was given.
  os::TPlatformServices services = Application.Services();
  services.Dialogs = &recorder;
  const os::TPlatformServices previous = Application.UseServices(services);
  EXPECT_EQ(Application.Services().Dialogs->ShowMessageBox("text", "caption", os::mb::IconError), os::idresult::Yes);
  const std::string title = Application.Title();
  Application.SetTitle("caption");
  Application.ShowException("text");
  Application.SetTitle(title);
  Application.UseServices(previous);
  // Seen holds only the last call, the one from ShowException, which used the title as caption and
  // passed flags that come out as 16.
  EXPECT_EQ(recorder.Seen, "caption|text|16");
}

}  // namespace
