/*
 * Forms and the single global Application. Every form registers with Application on construction
 * and unregisters on destruction, and Application keeps that list to disable and re-enable windows
 * around modal loops. A form creates its window lazily from CreateParams. The widget set routes
 * window messages back through WindowMessageFor, then WndProc, which tries hooks, then per-message
 * handlers, then DefaultMessage. ShowModal and ModalLoop pump messages through HandleMessage until
 * a done test passes or Terminate's quit message is seen. WidgetSet() and WorkAreaAt read the
 * services installed with Initialize or UseServices.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>

#include "platform/os/Debug.h"
#include "platform/os/Dialogs.h"
#include "platform/os/Screen.h"

namespace vcl {

// The one application object that every form registers with.
TApplication Application;

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) { Application.FormCreated(this); }

// The window goes first, then the form leaves the application's list, which also clears MainForm
// if it was this one.
TForm::~TForm() {
  DestroyHandle();
  Application.FormDestroyed(this);
}

// The flag makes OnCreate run at most once.
void TForm::AfterConstruction() {
  if (FCreated) return;
  FCreated = true;
  DoCreate();
}

// The flag makes OnDestroy run at most once. A modal form gets mrCancel so its loop's done test
// ends.
void TForm::BeforeDestruction() {
  if (FDestroying) return;
  FDestroying = true;
  if (FModal) ModalResult = mrCancel;
  DoDestroy();
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TForm::CreateParams(TWindowParams& AParams) {
  AParams.ClassName = ClassName();
  AParams.Caption = FCaption;
  AParams.Bounds = FBounds;
  AParams.BorderStyle = BorderStyle;
  AParams.MinimizeBox = MinimizeBox;
  AParams.MaximizeBox = MaximizeBox;
  AParams.SystemMenu = SystemMenu;
  AParams.TopMost = TopMost;
  AParams.Layered = Layered;
  AParams.CenterOnScreen = Position == TPosition::ScreenCenter;
  // Only a main form shown on the task bar is left without the application window as owner.
  AParams.OwnedByApplication = !(Application.MainFormOnTaskBar && Application.MainForm() == this);
}

// The window is made on first request, so showing or posting to a form creates it.
THandle TForm::Handle() {
  if (!FHandle) {
    TWindowParams params;
    CreateParams(params);
    FHandle = WidgetSet().CreateWnd(params, this);
  }
  return FHandle;
}

// The handle is cleared before the widget set call, so a second DestroyHandle does nothing.
void TForm::DestroyHandle() {
  if (!FHandle) return;
  const THandle h = FHandle;
  FHandle = 0;
  WidgetSet().DestroyWnd(h);
}

void TForm::SetCaption(const std::string& ACaption) {
  FCaption = ACaption;
  TextChanged();
}

void TForm::TextChanged() {
  if (FHandle) WidgetSet().SetWndText(FHandle, FCaption);
}

// Showing creates the window through Handle(), but hiding a form that never had one makes no
// window.
void TForm::SetVisible(bool AVisible) {
  if (FVisible == AVisible) return;
  FVisible = AVisible;
  const bool isMain = Application.MainForm() == this;
  if (AVisible) {
    WidgetSet().ShowWnd(Handle(), TShowCommand::Show);
    // When the main form is not on the task bar, the application window carries the button and
    // follows the main form's visibility.
    if (isMain && !Application.MainFormOnTaskBar) WidgetSet().ShowApplicationWindow(true);
    if (OnShow) OnShow(this);
  } else {
    if (FHandle) WidgetSet().ShowWnd(FHandle, TShowCommand::Hide);
    if (isMain && !Application.MainFormOnTaskBar) WidgetSet().ShowApplicationWindow(false);
    if (OnHide) OnHide(this);
  }
}

void TForm::BringToFront() {
  if (FHandle) WidgetSet().BringToFront(FHandle);
}

bool TForm::SetForeground() { return FHandle && WidgetSet().SetForeground(FHandle); }

void TForm::SetBounds(int32_t ALeft, int32_t ATop, int32_t AClientWidth, int32_t AClientHeight) {
  FBounds = {ALeft, ATop, AClientWidth, AClientHeight};
  if (FHandle) WidgetSet().SetWndBounds(FHandle, FBounds);
}

void TForm::SetClientSize(int32_t AClientWidth, int32_t AClientHeight) {
  SetBounds(FBounds.Left, FBounds.Top, AClientWidth, AClientHeight);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::DoClose(TCloseAction& AAction) {
  if (OnClose) OnClose(this, AAction);
}

// Order matters: CloseQuery can veto, then OnClose chooses the action, starting from Hide. None
// stops everything, and any other action on the main form ends the application.
void TForm::Close() {
  if (FModal) {
    // The modal loop notices and runs the close questions itself.
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::Hide;
  DoClose(action);
  if (action == TCloseAction::None) return;
  if (Application.MainForm() == this) {
    Application.Terminate();
    return;
  }
  switch (action) {
    case TCloseAction::Minimize:
      if (FHandle) WidgetSet().ShowWnd(FHandle, TShowCommand::Minimize);
      break;
    case TCloseAction::Free:
      // The owner releases the object; the window goes now.
      Hide();
      DestroyHandle();
      break;
    default:
      Hide();
      break;
  }
}

// With an owner of 100,100 at 400x300 and a 200x100 dialog, the box is 200,200. Without an owner,
// the box is centred in the work area found at its centre. Either way FitInto keeps it inside that
// area.
void TForm::PlaceOverOwner() {
  TForm* owner = Owner() && Owner()->IsForm() ? static_cast<TForm*>(Owner()) : Application.MainForm();
  if (owner == this) owner = nullptr;
  os::TRect box;
  if (owner) {
    // The owner may have been placed by the system (centred on the screen) or dragged since
    // it set its bounds: centre over where its window is now.
    TBounds o = owner->FBounds;
    if (owner->FHandle) WidgetSet().GetWndBounds(owner->FHandle, o);
    box.Left = o.Left + (o.Width - FBounds.Width) / 2;
    box.Top = o.Top + (o.Height - FBounds.Height) / 2;
  }
  box.Right = box.Left + FBounds.Width;
  box.Bottom = box.Top + FBounds.Height;
  const os::TRect area = WorkAreaAt({box.Left + FBounds.Width / 2, box.Top + FBounds.Height / 2});
  if (!owner) {
    box.Left = area.Left + (area.Width() - FBounds.Width) / 2;
    box.Top = area.Top + (area.Height() - FBounds.Height) / 2;
    box.Right = box.Left + FBounds.Width;
    box.Bottom = box.Top + FBounds.Height;
  }
  // An owner near the edge must not push its dialog off the screen.
  box = os::FitInto(box, area);
  SetBounds(box.Left, box.Top, FBounds.Width, FBounds.Height);
}

// Returns mrNone at once when the form is already modal or visible.
int TForm::ShowModal() {
  if (FModal || FVisible) return mrNone;
  ModalResult = mrNone;
  FModal = true;
  if (Position == TPosition::OwnerFormCenter) PlaceOverOwner();
  // Disabled first, so the others never take input while this one comes up.
  std::vector<TForm*> disabled = Application.DisableForms(this);
  Show();
  SetForeground();
  // Checked before each message. Destruction ends the loop without questions, and a vetoed close
  // resets ModalResult so the loop goes on.
  auto done = [this] {
    if (FDestroying) return true;
    if (ModalResult == mrNone) return false;
    // The same questions a close asks; a veto keeps the dialog open.
    bool closing = CloseQuery();
    if (closing) {
      TCloseAction action = TCloseAction::Hide;
      DoClose(action);
      closing = action != TCloseAction::None;
    }
    if (!closing) ModalResult = mrNone;
    return closing;
  };
  Application.RunModalLoop(done, disabled);
  // A loop ended by Terminate leaves mrNone, which is reported as mrCancel.
  if (ModalResult == mrNone) ModalResult = mrCancel;
  FModal = false;
  Hide();
  return ModalResult;
}

// An empty handler removes the entry for that message.
void TForm::SetMessageHandler(uint32_t AMsg, TMessageEvent AHandler) {
  if (AHandler)
    FMessageHandlers[AMsg] = std::move(AHandler);
  else
    FMessageHandlers.erase(AMsg);
}

// Ids grow from FNextHookId and are never handed out twice by this counter.
int TForm::AddMessageHook(std::function<bool(TMessage&)> AHook) {
  const int id = FNextHookId++;
  FMessageHooks.push_back({id, std::make_shared<std::function<bool(TMessage&)>>(std::move(AHook))});
  return id;
}

// An unknown id changes nothing.
void TForm::RemoveMessageHook(int AHook) {
  FMessageHooks.erase(std::remove_if(FMessageHooks.begin(), FMessageHooks.end(),
                                     [AHook](const THookEntry& e) { return e.Id == AHook; }),
                      FMessageHooks.end());
}

void TForm::WindowMessageFor(THandle AHandle, TMessage& AMessage) {
  // The window talks to the form while it is being created, before CreateWnd returns.
  if (!FHandle) FHandle = AHandle;
  // Exceptions from message processing go to Application.HandleException and do not reach the
  // widget set.
  try {
    WndProc(AMessage);
  } catch (...) {
    Application.HandleException();
  }
}

// Hooks run in the order they were added, and the first returning true consumes the message.
// Otherwise a handler for the message number runs, else DefaultMessage.
void TForm::WndProc(TMessage& AMessage) {
  // A hook may add or remove hooks (its own included) while it runs: each is held while called.
  const std::vector<THookEntry> hooks = FMessageHooks;
  for (const THookEntry& e : hooks) {
    // A hook removed by an earlier hook in the same pass is skipped. The copy keeps each called
    // hook alive.
    const bool present = std::any_of(FMessageHooks.begin(), FMessageHooks.end(),
                                     [&](const THookEntry& h) { return h.Id == e.Id; });
    if (present && (*e.Hook)(AMessage)) return;
  }
  auto it = FMessageHandlers.find(AMessage.Msg);
  if (it != FMessageHandlers.end()) {
    // The handler may replace itself while it runs.
    TMessageEvent handler = it->second;
    handler(AMessage);
    return;
  }
  DefaultMessage(AMessage);
}

void TForm::DefaultMessage(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case wm::Close:
      // The system's default would destroy the window; a form decides through Close.
      Close();
      return;
    case wm::SysCommand:
      // The low bits of WParam are masked off before comparing with sc::Minimize.
      if ((AMessage.WParam & sc::Mask) == sc::Minimize && Application.MainForm() == this &&
          !Application.MainFormOnTaskBar) {
        // The task bar button is the application's: minimise that, the form goes with it.
        Application.Minimize();
        return;
      }
      break;
    default:
      break;
  }
  if (FHandle) WidgetSet().DefaultHandler(FHandle, AMessage);
}

// Runs WndProc directly, without the queue and without WindowMessageFor's exception guard.
intptr_t TForm::Perform(uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  TMessage m{AMsg, AWParam, ALParam, 0};
  WndProc(m);
  return m.Result;
}

// Handle() creates the window if needed, so posting always has a target.
bool TForm::PostToSelf(uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  return WidgetSet().Post(Handle(), AMsg, AWParam, ALParam);
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : TComponent(nullptr) {}

// Forms still owned by the application get OnDestroy and are freed here.
TApplication::~TApplication() { DestroyForms(); }

void TApplication::Initialize() { FTerminated = false; }

void TApplication::Initialize(const os::TPlatformServices& AServices) {
  FServices = AServices;
  Initialize();
}

// Returns the services in use, so a caller can put them back later.
os::TPlatformServices TApplication::UseServices(const os::TPlatformServices& AServices) {
  os::TPlatformServices previous = FServices;
  FServices = AServices;
  return previous;
}

// Throws std::logic_error until a widget set is installed.
IWidgetSet& WidgetSet() {
  if (!Application.Services().WidgetSet)
    throw std::logic_error("no widget set: the program's start-up installs its platform services first");
  return *Application.Services().WidgetSet;
}

os::TRect WorkAreaAt(os::TPoint APoint) {
  // Without a screen the whole coordinate range is the work area: nothing gets moved.
  if (!Application.Services().Screen) return {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  return Application.Services().Screen->WorkAreaAt(APoint);
}

// Blocks until a quit message has set FTerminated.
void TApplication::Run() {
  if (FMainForm && ShowMainForm) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

// Reports whether a message was dispatched. A quit message ends the run without counting as
// dispatched.
bool TApplication::ProcessMessage() {
  switch (WidgetSet().ProcessOneMessage()) {
    case TPeekResult::None:
      return false;
    case TPeekResult::Quit:
      FTerminated = true;
      return false;
    case TPeekResult::Dispatched:
      return true;
  }
  return false;
}

void TApplication::ProcessMessages() {
  while (!FTerminated && ProcessMessage()) {
  }
}

// Sleeps in WaitForMessage only when the queue was empty and no quit was seen.
void TApplication::HandleMessage() {
  if (FTerminated) return;
  if (!ProcessMessage() && !FTerminated) WidgetSet().WaitForMessage();
}

// Forms without a window are skipped. The counter lets nested modal loops share a form, and only
// the first disable reaches the widget set.
std::vector<TForm*> TApplication::DisableForms(TForm* AExcept) {
  std::vector<TForm*> disabled;
  for (TForm* f : FForms)
    if (f != AExcept && f->FHandle) {
      if (f->FModalDisabled++ == 0) WidgetSet().EnableWnd(f->FHandle, false);
      disabled.push_back(f);
    }
  return disabled;
}

void TApplication::EnableForms(const std::vector<TForm*>& AForms) {
  // A form destroyed while the loop ran is no longer in the list. A loop inside another gives
  // back only what it took: the outer loop's forms stay disabled.
  for (TForm* f : AForms)
    if (std::find(FForms.begin(), FForms.end(), f) != FForms.end() && f->FModalDisabled > 0 &&
        --f->FModalDisabled == 0 && f->FHandle)
      WidgetSet().EnableWnd(f->FHandle, true);
}

// If AOnStarted throws, the forms disabled for it are enabled again before the exception goes on.
bool TApplication::ModalLoop(const std::function<bool()>& ADone, TForm* AModalForm,
                             const std::function<void()>& AOnStarted) {
  const std::vector<TForm*> disabled = DisableForms(AModalForm);
  if (AOnStarted) {
    try {
      AOnStarted();
    } catch (...) {
      EnableForms(disabled);
      throw;
    }
  }
  return RunModalLoop(ADone, disabled);
}

// Returns false when the loop ended by termination rather than by ADone. Every exit path restores
// FModalLevel and re-enables the forms.
bool TApplication::RunModalLoop(const std::function<bool()>& ADone, const std::vector<TForm*>& ADisabled) {
  ++FModalLevel;
  bool done = false;
  try {
    while (!FTerminated && !(done = ADone())) HandleMessage();
  } catch (...) {
    --FModalLevel;
    EnableForms(ADisabled);
    throw;
  }
  --FModalLevel;
  EnableForms(ADisabled);
  return done;
}

// Only posts the quit message. FTerminated is set when ProcessMessage takes it from the queue.
void TApplication::Terminate() { WidgetSet().PostQuit(0); }

void TApplication::Minimize() { WidgetSet().MinimizeApplication(); }

void TApplication::SetTitle(const std::string& ATitle) {
  FTitle = ATitle;
  WidgetSet().SetApplicationTitle(ATitle);
}

// The debug line is always written. OnException replaces the dialog, and without dialog services
// nothing is shown.
void TApplication::ShowException(const std::string& AMessage) {
  os::DebugOutput("exception: " + AMessage);
  if (OnException) {
    OnException(AMessage);
    return;
  }
  if (os::IDialogs* dialogs = FServices.Dialogs)
    dialogs->ShowMessageBox(AMessage, FTitle.empty() ? std::string("Error") : FTitle, os::mb::IconError);
}

// Must be called from inside a catch block: the bare throw rethrows the exception being handled.
void TApplication::HandleException() {
  std::string text = "unknown exception";
  try {
    throw;
  } catch (const std::bad_alloc&) {
    text = "out of memory";
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  // A report that fails itself must not undo the guard it runs in.
  try {
    ShowException(text);
  } catch (...) {
  }
}

void TApplication::FormDestroyed(TForm* AForm) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), AForm), FForms.end());
  if (FMainForm == AForm) FMainForm = nullptr;
}

// Resetting FTerminated lets a later Run start again.
void TApplication::DestroyForms() {
  // Later forms may refer to earlier ones: OnDestroy runs for all of them first, last first,
  // while every form still exists.
  const std::vector<TComponent*> owned = Components();
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    if ((*it)->IsForm()) static_cast<TForm*>(*it)->BeforeDestruction();
  DestroyComponents();
  FMainForm = nullptr;
  FTerminated = false;
}

// ---------------------------------------------------------------------------------------------
// Other windows

THandle FindWindowByClass(const std::string& AClassName) { return WidgetSet().FindWndByClass(AClassName); }

// A zero window sends nothing and returns false.
bool PostMessageTo(THandle AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  return AWindow && WidgetSet().Post(AWindow, AMsg, AWParam, ALParam);
}

// A zero window returns 0 without a call.
intptr_t SendMessageTo(THandle AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  return AWindow ? WidgetSet().Send(AWindow, AMsg, AWParam, ALParam) : 0;
}

bool SetForegroundWindow(THandle AWindow) { return AWindow && WidgetSet().SetForeground(AWindow); }

namespace {
// Lets code in the os layer pump and wait through this application's message queue.
class TApplicationPump final : public os::IMessagePump {
 public:
  void ProcessMessages() override { Application.ProcessMessages(); }
  void Wait(uint32_t AMilliseconds) override { WidgetSet().Wait(AMilliseconds); }
};
}  // namespace

// A single instance is created on first use.
os::IMessagePump& ApplicationPump() {
  static TApplicationPump instance;
  return instance;
}

}  // namespace vcl
