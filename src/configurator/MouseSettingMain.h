#pragma once
// The configurator's main window: a borderless, skinned form drawn by one scene, with its own
// title-bar buttons, the language box, the button list and the two settings groups. It brings
// the monitor forward (or starts it) and tells it of language changes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "components/kxCommandSetting.h"
#include "configurator/ButtonAssignment.h"
#include "configurator/ProfilePrograms.h"
#include "configurator/SingleKeyfrm.h"
#include "components/kxMenuEx.h"
#include "device/kxThread.h"
#include "platform/os/Event.h"
#include "platform/os/FileDialogs.h"
#include "platform/os/Programs.h"
#include "platform/os/Shell.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgExpander.h"
#include "platform/vg/vgFlashPlayer.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgScrollBox.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgTrackBar.h"
#include "shared/DMUnit.h"
#include "shared/kxLanguage.h"
#include "shared/kxPrograms.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

inline constexpr const char* ConfigCaption = "Kovra Mouse Setting";
inline constexpr const char* ConfigTitle = "Mouse Setting";
// Apply could not store the profile.
inline constexpr const char* ProfileNotStoredText =
    "The settings could not be saved. Your changes are kept; press Apply to try again.";
// Apply stored the profile, but the worker could not take the speeds.
inline constexpr const char* SpeedsNotHandedText =
    "The pointer speed and the scroll lines could not be handed to the system. They stay changed; press Apply to "
    "try again.";
inline constexpr int ConfigClientWidth = 695;
inline constexpr int ConfigClientHeight = 534;
// The profiles' page.
inline constexpr const char* ProfilesPageCaption = "Profiles";
inline constexpr const char* ProfileAllProgramsText = "This profile is used for every program that no other profile names.";
inline constexpr const char* ProfileProgramsText = "Programs that use this profile:";
inline constexpr const char* AddRunningProgramText = "Add Running Program";
inline constexpr const char* BrowseProgramText = "Browse…";
inline constexpr const char* RemoveProgramText = "Remove";
inline constexpr const char* ExportProfileText = "Export…";
inline constexpr const char* ImportProfileText = "Import…";
inline constexpr const char* NoRunningProgramText = "No other program has a window now.";
inline constexpr const char* ChooseProgramTitle = "Choose a program";
inline constexpr const char* ProgramFilterName = "Programs";
inline constexpr const char* ProfileFilterName = "Mouse profiles";
inline constexpr const char* ExportProfileTitle = "Export profile";
inline constexpr const char* ImportProfileTitle = "Import profile";
inline constexpr const char* ProfilePageTexts[] = {
    ProfilesPageCaption,  ProfileAllProgramsText, ProfileProgramsText, AddRunningProgramText, BrowseProgramText,
    RemoveProgramText,    ExportProfileText,      ImportProfileText,   NoRunningProgramText,  ChooseProgramTitle,
    ProgramFilterName,    ProfileFilterName,      ExportProfileTitle,  ImportProfileTitle,    ProfileListFullText};

// Language box positions stand for these languages, whatever the language file lists.
inline constexpr const char* LanguageBoxShortIDs[] = {"0409", "0804", "0404"};

// What Apply hands to the system. The worker gets a byte copy of it, so it holds no owner:
// the event it names lives as long as the worker's own holder of it (TkxThread's done event).
struct TSYSTEMMOUSEPARAMS {
  int32_t nPointerSpeed = 0;
  int32_t nScrollLines = 0;
  // Row of AccelerationTable; a row the table lacks is read as row 0.
  int32_t nAccelerationIndex = 0;
  // Signalled by the worker when it has finished; none: nobody is told.
  os::TEvent* hDoneEvent = nullptr;
};
static_assert(offsetof(TSYSTEMMOUSEPARAMS, nPointerSpeed) == 0);
static_assert(offsetof(TSYSTEMMOUSEPARAMS, nScrollLines) == 4);
static_assert(offsetof(TSYSTEMMOUSEPARAMS, nAccelerationIndex) == 8);
static_assert(offsetof(TSYSTEMMOUSEPARAMS, hDoneEvent) == 12 || offsetof(TSYSTEMMOUSEPARAMS, hDoneEvent) == 16);

// The (first threshold, second threshold, acceleration) triples the system's pointer
// acceleration takes, by the profile's PointerAcceleration.
inline constexpr int32_t AccelerationTable[4][3] = {{0, 0, 0}, {7, 0, 1}, {4, 6, 2}, {4, 0, 1}};
// The row for an index. A stored index outside the table turns acceleration off (row 0)
// rather than guessing the nearest one: a damaged profile must not speed the pointer up.
const int32_t (&AccelerationRow(int32_t AIndex))[3];

