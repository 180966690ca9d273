#pragma once
// Forms and the application object: top-level windows whose window class name is the form's
// class name (the two programs find each other by it) and the GUI thread's message loop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Pump.h"
#include "platform/os/Services.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

using TNotifyEvent = std::function<void(TComponent* ASender)>;
using TMessageEvent = std::function<void(TMessage& AMessage)>;

enum class TCloseAction { None, Hide, Free, Minimize };
using TCloseEvent = std::function<void(TComponent* ASender, TCloseAction& AAction)>;
using TCloseQueryEvent = std::function<void(TComponent* ASender, bool& ACanClose)>;

// OwnerFormCenter: over the form that owns this one (or the main form), kept inside the work
// area of the screen; placed each time the form is shown.
enum class TPosition { Designed, ScreenCenter, OwnerFormCenter };

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

class TForm : public TComponent, private IWindowSink {
 public:
  explicit TForm(TComponent* AOwner = nullptr);
  ~TForm() override;

  std::string ClassName() const override { return "TForm"; }
  bool IsForm() const override { return true; }
  std::string* CaptionText() override { return &FCaption; }
  void TextChanged() override;

  // Runs once after the constructor of the most derived class: fires OnCreate. The application
  // and CreateForm call it; a form made by hand calls it itself.
  void AfterConstruction();
  // Runs once before destruction while the derived parts still exist: fires OnDestroy.
  void BeforeDestruction();

