/*
 * Loads the mouse profile and the global settings from registry values through profile stores,
 * keeps four more profile slots beside the first, and manages the custom arrow cursors. The
 * constructor makes every store and wires its default handler, then DataModuleCreate loads the
 * cursors, the settings, slot 0, slots 1..4 and the default button table, and applies the pointer
 * style in that order. The pointer style is read from FProfile, so it must come after the profile
 * is loaded. Each slot's store holds a byte image that TakeSlotAsStored snapshots, so SlotChanged
 * can compare against it. SelectSlot copies a slot's image into FProfile, and the default handlers
 * write only their own fields over an image through EditImage.
 */
#include "shared/DMUnit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/os/Types.h"
#include "platform/vcl/Forms.h"

namespace kovra {

// Names are fixed and handles start at 0 until LoadCustomCursors fills them; element k-1 belongs
// to pointer style k, so element 0 is style 1.
TCUSTOMCURSOR CustomCursors[CustomCursorCount] = {
    {"arrow_m"},      {"arrow_l"},    {"arrow_i"},     {"arrow_im"},       {"arrow_il"},    {"arrow_r"},
    {"arrow_rm"},     {"arrow_rl"},   {"larrow"},      {"aero_arrow"},     {"aero_arrow_l"}, {"aero_arrow_xl"},
    {"cus_1_Arrow"},  {"cus_2_Arrow"}, {"cus_3_Arrow"}, {"cus_4_Arrow"},    {"cus_5_Arrow"},
};

namespace {

// Copies the image a store holds into a whole record (zero beyond what the image holds), lets
// AEdit change it and writes it back from position 0. The image grows to the record's size
// when it was shorter and keeps any bytes stored beyond the record.
template <class TRecord, class TEdit>
void EditImage(vcl::TMemoryStream& AStream, TEdit AEdit) {
  // make_unique value-initializes the record, so every byte the stored image does not reach stays
  // zero.
  auto record = std::make_unique<TRecord>();
  // For example, with a 100-byte stream and a 300-byte record, 100 bytes are copied and 200 stay
  // zero; a stream longer than the record gives only sizeof(TRecord) bytes.
  const int64_t have = std::min<int64_t>(AStream.Size(), sizeof(TRecord));
  if (have > 0) std::memcpy(record.get(), AStream.Memory(), static_cast<size_t>(have));
  AEdit(*record);
  AStream.SetPosition(0);
  // Writing the whole record from position 0 overwrites only the first sizeof(TRecord) bytes. A
  // shorter stream grows to the record's size, and bytes past the record are kept.
  AStream.Write(record.get(), sizeof(TRecord));
  // Rewound so that a later read of the stream starts at the record's first byte.
  AStream.SetPosition(0);
}

// Goes to the debug output only; this is used for what the user need not see.
void Report(const std::string& AText) { os::DebugOutput("Kovra data module: " + AText); }
// What the user must hear of at start-up goes through the program's error report, which also
// writes it to the debug output.
void ReportError(const std::string& AText) { vcl::Application.ShowException("Kovra mouse settings: " + AText); }

}  // namespace

void SetDefaultButtonFunctions(TBUTTONFUNCINFO (&AButtons)[ButtonRecordCount]) {
  // Elements 8 and 9 are cleared here, and the loop below never fills them, so they keep no
  // function.
  for (int i = 0; i <= 9; ++i) std::memset(&AButtons[i], 0, ButtonFunctionDataSize);
  for (int i = 0; i < DefaultButtonCount; ++i) {
    // The button index is the element's own 0-based position.
    AButtons[i].nButtonIndex = static_cast<uint16_t>(i);
    AButtons[i].nFunctionType = FunctionType::MouseAction;
    AButtons[i].nFunctionIndex = DefaultButtonTable[i].nFunctionIndex;
    AButtons[i].nDeviceFunction = DefaultButtonTable[i].nDeviceFunction;
  }
}

// Every later step uses both services, so a missing one throws before any store is made.
TDM::TDM(vcl::TComponent* AOwner, TDMServices AServices) : vcl::TComponent(AOwner), FServices(std::move(AServices)) {
  if (!FServices.Registry || !FServices.Cursors) throw std::invalid_argument("TDM needs a registry and cursors");
  Name = "DM";
  kxProfile1 = Own<TkxProfile>(*FServices.Registry);
  kxProfile1->Name = "kxProfile1";
  kxProfile1->OnRestoreToDefault = [this](std::unique_ptr<vcl::TMemoryStream>& s) { kxProfile1RestoreToDefault(s); };
  kxProfileInfo = Own<TkxProfile>(*FServices.Registry);
  kxProfileInfo->Name = "kxProfileInfo";
  kxProfileInfo->OnRestoreToDefault = [this](std::unique_ptr<vcl::TMemoryStream>& s) {
    kxProfileInfoRestoreToDefault(s);
  };
  // Slot 0 is kxProfile1 itself, so the profile value and slot 0 share one store and one stream.
  kxProfileSlots[0] = kxProfile1;
  for (int k = 1; k < ProfileSlotCount; ++k) {
    TkxProfile* store = Own<TkxProfile>(*FServices.Registry);
    store->Name = "kxProfile" + std::to_string(k + 1);
    // Slots 1..4 hold the same record as the profile, so they share its default handler.
    store->OnRestoreToDefault = [this](std::unique_ptr<vcl::TMemoryStream>& s) { kxProfile1RestoreToDefault(s); };
    kxProfileSlots[static_cast<size_t>(k)] = store;
  }
  // Runs last because loading calls RestoreToDefault, which goes through the handlers set above.
  DataModuleCreate();
}

TDM::~TDM() { DataModuleDestroy(); }

// LoadCustomCursors comes before DoSetSystemArrowCursor, and the profile load comes before it too,
// because the pointer style is read from FProfile.
void TDM::DataModuleCreate() {
  LoadCustomCursors();
  LoadAllProfileSettingInfo();
  LoadProfileFromRegistry();
  LoadOtherSlots();
  InitDefaultButtonFuncInfo();
  DoSetSystemArrowCursor();
}

void TDM::DataModuleDestroy() { FreeCustomCursors(); }

// k is 1-based (1..CustomCursorCount), and callers keep it in that range. Style 1 names
// CustomCursors[0].
std::string TDM::CustomCursorFile(int k) const {
  return FServices.ProgramFolder + "images" + os::PathDelim + "cursors" + os::PathDelim +
         CustomCursors[k - 1].CursorName + ".cur";
}

// Any handle from an earlier load is destroyed first; a missing file leaves the handle 0.
void TDM::LoadCustomCursors() {
  for (int k = 1; k <= CustomCursorCount; ++k) {
    auto& entry = CustomCursors[k - 1];
    if (entry.CursorHandle) FServices.Cursors->DestroyCursor(entry.CursorHandle);
    entry.CursorHandle = 0;
    const std::string file = CustomCursorFile(k);
    if (os::FileExists(file)) entry.CursorHandle = FServices.Cursors->LoadCursorFile(file);
  }
}

// The new cursor is loaded before the old one is destroyed, and a missing file keeps the current
// handle.
void TDM::ReloadCustomCursor(int k) {
  if (k < 1 || k > CustomCursorCount) return;
  const std::string file = CustomCursorFile(k);
  if (!os::FileExists(file)) return;
  auto& entry = CustomCursors[k - 1];
  const os::TCursorHandle fresh = FServices.Cursors->LoadCursorFile(file);
  if (entry.CursorHandle) FServices.Cursors->DestroyCursor(entry.CursorHandle);
  entry.CursorHandle = fresh;
}

void TDM::FreeCustomCursors() {
  for (auto& entry : CustomCursors) {
    if (entry.CursorHandle) FServices.Cursors->DestroyCursor(entry.CursorHandle);
    entry.CursorHandle = 0;
  }
}

// The style is reserved integer 0 of the profile. A value in 1..17 with a loaded cursor sets the
// arrow; 0, a value out of range, or a cursor that could not be loaded restores the system scheme.
// The cursor is reloaded on each call because a handle handed to the system was zeroed.
void TDM::DoSetSystemArrowCursor() {
  const int32_t k = FProfile.ReservedData.IntegerData[0];
  if (k >= 1 && k <= CustomCursorCount) {
    ReloadCustomCursor(k);
    auto& entry = CustomCursors[k - 1];
    if (entry.CursorHandle) {
      // The system destroys the handle when it takes it: forget it so it is never freed twice.
      if (FServices.Cursors->SetSystemArrowCursor(entry.CursorHandle)) entry.CursorHandle = 0;
      return;
    }
  }
  FServices.Cursors->RestoreSystemCursors();
}

void TDM::LoadImage(TkxProfile& AStore, const char* AValueName, void* ARecord, int ASize) {
  AStore.SetRootKey(ProfileRootKey);
  AStore.SetFileName(AValueName);
  AStore.SetKeyPath(ProfileKeyPath);
  // The zero image of ASize gives the default handlers a full record to write over.
  // kxProfile1RestoreToDefault does nothing on an empty stream.
  const std::vector<uint8_t> zero(static_cast<size_t>(ASize), 0);
  AStore.Write(zero.data(), ASize);
  bool loaded = false;
  try {
    loaded = AStore.LoadStreamFromRegistry();
  } catch (const std::exception& e) {
    // A value this system cannot read: run on the defaults, but leave the stored value alone;
    // the next save replaces it.
    ReportError(std::string("the stored value ") + AValueName + " cannot be read (" + e.what() +
                "); the defaults are used until the settings are saved again.");
    // Drops whatever a failed load left in the stream before the zero image is written again.
    AStore.Stream().SetSize(0);
    AStore.Write(zero.data(), ASize);
    AStore.RestoreToDefault();
    AStore.Read(ARecord, ASize);
    return;
  }
  // A false result from the load means the value is missing, so the defaults are both used and
  // stored.
  if (!loaded) {
    AStore.RestoreToDefault();
    try {
      AStore.SaveStreamToRegistry();
    } catch (const std::exception& e) {
      ReportError(std::string("the defaults of ") + AValueName + " could not be stored (" + e.what() + ").");
    }
  } else if (AStore.Stream().Size() != ASize) {
    Report(std::string("value ") + AValueName + " holds " + std::to_string(AStore.Stream().Size()) +
           " bytes instead of " + std::to_string(ASize) + "; used as far as it reaches");
  }
  AStore.Read(ARecord, ASize);
}

void TDM::LoadAllProfileSettingInfo() {
  LoadImage(*kxProfileInfo, SettingsValueName, &FAllProfileSettingInfo, sizeof FAllProfileSettingInfo);
}

void TDM::LoadProfileFromRegistry() {
  LoadImage(*kxProfile1, ProfileValueName, &FProfile, sizeof FProfile);
  // Stored now, or its defaults could not be: either way the next Apply stores it.
  FSlotStored[0] = true;
  // Snapshots slot 0 as loaded, so SlotChanged starts false for it.
  TakeSlotAsStored(0);
}

// Works like LoadImage, but it never stores the defaults and catches nothing: errors reach
// ReloadOtherSlots.
bool TDM::LoadSlotValue(int ASlot) {
  TkxProfile& store = SlotStore(ASlot);
  store.SetRootKey(ProfileRootKey);
  store.SetFileName(ProfileSlotValueName(ASlot));
  store.SetKeyPath(ProfileKeyPath);
  const std::vector<uint8_t> zero(sizeof(TMouseProfileInfoEx), 0);
  // Cleared before the zero image, so nothing left from an earlier load of this slot remains past
  // it.
  store.Stream().SetSize(0);
  store.Write(zero.data(), static_cast<int>(zero.size()));
  if (store.LoadStreamFromRegistry()) return true;
  // Not used yet: the defaults, stored when the slot is first used.
  store.RestoreToDefault();
  return false;
}

void TDM::ReloadOtherSlots(const std::function<void(const std::string&)>& AReport) {
  for (int k = 1; k < ProfileSlotCount; ++k) {
    try {
      FSlotStored[static_cast<size_t>(k)] = LoadSlotValue(k);
    } catch (const std::exception& e) {
      // Run that slot on its defaults; its value stays as it is until the slot is stored again.
      if (AReport)
        AReport("the stored value " + ProfileSlotValueName(k) + " cannot be read (" + e.what() +
                "); that profile uses the defaults until it is saved again.");
      const std::vector<uint8_t> zero(sizeof(TMouseProfileInfoEx), 0);
      SlotStore(k).Stream().SetSize(0);
      SlotStore(k).Write(zero.data(), static_cast<int>(zero.size()));
      SlotStore(k).RestoreToDefault();
      // Counted as stored because a value exists under that name, even though it could not be
      // read.
      FSlotStored[static_cast<size_t>(k)] = true;
    }
    // A snapshot is taken in every case, so each slot starts with SlotChanged false.
    TakeSlotAsStored(k);
  }
}

// The start-up path sends its reports to the user through ReportError.
void TDM::LoadOtherSlots() { ReloadOtherSlots([](const std::string& AText) { ReportError(AText); }); }

void TDM::TakeSlotAsStored(int ASlot) {
  vcl::TMemoryStream& stream = SlotStore(ASlot).Stream();
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  FSlotSnapshots[static_cast<size_t>(ASlot)].assign(bytes, bytes + stream.Size());
}

bool TDM::SlotChanged(int ASlot) const {
  vcl::TMemoryStream& stream = SlotStore(ASlot).Stream();
  const std::vector<uint8_t>& snapshot = FSlotSnapshots[static_cast<size_t>(ASlot)];
  // Sizes that differ mean a change; otherwise the bytes are compared. Two empty images compare as
  // unchanged.
  return static_cast<size_t>(stream.Size()) != snapshot.size() ||
         (stream.Size() > 0 && std::memcmp(stream.Memory(), snapshot.data(), snapshot.size()) != 0);
}

void TDM::SelectSlot(int ASlot) {
  if (ASlot < 0 || ASlot >= ProfileSlotCount) return;
  // Read whole into a zero record first: a stored image shorter than the record leaves zeros.
  auto image = std::make_unique<TMouseProfileInfoEx>();
  SlotStore(ASlot).Read(image.get(), static_cast<int>(sizeof(*image)));
  // Only FProfile and the selection change here; no store is written.
  FProfile = *image;
  FSelectedSlot = ASlot;
}

void TDM::ShareSystemSettings(int AFromSlot) {
  if (AFromSlot < 0 || AFromSlot >= ProfileSlotCount) return;
  auto from = std::make_unique<TMouseProfileInfoEx>();
  // The source image is read once, before any other slot's store is edited.
  SlotStore(AFromSlot).Read(from.get(), static_cast<int>(sizeof(*from)));
  for (int k = 0; k < ProfileSlotCount; ++k) {
    if (k == AFromSlot) continue;
    // EditImage pads a short image with zeros and changes only the five fields below.
    EditImage<TMouseProfileInfoEx>(SlotStore(k).Stream(), [&](TMouseProfileInfoEx& p) {
      p.ConfigInfo.VWheelSpeed = from->ConfigInfo.VWheelSpeed;
      p.ConfigInfo.DoubleClickSpeed = from->ConfigInfo.DoubleClickSpeed;
      p.ConfigInfo.PointerSpeed = from->ConfigInfo.PointerSpeed;
      p.ConfigInfo.PointerAcceleration = from->ConfigInfo.PointerAcceleration;
      p.ReservedData.IntegerData[0] = from->ReservedData.IntegerData[0];
    });
  }
}

bool TDM::SaveSlot(int ASlot) {
  // Returns false for a slot out of range, for a save that returns false, or for a save that
  // throws (reported to the debug output only).
  if (ASlot < 0 || ASlot >= ProfileSlotCount) return false;
  bool stored = false;
  try {
    stored = SlotStore(ASlot).SaveStreamToRegistry();
  } catch (const std::exception& e) {
    Report(std::string("profile ") + ProfileSlotValueName(ASlot) + " not saved (" + e.what() + ")");
  }
  if (!stored) return false;
  // Marked stored and snapshotted only on success, so a failed save leaves SlotChanged true.
  FSlotStored[static_cast<size_t>(ASlot)] = true;
  TakeSlotAsStored(ASlot);
  return true;
}

void TDM::InitDefaultButtonFuncInfo() { SetDefaultButtonFunctions(FDefaultButtonFuncInfo); }

// Unlike LoadImage, an unreadable value returns before Read, so FAllProfileSettingInfo keeps the
// settings in use.
bool TDM::LoadProfileSettingInfoFromRegistry() {
  bool loaded = false;
  try {
    loaded = kxProfileInfo->LoadStreamFromRegistry();
  } catch (const std::exception& e) {
    // Keep the settings in use rather than trade them for defaults.
    Report(std::string("value ") + SettingsValueName + " unusable (" + e.what() + "); settings kept");
    return false;
  }
  if (!loaded) {
    kxProfileInfo->RestoreToDefault();
    try {
      kxProfileInfo->SaveStreamToRegistry();
    } catch (const std::exception& e) {
      Report(std::string("defaults of ") + SettingsValueName + " not saved (" + e.what() + ")");
    }
  }
  // When the value is missing, this reads the defaults the handler wrote over the store's image.
  kxProfileInfo->Read(&FAllProfileSettingInfo, sizeof FAllProfileSettingInfo);
  return loaded;
}

bool TDM::SaveBackToAllProfileSettingInfo() {
  kxProfileInfo->Write(&FAllProfileSettingInfo, sizeof FAllProfileSettingInfo);
  try {
    return kxProfileInfo->SaveStreamToRegistry();
  } catch (const std::exception& e) {
    Report(std::string("settings not saved (") + e.what() + ")");
    return false;
  }
}

// Any index outside 0..9 gives 0.
int TDM::GetButtonFunctionIndexByButtonIndex(int AButtonIndex) const {
  if (AButtonIndex < 0 || AButtonIndex > 9) return 0;
  return FProfile.ConfigInfo.ButtonFuncInfo[AButtonIndex].nFunctionIndex;
}

uint8_t TDM::LanguageIndexFromLangId(const std::string& ALangId) {
  std::string id = ALangId;
  // Upper-casing makes the comparison ignore case, so "080a" and "080A" are treated alike.
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (id == "0804") return 1;
  if (id == "0404") return 2;
  return 0;
}

void TDM::kxProfile1RestoreToDefault(std::unique_ptr<vcl::TMemoryStream>& AStream) {
  // A null or empty stream is left as it is, so defaults are written only over an image that
  // exists; LoadImage and LoadSlotValue supply a zero one first.
  if (!AStream || AStream->Size() == 0) return;
  EditImage<TMouseProfileInfoEx>(*AStream, [](TMouseProfileInfoEx& p) {
    auto& c = p.ConfigInfo;
    c.ButtonCount = ButtonCountInUse;
    SetDefaultButtonFunctions(c.ButtonFuncInfo);
    c.VWheelSpeed = DefaultVWheelSpeed;
    c.DoubleClickSpeed = DefaultDoubleClickSpeed;
    c.PointerSpeed = DefaultPointerSpeed;
    c.ReportRate = DefaultReportRate;
    c.CPILevel = DefaultCPILevel;
    c.PointerAcceleration = DefaultPointerAcceleration;
    // Only the macro count is reset; the macro entries keep their bytes.
    p.MacroKeyInfoList.nMacroInfoCount = 0;
    // Pointer style 0 selects the system scheme in DoSetSystemArrowCursor.
    p.ReservedData.IntegerData[0] = 0;
  });
}

void TDM::kxProfileInfoRestoreToDefault(std::unique_ptr<vcl::TMemoryStream>& AStream) {
  // Unlike the profile handler, this one creates a missing stream and fills even an empty one,
  // since EditImage grows it to the record.
  if (!AStream) AStream = std::make_unique<vcl::TMemoryStream>();
  // With no language function set, the id is empty, which gives index 0.
  const uint8_t language = LanguageIndexFromLangId(FServices.GetOSDefaultLang ? FServices.GetOSDefaultLang() : "");
  EditImage<TALLPROFILESETTINGINFO>(*AStream, [language](TALLPROFILESETTINGINFO& s) {
    for (auto& slot : s.Allgameset) {
      slot.nGameSetState = 0;
      slot.nGameSetFlag = 0;
      slot.GameSetText[0] = 0;
    }
    s.CurrentProfileIndex = 0;
    // Only the first game set is marked active, matching CurrentProfileIndex 0.
    s.Allgameset[0].nGameSetState = 1;
    s.CurrentLanguage = language;
  });
}

}  // namespace kovra