// The pointer settings of the system that this window changes. The Win32 one calls the
// system; tests record.
class ISystemMouse {
 public:
  virtual ~ISystemMouse() = default;
  virtual void SetDoubleClickTime(uint32_t AMilliseconds) = 0;
  virtual void SetMouseAcceleration(const int32_t (&AThresholdsAndAcceleration)[3]) = 0;
  virtual void SetMouseSpeed(int32_t ASpeed) = 0;
  virtual void SetWheelScrollLines(int32_t ALines) = 0;
};

// The worker's procedure: hands acceleration, speed and scroll lines of the block (a
// TSYSTEMMOUSEPARAMS) to the system, then signals its event. A block too small for the
// record does nothing.
void ApplySystemMouseParams(ISystemMouse& ASystem, void* ABuffer, uint32_t ABufferSize);

// How long the program waits at its end for a worker that is still setting the speeds.
inline constexpr uint32_t SpeedWorkerGraceMs = 3000;
// The slowest pointer speed the system takes. The tracking bar's 0 stands for it.
inline constexpr int32_t MinPointerSpeed = 1;
// The double-click bar runs the other way (right is fast): a time is Max + Min - value.
inline constexpr float DoubleClickBarMin = 200;
inline constexpr float DoubleClickBarMax = 900;
// How long the double-click test shows its movie.
inline constexpr uint32_t DoubleClickTestMs = 1100;
// The pointer styles' pictures stand side by side, this wide each.
inline constexpr float CursorPictureWidth = 50;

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
  // What the program's own key capture dialogs take from outside.
  TKeyCaptureEnv KeyCapture;
  // The key capture dialogs: modal result (1 = OK) and the key written back. Unset: the
  // program's own dialogs, run with KeyCapture.
  std::function<int(TSINGLEKEYINFO& AKey)> RunSingleKeyDialog;
  std::function<int(TCOMBOKEYINFO& ACombo)> RunComboKeyDialog;
  // The system's pointer settings: the double-click time at once, the rest on Apply through
  // a background worker. None: nothing reaches the system.
  ISystemMouse* SystemMouse = nullptr;
  // Starts the worker's background run (tests put in one that cannot start); none: no run
  // starts and Apply tells that the speeds did not reach the system.
  TkxSerialWorker::TStartRun StartSpeedRun;
  // The programs with a window now, for a profile's list; nullptr: none can be picked.
  os::IPrograms* Programs = nullptr;
  // The system's file dialogs (a program to browse to, profile files); nullptr: none open.
  os::IFileDialogs* FileDialogs = nullptr;
};

// The function menu of the button page: its items with their IDs and its look, without handlers.
void FillFunctionMenu(TkxMenuEx& AMenu);

class TKovraMouseSetting : public vcl::TForm {
 public:
  TKovraMouseSetting(vcl::TComponent* AOwner, TConfiguratorEnv AEnv);
  ~TKovraMouseSetting() override;
  std::string ClassName() const override { return ConfiguratorWindowClass; }