  // The window, created on first use.
  THandle Handle();
  bool HandleAllocated() const { return FHandle != 0; }
  void HandleNeeded() { Handle(); }
  void DestroyHandle();

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& ACaption);

  bool Visible() const { return FVisible; }
  void SetVisible(bool AVisible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  void BringToFront();
  bool SetForeground();

  // Asks OnCloseQuery, then OnClose (whose action starts as Hide); unless OnClose answers None,
  // closing the main form ends the application.
  void Close();
  // Shows the form and runs the application's modal loop until ModalResult is set (or the
  // application ends); the other forms are disabled meanwhile. Returns the modal result.
  int ShowModal();
  bool Modal() const { return FModal; }
  int ModalResult = mrNone;

  // Window layout: position and client size. Applied when the window is created, and at once
  // when it exists.
  const TBounds& Bounds() const { return FBounds; }
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AClientWidth, int32_t AClientHeight);
  void SetClientSize(int32_t AClientWidth, int32_t AClientHeight);
  TBorderStyle BorderStyle = TBorderStyle::Sizeable;
  TPosition Position = TPosition::Designed;
  bool MinimizeBox = true;
  bool MaximizeBox = true;
  bool SystemMenu = true;
  bool TopMost = false;
  // Per-pixel alpha: the window is painted by its owner (a scene), not by the system.
  bool Layered = false;

  // Custom messages by number. A handler takes the message over; it can still pass it on to
  // the form's own handling with DefaultMessage.
  void SetMessageHandler(uint32_t AMsg, TMessageEvent AHandler);
  // Every message the window gets, before anything else: a hook returns true when it has
  // handled the message (a scene drawn on the form takes its input this way). The number
  // returned removes the hook again; a hook may remove itself while it runs.
  int AddMessageHook(std::function<bool(TMessage&)> AHook);
  void RemoveMessageHook(int AHook);

  // The form's message procedure: hooks, the handler of the message's number, DefaultMessage.
  virtual void WndProc(TMessage& AMessage);
  // What the form does with a message no handler took: closing on WM_CLOSE, minimising the
  // application, then the system's default.
  void DefaultMessage(TMessage& AMessage);
  // Handles a message at once, as if the window had been sent it.
  intptr_t Perform(uint32_t AMsg, uintptr_t AWParam = 0, intptr_t ALParam = 0);
  // Posts to the form's own window (created if needed); false when the queue refused.
  bool PostMessage(uint32_t AMsg, uintptr_t AWParam = 0, intptr_t ALParam = 0) { return PostToSelf(AMsg, AWParam, ALParam); }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  // Adjusts what the window is created with (styles, layering).
  virtual void CreateParams(TWindowParams& AParams);
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual bool CloseQuery();

 private:
  void WindowMessage(TMessage& AMessage) override { WndProc(AMessage); }
  void WindowMessageFor(THandle AHandle, TMessage& AMessage) override;
  bool PostToSelf(uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam);
  void DoClose(TCloseAction& AAction);
  void PlaceOverOwner();

  friend class TApplication;
  THandle FHandle = 0;
  // Modal loops (nested ones too) that keep this form's window disabled.
  int FModalDisabled = 0;
  std::string FCaption;
  bool FVisible = false;
  bool FModal = false;
  bool FCreated = false;
  bool FDestroying = false;
  TBounds FBounds{0, 0, 320, 240};
  std::map<uint32_t, TMessageEvent> FMessageHandlers;
  struct THookEntry {
    int Id = 0;
    std::shared_ptr<std::function<bool(TMessage&)>> Hook;
  };
  std::vector<THookEntry> FMessageHooks;
  int FNextHookId = 1;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  std::string ClassName() const override { return "TApplication"; }

  void Initialize();
  // Installs the platform services the program runs on, from its composition root (main() or
  // a test), then initialises. The framework's windows, timers, tray icons, menus and popups
  // take the widget set, the screen and the dialogs from them.
  void Initialize(const os::TPlatformServices& AServices);
  const os::TPlatformServices& Services() const { return FServices; }
  // Replaces the services and returns the ones before (a test installs its own and puts the
  // earlier ones back).
  os::TPlatformServices UseServices(const os::TPlatformServices& AServices);

  // Creates a form owned by the application and runs its OnCreate. The first form created
  // this way is the main form. Its window exists from here on, shown or not, so other
  // programs can find it.
  template <class T, class... TArgs>
  T* CreateForm(TArgs&&... AArgs) {
    T* form = Own<T>(std::forward<TArgs>(AArgs)...);
    if (!FMainForm) FMainForm = form;
    form->HandleNeeded();
    form->AfterConstruction();
    return form;
  }

  // Shows the main form unless ShowMainForm is false, then dispatches messages until the
  // application is terminated.
  void Run();
  // Dispatches every waiting message, then returns. A WM_QUIT marks the application
  // terminated and ends the round.
  void ProcessMessages();
  // Dispatches one message, waiting for one when none is there.
  void HandleMessage();
  // The one modal loop of the program (forms' ShowModal, message popups): dispatches messages
  // until ADone answers true or the application ends, with every form's window but
  // AModalForm's disabled meanwhile and enabled again afterwards. ADone is asked before each
  // message, so it sees what the last one did. False when the application ended first.
  // AOnStarted runs once the others are disabled: the modal window takes the keyboard there.
  bool ModalLoop(const std::function<bool()>& ADone, TForm* AModalForm = nullptr,
                 const std::function<void()>& AOnStarted = nullptr);
  // Disables every form's window but AExcept's; EnableForms takes back what it answered.
  std::vector<TForm*> DisableForms(TForm* AExcept);
  void EnableForms(const std::vector<TForm*>& AForms);
  // Modal loops running now (nested ones count each).
  int ModalLevel() const { return FModalLevel; }
  // Ends Run once the queue gets to it (posts WM_QUIT).
  void Terminate();
  bool Terminated() const { return FTerminated; }
  void Minimize();

  TForm* MainForm() const { return FMainForm; }
  bool ShowMainForm = true;
  // False: the forms have no task bar button of their own; the application's window does.
  bool MainFormOnTaskBar = false;

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& ATitle);

  // Every form that exists, in creation order.
  const std::vector<TForm*>& Forms() const { return FForms; }

  // The program's standard error report: the text goes to the debug output, then to
  // OnException when assigned, otherwise to an error message box captioned with the title.
  void ShowException(const std::string& AMessage);
  // For a catch block: reports the exception being handled. A message handler's exception
  // ends here, so it never travels into the system's message dispatch.
  void HandleException();
  std::function<void(const std::string& AMessage)> OnException;

  // Fires OnDestroy of every form the application owns and destroys them, last created first;
  // the application can then be initialised again.
  void DestroyForms();

 private:
  friend class TForm;
  bool ProcessMessage();
  bool RunModalLoop(const std::function<bool()>& ADone, const std::vector<TForm*>& ADisabled);
  void FormCreated(TForm* AForm) { FForms.push_back(AForm); }
  void FormDestroyed(TForm* AForm);

  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  int FModalLevel = 0;
  std::string FTitle;
  std::vector<TForm*> FForms;
  os::TPlatformServices FServices;
};

extern TApplication Application;

// Makes a form that the caller owns (a dialog created for one use) and runs its OnCreate;
// OnDestroy runs when the pointer lets go.
struct TFormDeleter {
  void operator()(TForm* AForm) const {
    AForm->BeforeDestruction();
    delete AForm;
  }
};
template <class T>
using TFormPtr = std::unique_ptr<T, TFormDeleter>;
template <class T, class... TArgs>
TFormPtr<T> MakeForm(TArgs&&... AArgs) {
  TFormPtr<T> form(new T(std::forward<TArgs>(AArgs)...));
  form->AfterConstruction();
  return form;
}

// Windows of other programs (or of this one), by window class name.
THandle FindWindowByClass(const std::string& AClassName);
bool PostMessageTo(THandle AWindow, uint32_t AMsg, uintptr_t AWParam = 0, intptr_t ALParam = 0);
intptr_t SendMessageTo(THandle AWindow, uint32_t AMsg, uintptr_t AWParam = 0, intptr_t ALParam = 0);
bool SetForegroundWindow(THandle AWindow);

// The GUI thread's pump for the parts: ProcessMessages is the application's, Wait keeps
// answering sent messages and hook calls without dispatching posted ones.
os::IMessagePump& ApplicationPump();

// The work area of the screen at APoint, from the application's services.
os::TRect WorkAreaAt(os::TPoint APoint);

}  // namespace vcl
