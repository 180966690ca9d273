#pragma once
// TDM, the data module both programs create first: the profile and the global settings in use,
// bound to their registry values through two stores, their defaults, the default function of
// each button, and the pointer style (a custom arrow cursor).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Cursors.h"
#include "platform/os/Registry.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Component.h"
#include "shared/kxProfile.h"
#include "shared/kxProfileSlots.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

// Where the profile lives.
inline constexpr os::TRootKey ProfileRootKey = os::TRootKey::CurrentUser;
inline constexpr const char* ProfileKeyPath = "software\\KovraAdvMouseDriverNL";
inline constexpr const char* ProfileValueName = "KovraMultiTouchMouseProfile1.PFX";
inline constexpr const char* SettingsValueName = "KovraAdvPROFILE.GPX";

// Profile defaults.
inline constexpr uint16_t DefaultVWheelSpeed = 3;
inline constexpr uint16_t DefaultDoubleClickSpeed = 550;
inline constexpr uint16_t DefaultPointerSpeed = 10;
inline constexpr uint16_t DefaultReportRate = 500;
inline constexpr uint16_t DefaultCPILevel = 4;
inline constexpr uint16_t DefaultPointerAcceleration = 0;

// The default function of buttons 1..8 (elements 0..7), all mouse actions.
struct TDefaultButtonEntry {
  uint16_t nFunctionIndex;
  int32_t nDeviceFunction;
};
inline constexpr int DefaultButtonCount = 8;
inline constexpr TDefaultButtonEntry DefaultButtonTable[DefaultButtonCount] = {
    {MouseAction::LeftClick, 1},   {MouseAction::RightClick, 2}, {MouseAction::MiddleClick, 3},
    {MouseAction::Backward, 5},    {MouseAction::Forward, 4},    {MouseAction::WheelUp, 7},
    {MouseAction::WheelDown, 6},   {MouseAction::CenterPointer, 11},
};

// Pointer styles 1..17 pick a cursor file below the programs' folder; 0 is the system's scheme.
struct TCUSTOMCURSOR {
  std::string CursorName;
  os::TCursorHandle CursorHandle = 0;
};
inline constexpr int CustomCursorCount = 17;
// Process-wide, as the cursors themselves are.
extern TCUSTOMCURSOR CustomCursors[CustomCursorCount];

// What the module needs from the system: a narrow view of the program's platform services,
// filled by the start-up helper (shared/win32/kxStartup.h); tests pass fakes.
struct TDMServices {
  os::IRegistry* Registry = nullptr;
  os::ICursors* Cursors = nullptr;
  // The programs' folder with a trailing delimiter; cursor files are below it.
  std::string ProgramFolder;
  // The system's default language id as four hex digits ("0804"); the language component's
  // GetOSDefaultLang. Unset means no known language (index 0).
  std::function<std::string()> GetOSDefaultLang;
};

class TDM : public vcl::TComponent {
 public:
  // Runs DataModuleCreate: loads (or creates) both images, fills the default table and applies
  // the pointer style.
  TDM(vcl::TComponent* AOwner, TDMServices AServices);
  ~TDM() override;

  std::string ClassName() const override { return "TDM"; }

  // 0-based button index 0..9: the nFunctionIndex of that element of the profile; 0 otherwise.
  int GetButtonFunctionIndexByButtonIndex(int AButtonIndex) const;
  void DoSetSystemArrowCursor();
  // Writes FAllProfileSettingInfo into its store and saves it. False when it could not be saved.
  bool SaveBackToAllProfileSettingInfo();
  // Loads the settings image again, with the defaults saved when the value is missing.
  // False when the value was missing or unusable.
  bool LoadProfileSettingInfoFromRegistry();

  // Default handlers of the two stores: they write the default fields over the image the
  // store holds and leave every other byte as it was.
  void kxProfile1RestoreToDefault(std::unique_ptr<vcl::TMemoryStream>& AStream);
  void kxProfileInfoRestoreToDefault(std::unique_ptr<vcl::TMemoryStream>& AStream);

  // Language index for a system language id: "0804" 1, "0404" 2, anything else 0.
  static uint8_t LanguageIndexFromLangId(const std::string& ALangId);
  // The file of pointer style k (1..17).
  std::string CustomCursorFile(int k) const;

  // ---- the five profiles ----
  // Slot 0 is kxProfile1's value, the profile for every program no other slot names; slots
  // 1..4 are kxProfile2..5. Each store holds its slot's image as it is edited; FProfile is a
  // copy of the selected slot's (the one the configurator shows, the one the monitor runs).
  int SelectedSlot() const { return FSelectedSlot; }
  // FProfile becomes slot ASlot's image as its store holds it; the image FProfile held goes
  // back into its own store first. A slot outside 0..4 is ignored.
  void SelectSlot(int ASlot);
  TkxProfile& SlotStore(int ASlot) const { return *kxProfileSlots[static_cast<size_t>(ASlot)]; }
  // Whether the slot's store holds something other than what was last loaded or stored.
  bool SlotChanged(int ASlot) const;
  // Whether the slot has a stored value (slots 1..4 are stored only once they are used).
  bool SlotStored(int ASlot) const { return FSlotStored[static_cast<size_t>(ASlot)]; }
  // Stores the slot's image. False when it could not be stored; the store keeps the image.
  bool SaveSlot(int ASlot);
  // Loads slots 1..4 from their values again: a missing value gives the defaults (in memory),
  // an unusable one the defaults and a report through AReport. Slot 0 is the caller's.
  void ReloadOtherSlots(const std::function<void(const std::string&)>& AReport);
  // Takes the slot's image as it is now as the stored one (after the caller loaded it).
  void TakeSlotAsStored(int ASlot);
  // The pointer speed, scroll lines, double-click time, acceleration and pointer style are the
  // system's, one set for every profile: copies them from ASlot's image into the other four.
  void ShareSystemSettings(int AFromSlot);

  TkxProfile* kxProfile1;
  TkxProfile* kxProfileInfo;
  std::array<TkxProfile*, ProfileSlotCount> kxProfileSlots{};
  TMouseProfileInfoEx FProfile{};
  TBUTTONFUNCINFO FDefaultButtonFuncInfo[ButtonRecordCount]{};
  TALLPROFILESETTINGINFO FAllProfileSettingInfo{};

 private:
  void DataModuleCreate();
  void DataModuleDestroy();
  void LoadCustomCursors();
  void ReloadCustomCursor(int k);
  void FreeCustomCursors();
  void LoadAllProfileSettingInfo();
  void LoadProfileFromRegistry();
  void InitDefaultButtonFuncInfo();
  // The shared start-up path of both images: a zero image, the stored value or the defaults
  // (saved), then the record. Unusable stored values are reported and replaced in memory only.
  void LoadImage(TkxProfile& AStore, const char* AValueName, void* ARecord, int ASize);
  // Slots 1..4 at start-up: what is stored, else the defaults in memory only.
  void LoadOtherSlots();
  // One of slots 1..4 from its value; false when it is missing. Raises what the store raises.
  bool LoadSlotValue(int ASlot);

  TDMServices FServices;
  int FSelectedSlot = 0;
  std::array<bool, ProfileSlotCount> FSlotStored{};
  // Each slot's image as last loaded or stored, to tell an edit from none.
  std::array<std::vector<uint8_t>, ProfileSlotCount> FSlotSnapshots;
};

// Sets the default of each of elements 0..7 over Buttons (and clears elements 0..9 first).
void SetDefaultButtonFunctions(TBUTTONFUNCINFO (&AButtons)[ButtonRecordCount]);

}  // namespace kovra