  // Non-visual components.
  vg::TvgResources* vgResources1 = nullptr;
  vg::TvgScene* vgScene1 = nullptr;
  TkxCommandSetting* kxCommandSetting1 = nullptr;
  // The function menu of "Button Setting".
  TkxMenuEx* kxMenuEx1 = nullptr;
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
  // "Key Assignment": the selected button's default and new function.
  vg::TvgRectangle* RectButtonSetting = nullptr;
  vg::TvgBitmapStateButton* BSBTNButtonAssign = nullptr;
  vg::TvgBitmapStateButton* BSBTNRestore = nullptr;
  vg::TvgLabel* Label3 = nullptr;
  vg::TvgLabel* Label4 = nullptr;
  vg::TvgLabel* vgtxtTEXTDefault = nullptr;
  vg::TvgLabel* vgtxtTEXTCurrentSetting = nullptr;
  // "Advanced Setting": the speeds and the pointer style, two expanders in a scroll box.
  vg::TvgScrollBox* VertScrollBox1 = nullptr;
  vg::TvgExpander* Expander1 = nullptr;
  vg::TvgExpander* Expander2 = nullptr;
  // "Speed": three bars on their plates, and the double-click test.
  vg::TvgLabel* Label1 = nullptr;
  vg::TvgLabel* Label2 = nullptr;
  vg::TvgLabel* Label5 = nullptr;
  vg::TvgImage* vgmgImage8 = nullptr;
  vg::TvgImage* vgmgImage11 = nullptr;
  vg::TvgImage* vgmgImage12 = nullptr;
  vg::TvgTrackBar* TRBTRACKING = nullptr;
  vg::TvgTrackBar* TRBSCROLLING = nullptr;
  vg::TvgTrackBar* TRBDOUBLECLICK = nullptr;
  vg::TvgListBox* ListBoxMouseTest = nullptr;
  vg::TvgListBoxItem* LBITEMTEST = nullptr;
  vg::TvgImage* IMGTEST = nullptr;
  vg::TvgFlashPlayer* FlashPlayerTest = nullptr;
  // The pointer style's strip: pictures side by side between two scroll buttons.
  vg::TvgRectangle* Rectangle4 = nullptr;
  vg::TvgBitmapStateButton* SCROLLLEFT = nullptr;
  vg::TvgBitmapStateButton* SCROLLRIGHT = nullptr;
  vg::TvgScrollBox* ScrollBoxCursor = nullptr;
  // Ends the double-click test.
  vcl::TTimer* Timer1 = nullptr;
  // Pointer style n (1..17) is element n - 1: its picture (none when the file is missing),
  // its image control (none without a picture) and the mark of the chosen one.
  std::array<std::unique_ptr<vg::TvgBitmap>, CustomCursorCount> FCursorImages;
  std::array<vg::TvgImage*, CustomCursorCount> FCursorImageCtrls{};
  vg::TvgShadowEffect* FCursorImageSelector = nullptr;
  // The profiles: the selector in the title bar, and their page.
  vg::TvgPopupBox* PopupBoxProfile = nullptr;
  vg::TvgExpander* Expander3 = nullptr;
  vg::TvgLabel* LabelProfilePrograms = nullptr;
  vg::TvgListBox* ListBoxPrograms = nullptr;
  vg::TvgBitmapStateButton* BSBTNAddRunning = nullptr;
  vg::TvgBitmapStateButton* BSBTNBrowse = nullptr;
  vg::TvgBitmapStateButton* BSBTNRemoveProgram = nullptr;
  vg::TvgBitmapStateButton* BSBTNExport = nullptr;
  vg::TvgBitmapStateButton* BSBTNImport = nullptr;
  // The programs with a window, offered when "Add Running Program" was pressed.
  TkxMenuEx* kxMenuPrograms = nullptr;

  // State of the window, shared by its pages.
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
  void BSBTNButtonAssignClick(vg::TvgObject* ASender);
  void BSBTNRestoreClick(vg::TvgObject* ASender);
  void BSBTNRestoreAllClick(vg::TvgObject* ASender);
  void BSBTNOKClick(vg::TvgObject* ASender);
  // The function menu reported the item AMenuItemID.
  void kxMenuEx1ItemsClick(uint32_t AMenuItemID);
  // The "SetButton" command: every row shows its button's function.
  void SetButtonExecute(TkxGetSet AType, void* ABuffer, uint32_t ABufferSize);
  // The "SetMouseParam" command: the bars show the profile's speeds (not an edit) and the
  // stored double-click time reaches the system.
  void SetMouseParamExecute(TkxGetSet AType, void* ABuffer, uint32_t ABufferSize);
  // The three speed bars share it; it runs at every step of a drag.
  void TrackBarChange(vg::TvgObject* ASender);
  void IMGTESTDblClick(vg::TvgObject* ASender);
  void Timer1Timer(vcl::TComponent* ASender);
  void SCROLLLEFTClick(vg::TvgObject* ASender);
  void SCROLLRIGHTClick(vg::TvgObject* ASender);
  void PopupBoxProfileChange(vg::TvgObject* ASender);
  void BSBTNAddRunningClick(vg::TvgObject* ASender);
  void BSBTNBrowseClick(vg::TvgObject* ASender);
  void BSBTNRemoveProgramClick(vg::TvgObject* ASender);
  void BSBTNExportClick(vg::TvgObject* ASender);
  void BSBTNImportClick(vg::TvgObject* ASender);
  void kxMenuProgramsItemsClick(uint32_t AMenuItemID);

