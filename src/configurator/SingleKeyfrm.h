#pragma once
// The key capture dialogs: small borderless windows, modal over the main window, in which the
// user presses the key (or key combination) a mouse button is to send. Each dialog owns a hook
// component and runs the matching recorder while it is shown. This header holds what both
// dialogs share (their environment, their frame) and the single-key dialog itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "components/kxstream.h"
#include "platform/os/Dialogs.h"
#include "platform/os/Library.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgTextBox.h"
#include "shared/kxHook.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

// What the dialogs take from outside, so tests can put fakes in every place.
struct TKeyCaptureEnv {
  // Loads the hook library; nullptr: the library counts as missing and the dialogs only show
  // and return the starting key.
  os::ILibraryLoader* Loader = nullptr;
  // Where a missing hook library is told; nullptr: nowhere.
  os::IDialogs* Dialogs = nullptr;
  // The hook library's folder with its delimiter; "": none, the library counts as missing.
  std::string Folder;
  // Shows a dialog's scene in the dialog's window (a layered window on Windows, a fake in
  // tests); none: the scene has no window.
  std::function<std::unique_ptr<vg::TvgSceneHost>(vg::TvgScene& AScene, vcl::TForm& AForm)> CreateSceneHost;
};

// The build's own window for a dialog's scene: a layered window on Windows, none elsewhere.
std::unique_ptr<vg::TvgSceneHost> PlatformKeyCaptureSceneHost(vg::TvgScene& AScene, vcl::TForm& AForm);
// Puts the dialog's scene on the screen at once (the window has just been shown or activated);
// nothing where the host has no window of its own.
void PlatformKeyCapturePaintNow(vg::TvgSceneHost* AHost);

// Texts of the dialogs, in English; they are shown through the language's translation.
inline constexpr const char* SingleKeyPrompt = "Please enter a single key, it can be a any key on the keyboard";
inline constexpr const char* ComboKeyPrompt =
    "Please enter the key combination, it can be a Win, Ctrl, Shift, Alt + any of the keyboard keys.";
inline constexpr const char* CaptureOKText = "OK";
inline constexpr const char* CaptureCancelText = "Cancel";

// The frame both dialogs share: a white panel with a shadow on a transparent, per-pixel alpha
// window, a close button at its top right, the prompt, the box that shows the key, OK and
// Cancel. Keys typed while it is shown belong to the recorder only: no button of the dialog
// takes Space or Return, and no key reaches the window's own handling (Alt+F4 is a key to
// capture like any other). Recording pauses while another window is active.
class TKeyCaptureForm : public vcl::TForm {
 public:
  TKeyCaptureForm(vcl::TComponent* AOwner, TKeyCaptureEnv AEnv, int AClientWidth, int AClientHeight);
  ~TKeyCaptureForm() override;

  // Components.
  vg::TvgResources* vgResources1 = nullptr;
  vg::TvgScene* vgScene1 = nullptr;
  TKXStream* KXStream1 = nullptr;
  TkxHook* kxHook = nullptr;

  // The scene's tree (owned by the scene).
  vg::TvgBackground* Root1 = nullptr;
  vg::TvgRectangle* RectMain = nullptr;
  vg::TvgBitmapStateButton* BtnClose = nullptr;
  vg::TvgLabel* Label1 = nullptr;
  vg::TvgButton* Button1 = nullptr;  // OK
  vg::TvgButton* Button2 = nullptr;  // Cancel

  // Set by the function that opens the dialog.
  bool FCreateByOther = false;

  // Whether the dialog is the active window, as its activation messages last said (a shown
  // dialog counts as active until told otherwise).
  bool Active() const { return FActive; }
  vg::TvgSceneHost* SceneHost() const { return FSceneHost.get(); }

 protected:
  // The box that shows the key, placed as both dialogs place it.
  vg::TvgTextBox* AddKeyBox(const std::string& AName);
  // Called when the dialog becomes active again (true) or loses activation (false).
  virtual void ActiveChanged(bool AActive) { (void)AActive; }
  // A dialog being shown is the active window until its activation messages say otherwise.
  void ShownActive() {
    FActive = true;
    PlatformKeyCapturePaintNow(FSceneHost.get());
  }
  void ShowKeyBoxText(vg::TvgTextBox* ABox, const std::string& AText);
  // Creates the window's scene host; the derived dialog calls it once its tree is complete.
  void AttachScene();

  TKeyCaptureEnv FEnv;

 private:
  bool FormMessage(vcl::TMessage& AMessage);

  std::unique_ptr<vg::TvgSceneHost> FSceneHost;
  int FMessageHook = 0;
  bool FActive = false;
};

// Which key the user means in the single-key dialog, from the key events the recorder reports:
// the last non-modifier key pressed, or a modifier key pressed and released with no other key
// pressed meanwhile (holding Shift, pressing A and letting both go means A, not Shift).
// Releases of keys that went down before capturing began are ignored.
class TSingleKeyCapture {
 public:
  // One key event (AState 1 press, 0 release); true when it captured AKey.
  bool Event(int32_t AKey, int32_t AState, int32_t AExtended);
  // Forgets what is held: capturing starts afresh (after a pause).
  void Reset();
  static bool IsModifier(int32_t AKey);

  int32_t Key() const { return FKey; }
  int32_t Extended() const { return FExtended; }

 private:
  uint8_t FHeld[256] = {};
  int FHeldCount = 0;
  bool FOtherKeyPressed = false;  // since the first held key went down
  int32_t FKey = 0;
  int32_t FExtended = 0;
};

class TFrmSingleKey : public TKeyCaptureForm {
 public:
  TFrmSingleKey(vcl::TComponent* AOwner, TKeyCaptureEnv AEnv);
  std::string ClassName() const override { return "TFrmSingleKey"; }

  vg::TvgImage* ImageCombo = nullptr;  // the background and its shadow
  vg::TvgTextBox* TextSingle = nullptr;

  // The key being edited.
  const TSINGLEKEYINFO& SingleKey() const { return FSingleKey; }
  void SetSingleKey(const TSINGLEKEYINFO& AKey);

  // Event handlers.
  void FormShow(vcl::TComponent* ASender);
  void FormClose(vcl::TComponent* ASender, vcl::TCloseAction& AAction);
  void BtnCloseClick(vg::TvgObject* ASender);
  void kxHookRecordKeyboardSingleKey(int32_t Key, uint32_t ScanKey, int32_t AState, int32_t AKeyExtended,
                                     const std::string& SingleKeyString, bool& ABlocked);

 protected:
  void ActiveChanged(bool AActive) override;

 private:
  TSINGLEKEYINFO FSingleKey{};
  TSingleKeyCapture FCapture;
};

// The single-key dialog while it is open, else nullptr.
extern TFrmSingleKey* FrmSingleKey;

// Shows the single-key dialog modally over AOwner (or the main form) with AKey as the starting
// key. Returns 1 (OK) or 2 (Cancel, or closed); AKey receives the captured key on OK and is left
// as it was otherwise.
int RunSingleKeyDialog(vcl::TForm* AOwner, TSINGLEKEYINFO& AKey, const TKeyCaptureEnv& AEnv);

}  // namespace kovra
