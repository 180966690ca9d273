#pragma once
// The configurator's main window: a borderless, skinned form drawn by one scene, with its own
// title-bar buttons, the language box, the button list and the two settings groups. It brings
// the monitor forward (or starts it) and tells it of language changes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "components/kxCommandSetting.h"
#include "platform/os/Shell.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "shared/DMUnit.h"
#include "shared/kxLanguage.h"
#include "shared/kxPrograms.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

inline constexpr const char* ConfigCaption = "Kovra Mouse Setting";
inline constexpr const char* ConfigTitle = "Mouse Setting";
inline constexpr int ConfigClientWidth = 695;
inline constexpr int ConfigClientHeight = 534;
// Language box positions stand for these languages, whatever the language file lists.
inline constexpr const char* LanguageBoxShortIDs[] = {"0409", "0804", "0404"};

// What Apply hands to the system.
struct TSYSTEMMOUSEPARAMS {
  int32_t nPointerSpeed = 0;
  int32_t nAccelerationIndex = 0;
  int32_t nScrollLines = 0;
};

// Everything from outside the form, so tests can put fakes in every place.
struct TConfiguratorEnv {
  TDM* DM = nullptr;
  os::IShell* Shell = nullptr;
  // The program's folder with its delimiter; "": the running program's.
  std::string Folder;
  TkxLanguageEnv Language;
  // Shows the scene in the form's window (a layered window on Windows, a fake in tests);
  // none: the scene has no window.
  std::function<std::unique_ptr<vg::TvgSceneHost>(vg::TvgScene& AScene, vcl::TForm& AForm)> CreateSceneHost;
};

class TKovraMouseSetting : public vcl::TForm {
 public:
  TKovraMouseSetting(vcl::TComponent* AOwner, TConfiguratorEnv AEnv);
  ~TKovraMouseSetting() override;
  std::string ClassName() const override { return ConfiguratorWindowClass; }

  // Non-visual components.
  vg::TvgResources* vgResources1 = nullptr;
  vg::TvgScene* vgScene1 = nullptr;
  TkxCommandSetting* kxCommandSetting1 = nullptr;
  TkxLanguage* kxLanguage1 = nullptr;

  // The scene's tree (owned by the scene).
  vg::TvgBackground* Root1 = nullptr;
  vg::TvgRectangle* MainBackRect = nullptr;
  vg::TvgRectangle* BackRectInner = nullptr;
  vg::TvgRectangle* RectLeftButtonList = nullptr;
  vg::TvgRectangle* RectButtonListArea = nullptr;
  vg::TvgRectangle* RectMouseLayout = nullptr;
  vg::TvgImage* vgmgImage2 = nullptr;
  vg::TvgRectangle* RectSplit = nullptr;
  vg::TvgImage* vgmgImage1 = nullptr;
  vg::TvgRectangle* RectRightClient = nullptr;
  vg::TvgRectangle* RectTop = nullptr;
  vg::TvgBitmapStateButton* BSBTNHelp = nullptr;
  vg::TvgBitmapStateButton* BSBTNMinimize = nullptr;
  vg::TvgBitmapStateButton* BSBTNClose = nullptr;
  vg::TvgPopupBox* PopupBoxLanguage = nullptr;
  vg::TvgRectangle* RectBottom = nullptr;
  vg::TvgBitmapStateButton* BSBTNRestoreAll = nullptr;
  vg::TvgBitmapStateButton* BSBTNOK = nullptr;
  vg::TvgBitmapStateButton* BSBTNCancel = nullptr;
  vg::TvgRectangle* RectClientSetting = nullptr;
  vg::TvgGroupBox* GroupBox1 = nullptr;
  vg::TvgGroupBox* GroupBox2 = nullptr;
  vg::TvgLabel* LabelDefaultWaringBasePos = nullptr;
  std::array<vg::TvgRectangle*, 8> RectButtons{};
  vg::TvgBitmapStateButton* BSBTN1 = nullptr;
  vg::TvgBitmapStateButton* BSBTN2 = nullptr;
  vg::TvgBitmapStateButton* BSBTN3 = nullptr;
  vg::TvgBitmapStateButton* BSBTN4 = nullptr;
  vg::TvgBitmapStateButton* BSBTN5 = nullptr;
  vg::TvgBitmapStateButton* BSBTN6 = nullptr;
  vg::TvgBitmapStateButton* BSBTN7 = nullptr;
  vg::TvgBitmapStateButton* BSBTN8 = nullptr;

  // State of the window: the button list and the language box use it today; the button
  // assignment and speed settings will share it.
  bool ProfileModified = false;
  bool SpeedChanged = false;
  int SelectedButtonIndex = 0;
  std::array<vg::TvgBitmapStateButton*, 9> ButtonControls{};
  TSYSTEMMOUSEPARAMS MouseSpeedParams;
  bool FCreateByOther = false;

  // Event handlers.
  void FormCreate(vcl::TComponent* ASender);
  void FormClose(vcl::TComponent* ASender, vcl::TCloseAction& AAction);
  void PopupBoxLanguageChange(vg::TvgObject* ASender);
  void PopupBoxLanguageKeyDown(vg::TvgObject* ASender, uint16_t& AKey, char32_t& AKeyChar, vg::TvgShiftState AShift);
  void BSBTNMinimizeClick(vg::TvgObject* ASender);
  void BSBTNCloseClick(vg::TvgObject* ASender);
  void BSBTNCancelClick(vg::TvgObject* ASender);
  void ButtonListClick(vg::TvgObject* ASender);

  // Operations of the window.
  void RefreshFromProfile();
  void ApplyLanguage();
  void FillLanguageBox();
  void StartOrActivateMonitor();
  // Posts WM_PROFILECHANGED to the monitor when its window exists.
  void NotifyMonitor();
  // The modal message popup of this window: caption and text translated, warning sign, the
  // scene disabled meanwhile. Returns the modal result of the button pressed.
  int ShowMessagePopup(const std::string& ACaption, const std::string& AText,
                       const std::vector<vg::TvgMsgDlgBtn>& AButtons);

  vg::TvgSceneHost* SceneHost() const { return FSceneHost.get(); }
  TDM& DM() const { return *FEnv.DM; }

 private:
  void BuildScene();
  vg::TvgBitmapStateButton* AddStateButton(vg::TvgObject* AParent, const std::string& AName, int AArt, float AWidth,
                                           float AHeight);
  void MakeButtonPictures();
  void WMConfigClose(vcl::TMessage& AMessage);

  TConfiguratorEnv FEnv;
  std::unique_ptr<vg::TvgSceneHost> FSceneHost;
};

}  // namespace kovra