  // The profiles. The page edits the selected one (0..4).
  int SelectedProfile() const { return DM().SelectedSlot(); }
  void SelectProfile(int ASlot);
  // Adds a program (its path or file name) to the selected profile's list, telling the user
  // when it cannot.
  void AddProgramToProfile(const std::string& AProgram);
  // Exports the selected profile to AFile / imports AFile into it; false (the user told) when
  // it could not.
  bool ExportProfile(const std::string& AFile);
  bool ImportProfile(const std::string& AFile);
  TProfilePrograms& ProfilePrograms() { return FProfilePrograms; }

  // The pointer style page.
  void LoadCursorImages();
  void CreateCursorImageControls();
  void SelectCursorImage(vg::TvgImage* AControl);
  void ClearCursorSelection();
  void FreeCursorImages();
  // Marks the profile copy's pointer style, with the strip scrolled to its picture.
  void ShowPointerStyle();
  // The window goes without Apply: the arrow of the stored style comes back, since a chosen
  // one reached the system at once.
  void PutBackStoredPointerStyle();
  // The picture file of pointer style n (1..17).
  std::string CursorPictureFile(int n) const;

  // The button assignment page. AButton is a Tag value, 0..7.
  void SelectButton(int AButton);
  void UpdateButtonCaption(int AButton, int AFunctionIndex);
  // The translated caption of a function; "" for an index that names no function.
  std::string GetFunctionText(int AFunctionIndex) const;
  // The name of the button's single key, or of its combination; "" unless the button's
  // function is that.
  std::string GetSingleKeyText(int AButton) const;
  std::string GetComboKeyText(int AButton) const;
  void ShowSettingTexts(int AButton);
  // Whether a left click remains among the profile's buttons with ARecord in place of
  // AButton's; shows the warning when not.
  bool CheckClickRetained(int AButton, const TBUTTONFUNCINFO& ARecord);
  void RestoreButtonDefault();
  void RestoreAllDefaults();
  void ApplySettings();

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
  // The button page's logic over the data module's profile.
  TButtonAssignment& Buttons() const { return *FButtons; }
  TDM& DM() const { return *FEnv.DM; }

 private:
  void BuildScene();
  vg::TvgBitmapStateButton* AddStateButton(vg::TvgObject* AParent, const std::string& AName, int AArt, float AWidth,
                                           float AHeight);
  void MakeButtonPictures();
  void WMConfigClose(vcl::TMessage& AMessage);
  void BuildKeyAssignment();
  void BuildFunctionMenu();
  // Writes the whole profile copy into the data module's profile store.
  void WriteProfileToStore();
  void BuildAdvancedSetting();
  void BuildSpeedPage();
  void BuildPointerPage();
  void BuildProfileSelector();
  void BuildProfilePage();
  // The selector's entries and the page follow the lists and the selected profile.
  void ShowProfiles();
  // Stores every changed profile and the lists; false when one could not be stored.
  bool StoreProfiles();
  // Gives the pages the width the scroll box leaves beside its bar.
  void FitAdvancedPages();
  // Fills MouseSpeedParams from the profile copy.
  void LoadMouseSpeedParams();
  // Hands MouseSpeedParams to the worker that sets them in the system; false when it could
  // not take them.
  bool StartSpeedWorker();
  // Apply's part of the speed page, once the profile is stored: changed speeds go to the
  // worker. When it cannot take them they stay changed and the user is told; false then.
  bool ApplySpeeds();
  // The row and, for the selected button, the labels show what the button's record holds,
  // then the window takes in what the change was: an edit, the Click rule's warning.
  void ShowButtonChange(int AButton, const TButtonChange& AChange);
  void ShowClickWarning();
  // Whether a row's hint shows follows the length of its caption in the active language.
  void UpdateCaptionHint(vg::TvgBitmapStateButton* ARow);

  TConfiguratorEnv FEnv;
  std::unique_ptr<vg::TvgSceneHost> FSceneHost;
  std::unique_ptr<TButtonAssignment> FButtons;
  // The selection mark while it marks no picture.
  std::unique_ptr<vg::TvgObject> FSelectorSpare;
  // The pointer style the store holds: as loaded, then as the last Apply saved it.
  int32_t FStoredPointerStyle = 0;
  // Every Apply's speeds go to this one worker, in order: made on first use.
  std::unique_ptr<TkxSerialWorker> FSpeedWorker;
  TProfilePrograms FProfilePrograms;
  // The programs the "Add Running Program" menu offers, by its items' order.
  std::vector<os::TWindowProgram> FRunningPrograms;
  TvgImageList FRunningProgramIcons;
};

}  // namespace kovra
