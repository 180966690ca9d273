// The configurator's five profiles: the selector in the title bar, and the page with the
// selected profile's programs and its export and import.
#include <memory>
#include <string>

#include "configurator/MouseSettingMain.h"
#include "configurator/MouseSettingMenuSkin.h"
#include "configurator/MouseSettingSkin.h"
#include "platform/os/Text.h"
#include "shared/kxProfileFile.h"
#include "shared/kxProfileSlots.h"

namespace kovra {

namespace {

// Every caption and dialog text in this file is translated here; the profile selector is told not
// to translate its entries a second time.
std::string Tr(const std::string& AText) { return vg::Translate(AText); }


// A program's icon (premultiplied already) as the menu draws it; an empty picture when the system gave none.
vg::TvgBitmap IconPicture(const os::TWindowProgram& AProgram) {
  // Rejects a zero or negative size, and a pixel buffer shorter than width times height, so the
  // copy below never reads past the buffer; a 16 x 16 icon needs at least 256 pixels.
  if (AProgram.IconWidth <= 0 || AProgram.IconHeight <= 0 ||
      AProgram.IconPixels.size() < static_cast<size_t>(AProgram.IconWidth) * static_cast<size_t>(AProgram.IconHeight))
    return {};
  vg::TvgBitmap picture(AProgram.IconWidth, AProgram.IconHeight);
  for (int y = 0; y < AProgram.IconHeight; ++y)
    for (int x = 0; x < AProgram.IconWidth; ++x)
      picture.SetPixel(x, y, AProgram.IconPixels[static_cast<size_t>(y * AProgram.IconWidth + x)]);
  return picture;
}

// A profile's name as the selector shows it: a long program name is cut, with an ellipsis, to
// what the box holds.
constexpr size_t SelectorNameChars = 20;
std::string SelectorName(const std::string& AName) {
  const std::u16string name = os::Utf8ToUtf16(AName);
  // Length is counted in UTF-16 units; a name of 20 or fewer units is shown unchanged.
  if (name.size() <= SelectorNameChars) return AName;
  // One unit under the limit leaves room for the ellipsis: a 25-unit name keeps units 0 to 18, and
  // the ellipsis makes 20.
  size_t cut = SelectorNameChars - 1;
  // Never between the halves of a character outside the basic plane.
  if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;
  return os::Utf16ToUtf8(name.substr(0, cut)) + "…";
}

// A file name for the export dialog to offer: the profile's name without what a file name
// cannot hold.
std::string ProfileFileNameFor(const std::string& ACaption) {
  std::string name;
  // Each of the nine characters in the list becomes an underscore, so A/B becomes A_B; every other
  // byte passes through unchanged.
  for (char c : ACaption) name += std::string("\\/:*?\"<>|").find(c) == std::string::npos ? c : '_';
  // An empty caption falls back to profile, and the profile extension is always appended.
  return (name.empty() ? std::string("profile") : name) + "." + ProfileFileExtension;
}

}  // namespace

void TKovraMouseSetting::BuildProfileSelector() {
  using namespace vg;
  PopupBoxProfile = RectTop->Add<TvgPopupBox>();
  PopupBoxProfile->Name = "PopupBoxProfile";
  PopupBoxProfile->SetSize(140, 18);
  PopupBoxProfile->SetAlign(vaRight);
  PopupBoxProfile->SetPadding({0, 5, 12, 5});
  // Left of the language box: the right-aligned controls stand in the order of their places.
  PopupBoxProfile->SetPosition(600, 0);
  PopupBoxProfile->SetResource("Languagepopupboxstyle");
  PopupBoxProfile->SetFont(TahomaFont(11));
  // Its entries are program names and texts translated when they are made.
  PopupBoxProfile->SetAutoTranslate(false);
  // Routed through PopupBoxProfileChange, which ShowProfiles detaches while it refills the box.
  PopupBoxProfile->OnChange = [this](TvgObject* ASender) { PopupBoxProfileChange(ASender); };

  // The running-program menu; its item clicks come back as IDs that kxMenuProgramsItemsClick maps
  // to FRunningPrograms.
  kxMenuPrograms = Own<TkxMenuEx>();
  kxMenuPrograms->Name = "kxMenuPrograms";
  // Custom parameters are switched on and filled with the function menu's look, and the items are
  // told to use their parent's parameters.
  kxMenuPrograms->UseCustomMenuParams = true;
  skin::SetFunctionMenuParameters(kxMenuPrograms->Parameters());
  kxMenuPrograms->Items().UseParentParameter = true;
  kxMenuPrograms->OnItemsClick = [this](TkxMenuItemEx*, const std::string&, uint32_t AMenuItemID, void*, int32_t) {
    kxMenuProgramsItemsClick(AMenuItemID);
  };
}

void TKovraMouseSetting::BuildProfilePage() {
  using namespace vg;
  TvgVisualObject* page = Expander3->Content();
  LabelProfilePrograms = page->Add<TvgLabel>();
  LabelProfilePrograms->Name = "LabelProfilePrograms";
  LabelProfilePrograms->SetBounds(12, 4, 400, 16);
  LabelProfilePrograms->SetFont(TahomaFont(12));
  LabelProfilePrograms->SetTextAlign(vgTextAlignNear);

  ListBoxPrograms = page->Add<TvgListBox>();
  ListBoxPrograms->Name = "ListBoxPrograms";
  ListBoxPrograms->SetBounds(12, 24, 250, 78);
  // The Remove button follows the list's selection: with no row chosen (index -1) it is disabled.
  ListBoxPrograms->OnChange = [this](TvgObject*) {
    BSBTNRemoveProgram->SetEnabled(ListBoxPrograms->ItemIndex() >= 0);
  };

  // Every button on this page gets the Command art, a height of 24, the MyButton2 style and the
  // same font; only the name, text, position and width differ.
  auto button = [&](const char* AName, const char* AText, float AX, float AY, float AWidth) {
    TvgBitmapStateButton* b =
        AddStateButton(page, AName, static_cast<int>(skin::TButtonArt::Command), AWidth, 24);
    b->SetPosition(AX, AY);
    b->SetText(AText);
    b->SetResource("MyButton2");
    b->SetFont(TahomaFont(12));
    return b;
  };
  // The three program buttons stack 27 apart in a column right of the list (12 + 250 + 10 = 272),
  // starting level with its top. Export and import sit below the list, which ends at 24 + 78 =
  // 102.
  BSBTNAddRunning = button("BSBTNAddRunning", AddRunningProgramText, 272, 24, 140);
  BSBTNBrowse = button("BSBTNBrowse", BrowseProgramText, 272, 51, 140);
  BSBTNRemoveProgram = button("BSBTNRemoveProgram", RemoveProgramText, 272, 78, 140);
  BSBTNExport = button("BSBTNExport", ExportProfileText, 12, 110, 120);
  BSBTNImport = button("BSBTNImport", ImportProfileText, 142, 110, 120);
  BSBTNAddRunning->OnClick = [this](TvgObject* ASender) { BSBTNAddRunningClick(ASender); };
  BSBTNBrowse->OnClick = [this](TvgObject* ASender) { BSBTNBrowseClick(ASender); };
  BSBTNRemoveProgram->OnClick = [this](TvgObject* ASender) { BSBTNRemoveProgramClick(ASender); };
  BSBTNExport->OnClick = [this](TvgObject* ASender) { BSBTNExportClick(ASender); };
  BSBTNImport->OnClick = [this](TvgObject* ASender) { BSBTNImportClick(ASender); };
}

void TKovraMouseSetting::ShowProfiles() {
  if (!PopupBoxProfile) return;
  const int slot = SelectedProfile();
  std::vector<std::string> captions;
  // One caption per slot, translated through Tr and cut to the selector's width.
  for (int k = 0; k < ProfileSlotCount; ++k)
    captions.push_back(SelectorName(FProfilePrograms.Caption(k, [](const std::string& AText) { return Tr(AText); })));
  // Filling the box is not a choice of the user's.
  auto change = std::move(PopupBoxProfile->OnChange);
  PopupBoxProfile->OnChange = nullptr;
  PopupBoxProfile->SetItems(captions);
  PopupBoxProfile->SetItemIndex(slot);
  // Restored last, so a later pick by the user again reaches SelectProfile.
  PopupBoxProfile->OnChange = std::move(change);

  // Slot 0 keeps no program list. The label names it as covering all programs, and the list with
  // its add and remove buttons is hidden.
  const bool named = slot != 0;
  LabelProfilePrograms->SetText(named ? ProfileProgramsText : ProfileAllProgramsText);
  for (vg::TvgVisualObject* control :
       std::initializer_list<vg::TvgVisualObject*>{ListBoxPrograms, BSBTNAddRunning, BSBTNBrowse, BSBTNRemoveProgram})
    control->SetVisible(named);
  // The selected row is read before the list is refilled, and put back only if that index still
  // exists in the new list.
  const int chosen = ListBoxPrograms->ItemIndex();
  ListBoxPrograms->SetItems(FProfilePrograms.Programs(slot));
  if (chosen >= 0 && chosen < static_cast<int>(ListBoxPrograms->Count())) ListBoxPrograms->SetItemIndex(chosen);
  BSBTNRemoveProgram->SetEnabled(ListBoxPrograms->ItemIndex() >= 0);
  // A button that needs an environment service is disabled when that service is absent.
  BSBTNAddRunning->SetEnabled(FEnv.Programs != nullptr);
  BSBTNBrowse->SetEnabled(FEnv.FileDialogs != nullptr);
  BSBTNExport->SetEnabled(FEnv.FileDialogs != nullptr);
  BSBTNImport->SetEnabled(FEnv.FileDialogs != nullptr);
}

void TKovraMouseSetting::PopupBoxProfileChange(vg::TvgObject*) {
  const int slot = PopupBoxProfile->ItemIndex();
  // -1 means no entry is chosen, and it is ignored.
  if (slot >= 0) SelectProfile(slot);
}

void TKovraMouseSetting::SelectProfile(int ASlot) {
  // Out-of-range slots, and a pick of the slot already shown, do nothing, so refilling the
  // selector cannot start a switch.
  if (ASlot < 0 || ASlot >= ProfileSlotCount || ASlot == SelectedProfile()) return;
  // A function chosen for the profile shown is that profile's.
  kxMenuEx1->CarryOutPendingClick();
  // Button edits are written through while the old slot is still selected, before the data module
  // moves on.
  FButtons->WriteThrough();
  // The speeds and the pointer style go with the page, whatever profile it shows.
  DM().ShareSystemSettings(SelectedProfile());
  DM().SelectSlot(ASlot);
  // The button editor is rebound to the new slot's store, together with the shared profile and the
  // default function table.
  FButtons->SetSlot({&DM().FProfile, &DM().SlotStore(ASlot), DM().FDefaultButtonFuncInfo});
  // Emptied first so that ShowProfiles finds no row to carry over from the old profile's list.
  ListBoxPrograms->Clear();
  RefreshFromProfile();
  ShowProfiles();
}

void TKovraMouseSetting::AddProgramToProfile(const std::string& AProgram) {
  switch (FProfilePrograms.Add(SelectedProfile(), AProgram)) {
    case TProfilePrograms::TAdd::Added:
      ProfileModified = true;
      ShowProfiles();
      // After the refill, the last row is selected as the program just added.
      ListBoxPrograms->SetItemIndex(static_cast<int>(ListBoxPrograms->Count()) - 1);
      break;
    case TProfilePrograms::TAdd::Full:
      ShowMessagePopup(ProfilesPageCaption, ProfileListFullText, {vg::vgMbOK});
      break;
    // A duplicate, or a path that Add does not take as a program, is dropped without a message.
    case TProfilePrograms::TAdd::AlreadyThere:
    case TProfilePrograms::TAdd::NotAProgram:
      break;
  }
}

void TKovraMouseSetting::BSBTNAddRunningClick(vg::TvgObject*) {
  if (!FEnv.Programs) return;
  // The snapshot is kept so a later click ID can be mapped back to a path; the menu shows the
  // programs as they were when the button was pressed.
  FRunningPrograms = FEnv.Programs->ProgramsWithWindows();
  if (FRunningPrograms.empty()) {
    ShowMessagePopup(ProfilesPageCaption, NoRunningProgramText, {vg::vgMbOK});
    return;
  }
  // The items and the icon list are rebuilt from scratch on each press, so icon indexes match only
  // this snapshot.
  kxMenuPrograms->Items().Clear();
  FRunningProgramIcons.Clear();
  kxMenuPrograms->Items().Images = &FRunningProgramIcons;
  for (const os::TWindowProgram& program : FRunningPrograms) {
    TkxMenuItemEx* item = kxMenuPrograms->Items().Add();
    item->Caption = ProgramFileName(program.Path);
    item->Hint = program.Title;
    const vg::TvgBitmap icon = IconPicture(program);
    // A program without an icon gets no ImageIndex.
    if (!icon.IsEmpty()) item->ImageIndex = FRunningProgramIcons.Add(icon);
  }
  kxMenuPrograms->Items().ResetItemIndexes(nullptr);
  kxMenuPrograms->ShowMainMenu(BSBTNAddRunning, vg::vgPlacementBottom);
}

void TKovraMouseSetting::kxMenuProgramsItemsClick(uint32_t AMenuItemID) {
  // IDs are 1-based positions in FRunningPrograms, so ID 1 picks index 0. ID 0 is rejected first;
  // as a size_t its index would wrap to the largest value, which the size check also rejects.
  const size_t index = AMenuItemID - 1;
  if (AMenuItemID == 0 || index >= FRunningPrograms.size()) return;
  AddProgramToProfile(FRunningPrograms[index].Path);
}

void TKovraMouseSetting::BSBTNBrowseClick(vg::TvgObject*) {
  if (!FEnv.FileDialogs) return;
  os::TFileDialogOptions options;
  options.Owner = Handle();
  options.Title = Tr(ChooseProgramTitle);
  options.FilterName = Tr(ProgramFilterName);
  options.Patterns = {"*.exe"};
  options.DefaultExtension = "exe";
  std::string path;
  // A cancelled dialog returns false and adds nothing.
  if (FEnv.FileDialogs->OpenFile(options, path)) AddProgramToProfile(path);
}

void TKovraMouseSetting::BSBTNRemoveProgramClick(vg::TvgObject*) {
  const int index = ListBoxPrograms->ItemIndex();
  // When Remove reports that nothing was removed, as with no row selected, nothing else changes.
  if (!FProfilePrograms.Remove(SelectedProfile(), index)) return;
  ProfileModified = true;
  ShowProfiles();
  const int count = static_cast<int>(ListBoxPrograms->Count());
  // The selection stays at the same index or moves to the new last row: removing row 2 of 3 leaves
  // 2 rows and selects row 1.
  if (count > 0) ListBoxPrograms->SetItemIndex(index < count ? index : count - 1);
}

void TKovraMouseSetting::BSBTNExportClick(vg::TvgObject*) {
  if (!FEnv.FileDialogs) return;
  os::TFileDialogOptions options;
  options.Owner = Handle();
  options.Title = Tr(ExportProfileTitle);
  options.FilterName = Tr(ProfileFilterName);
  options.Patterns = {std::string("*.") + ProfileFileExtension};
  options.DefaultExtension = ProfileFileExtension;
  // The suggested file name is the shown profile's translated caption, made into a file name.
  options.FileName = ProfileFileNameFor(FProfilePrograms.Caption(SelectedProfile(), Tr));
  std::string path;
  if (FEnv.FileDialogs->SaveFile(options, path)) ExportProfile(path);
}

void TKovraMouseSetting::BSBTNImportClick(vg::TvgObject*) {
  if (!FEnv.FileDialogs) return;
  os::TFileDialogOptions options;
  options.Owner = Handle();
  options.Title = Tr(ImportProfileTitle);
  options.FilterName = Tr(ProfileFilterName);
  options.Patterns = {std::string("*.") + ProfileFileExtension};
  options.DefaultExtension = ProfileFileExtension;
  std::string path;
  if (FEnv.FileDialogs->OpenFile(options, path)) ImportProfile(path);
}

bool TKovraMouseSetting::ExportProfile(const std::string& AFile) {
  // What the page shows is what goes into the file, a choice still on its way included.
  kxMenuEx1->CarryOutPendingClick();
  FButtons->WriteThrough();
  std::string error;
  // On failure, the error text filled in by ExportProfileFile is shown and false is returned.
  if (ExportProfileFile(DM().kxProfile1->Registry(), DM().FProfile, SelectedProfile(), AFile, error)) return true;
  ShowMessagePopup(ExportProfileTitle, error, {vg::vgMbOK});
  return false;
}

bool TKovraMouseSetting::ImportProfile(const std::string& AFile) {
  // The file is read into a fresh heap object, so a failed import leaves the current profile
  // untouched.
  auto image = std::make_unique<TMouseProfileInfoEx>();
  const TProfileImport result = ImportProfileFile(AFile, *image);
  if (!result.Ok) {
    std::string text = Tr(result.Problem);
    // The problem text is translated; the detail, when present, is appended as read, in
    // parentheses on a new line.
    if (!result.Detail.empty()) text += "\n(" + result.Detail + ")";
    ShowMessagePopup(ImportProfileTitle, text, {vg::vgMbOK});
    return false;
  }
  // The file replaces the profile shown, as an edit: stored on Apply, dropped on Discard.
  kxMenuEx1->DropPendingClick();
  const int slot = SelectedProfile();
  TkxProfile& store = DM().SlotStore(slot);
  // The slot's stream is truncated to zero before the raw bytes of the profile, sizeof(*image) of
  // them, are written, so nothing of the old contents is left.
  store.Stream().SetSize(0);
  store.Write(image.get(), static_cast<int>(sizeof(*image)));
  // The slot is reselected after the write, and its system settings are shared. Then the page is
  // refreshed, the speeds are reloaded and flagged as changed, and the pointer style is applied
  // again.
  DM().SelectSlot(slot);
  DM().ShareSystemSettings(slot);
  RefreshFromProfile();
  LoadMouseSpeedParams();
  SpeedChanged = true;
  DM().DoSetSystemArrowCursor();
  ProfileModified = true;
  return true;
}

bool TKovraMouseSetting::StoreProfiles() {
  // Pending button edits and the shared system settings go into the selected slot before anything
  // is saved.
  FButtons->WriteThrough();
  const int selected = SelectedProfile();
  DM().ShareSystemSettings(selected);
  bool stored = true;
  for (int k = 0; k < ProfileSlotCount; ++k) {
    // A profile no program uses is stored once it is used, or when it was stored before; the
    // one shown always is, as Apply always stored the profile.
    const bool used = FProfilePrograms.InUse(k) || DM().SlotStored(k);
    // Example: slot 2, not shown and unchanged, but used by a program and never stored, is saved.
    // Slot 3, changed but used by no program and never stored, is not. The shown slot is always
    // saved.
    const bool wanted = k == selected || (DM().SlotChanged(k) && used) || (FProfilePrograms.InUse(k) && !DM().SlotStored(k));
    // A failed save makes the result false, but the loop goes on to the other slots.
    if (wanted && !DM().SaveSlot(k)) stored = false;
  }
  if (FProfilePrograms.Changed()) {
    FProfilePrograms.WriteInto(DM().FAllProfileSettingInfo);
    // The program lists count as stored only when the write-back succeeds, so after a failure they
    // stay changed and are written again on the next call.
    if (DM().SaveBackToAllProfileSettingInfo())
      FProfilePrograms.TakeAsStored();
    else
      stored = false;
  }
  return stored;
}

}  // namespace kovra
