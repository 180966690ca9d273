/*
 * Edits a program's language tables in a form drawn on a vector-graphics scene. It shows one tab
 * per language, each with a grid of original texts and their translations, while a
 * TkxTranslationModel holds the data. The editor keeps its own TkxLanguage for its interface texts
 * in three languages and looks them up through Own, so it never switches the edited program.
 * LoadLanguageAndCreateTranslateTabList must run before the buttons do anything, since each
 * handler returns while FModel is null. Each handler first ends any grid edit, then calls the
 * model and refills the grids. RunTranslationEditor and InstallTranslationEditor hook the form
 * into TkxLanguage's static callbacks.
 */
#include "shared/Languagetranslate.h"

#include <algorithm>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/vg/vgComboBox.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgGrid.h"
#include "platform/vg/vgMemo.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgStatusBar.h"
#include "platform/vg/vgTabControl.h"
#include "platform/vg/vgTextBox.h"
#include "platform/vg/vgToolBar.h"

namespace kovra {

// The window on this platform: a bordered, resizable one with the scene in its client area
// (none in a build without windows).
std::unique_ptr<vg::TvgSceneHost> PlatformTranslationEditorSceneHost(vg::TvgScene& AScene, vcl::TForm& AForm);
// The system's open-file dialog for "Language Files|*.Local"; "" when none was chosen.
std::string PlatformChooseLanguageFile();

namespace {

constexpr int EditorClientWidth = 930;
constexpr int EditorClientHeight = 508;
// A tab first gets this many empty rows beyond the model's rows. When the model later outgrows a
// grid, FillGrid grows it to the model's rows plus AddedRows: 40 rows give 140 grid rows, and 141
// model rows give 171.
constexpr int FirstRowsExtra = 100;
constexpr int AddedRows = 30;
// The width passed for a tab added with Add Language; tabs built by RebuildTabs pass 0.
constexpr float NewTabWidth = 150;
constexpr vg::TvgColor GlowColor = 0xFF3A00FF;

// The editor's own texts in its three languages. Its own language component keeps them, so
// the editor reads in the language of the program it edits without switching that program.
struct TOwnText {
  const char* English;
  const char* Simplified;
  const char* Traditional;
};
// The English text is also the lookup key. Every English string passed to Own must match an entry
// here exactly, or the English shows in all three languages.
constexpr TOwnText OwnTexts[] = {
    {"Language Translate  VELMORA INC.", "语言翻译  VELMORA INC.", "語言翻譯  VELMORA INC."},
    {"Langs List\xEF\xBC\x9A", "语言列表：", "語言清單："},
    {"Add Language", "添加语言", "新增語言"},
    {"Delete Language", "删除语言", "刪除語言"},
    {"Prev Page", "上一页", "上一頁"},
    {"Next Page", "下一页", "下一頁"},
    {"Save", "保存", "儲存"},
    {"Type Text to translate:", "输入要翻译的文字：", "輸入要翻譯的文字："},
    {"Add Const Text", "添加固定文字", "新增固定文字"},
    {"Delete Item From List", "从列表中删除", "從清單中刪除"},
    {"Save to language file", "保存到语言文件", "儲存至語言檔"},
    {"Get/Set Text List", "获取/设置文字列表", "取得/設定文字清單"},
    {"Original text", "原文", "原文"},
    {"Translation", "译文", "譯文"},
    {"Language Translate", "语言翻译", "語言翻譯"},
    {"This language has no short ID on this system, so no program could choose it. Choose another entry of the "
     "same language.",
     "此语言在本系统中没有简短 ID，任何程序都无法选择它。请选择同一语言的其他项目。",
     "此語言在本系統中沒有簡短 ID，任何程式都無法選擇它。請選擇同一語言的其他項目。"},
    {"A text to translate cannot contain \"=\" or a line break.", "要翻译的文字不能包含“=”或换行。",
     "要翻譯的文字不能包含「=」或換行。"},
    {"The language file was not saved; the file on disk is unchanged.", "语言文件未保存；磁盘上的文件没有改变。",
     "語言檔未儲存；磁碟上的檔案沒有變更。"},
    {"Delete the language \"%s\" and all of its translations?", "删除语言“%s”及其全部译文吗？",
     "刪除語言「%s」及其全部譯文嗎？"},
    {"The translations were changed. Save them to the language file before closing?",
     "译文已更改。关闭前保存到语言文件吗？", "譯文已變更。關閉前儲存至語言檔嗎？"},
};

// The three short IDs of the editor's own tables; English is the fallback when a chosen language
// has none.
const char* const EnglishID = "0409";
const char* const SimplifiedID = "0804";
const char* const TraditionalID = "0404";

// Each text goes into the Original list and into all three tables; the English table maps each
// text to itself.
void FillOwnTexts(TkxLanguage& ALang) {
  vg::TvgSortedStrings& en = ALang.Resources.AddLang(EnglishID);
  vg::TvgSortedStrings& zhs = ALang.Resources.AddLang(SimplifiedID);
  vg::TvgSortedStrings& zht = ALang.Resources.AddLang(TraditionalID);
  for (const TOwnText& t : OwnTexts) {
    ALang.Original.Add(t.English);
    en.SetValue(t.English, t.English);
    zhs.SetValue(t.English, t.Simplified);
    zht.SetValue(t.English, t.Traditional);
  }
}

vg::TvgFont Tahoma(float ASize = 11) {
  vg::TvgFont f;
  f.Family = "Tahoma";
  f.Size = ASize;
  return f;
}

void AddGlow(vg::TvgVisualObject* AObject) {
  auto* glow = AObject->Add<vg::TvgGlowEffect>();
  glow->GlowColor = GlowColor;
}

}  // namespace

// One language tab's controls. FTabs keeps them in the model's tab order, so FTabs[t] shows the
// model's tab t.
struct TkxLanguageDesignForm::TTabView {
  vg::TvgTabItem* Item = nullptr;
  vg::TvgLayout* Content = nullptr;
  vg::TvgStringGrid* Grid = nullptr;
};

TkxLanguageDesignForm::TkxLanguageDesignForm(vcl::TComponent* AOwner, const TTranslationEditorEnv& AEnv)
    : vcl::TForm(AOwner), FEnv(AEnv) {
  Name = "kxLanguageDesignForm";
  BorderStyle = vcl::TBorderStyle::Sizeable;
  Position = vcl::TPosition::ScreenCenter;
  MinimizeBox = false;
  SetClientSize(EditorClientWidth, EditorClientHeight);

  // Never registered (no owner) and created as designing: it reads no kx.local and no
  // locales, and it is never switched on, so the edited program's forms, locale tables and
  // active language stay as they are.
  kxLanguage1 = std::make_unique<TkxLanguage>(nullptr, TkxLanguageEnv{FEnv.Locales, FEnv.Folder, true, false});
  kxLanguage1->Name = "kxLanguage1";
  FillOwnTexts(*kxLanguage1);

  // The scene is sized to the client area and bound to this form before BuildScene adds controls
  // to it.
  vgScene1 = std::make_unique<vg::TvgScene>();
  vgScene1->Name = "vgScene1";
  vgScene1->SetStyle(&vg::TvgResources::Default());
  vgScene1->SetSize(EditorClientWidth, EditorClientHeight);
  vgScene1->SetForm(this);
  // The window is moved by its frame; a press between controls must not drag it.
  vgScene1->AllowDrag = false;
  BuildScene();

  // The locale lists are read once, when the editor is made.
  TkxTranslationModel reader(*kxLanguage1);
  reader.ReadLocales(FEnv.Locales);
  FLocales = reader.Locales();
  std::vector<std::string> names;
  for (const TEditorLocale& l : FLocales) names.push_back(l.Name);
  LangCombo->SetItems(std::move(names));

  // Closing by the border must not lose edits without asking; the save itself closes the
  // editor only once the file is written.
  OnCloseQuery = [this](vcl::TComponent*, bool& ACanClose) { ACanClose = AskToSaveOnClose(); };

  // A platform window host is made only when none was given earlier through UseSceneHost, so a
  // host given that way is kept.
  OnCreate = [this](vcl::TComponent*) {
    if (!vgScene1->Host()) {
      FSceneHost = PlatformTranslationEditorSceneHost(*vgScene1, *this);
      vgScene1->InvalidateAll();
    }
  };
}

TkxLanguageDesignForm::~TkxLanguageDesignForm() {
  // The window host refers to the scene; it goes first.
  if (vgScene1) vgScene1->SetHost(nullptr);
  FSceneHost.reset();
}

// The scene points at the new host before FSceneHost is replaced, so the previous host is
// destroyed only after the scene no longer refers to it.
void TkxLanguageDesignForm::UseSceneHost(std::unique_ptr<vg::TvgSceneHost> AHost) {
  vgScene1->SetHost(AHost.get());
  FSceneHost = std::move(AHost);
  vgScene1->InvalidateAll();
}

void TkxLanguageDesignForm::BuildScene() {
  using namespace vg;
  auto* root = vgScene1->CreateRoot<TvgBackground>();
  root->Name = "Root1";
  root->Fill = TvgBrush::Solid(0xFFF0F0F0);
  root->HitTest = false;

  // Every text control gets its name, bounds and Tahoma at size 11 this way.
  auto textControl = [](TvgTextControl* AControl, const std::string& AName, float AX, float AY, float AW, float AH) {
    AControl->Name = AName;
    AControl->SetBounds(AX, AY, AW, AH);
    AControl->SetFont(Tahoma());
    // Shown in the editor's own language, never through the edited program's tables.
    AControl->SetAutoTranslate(false);
  };

  ToolBar1 = root->Add<TvgToolBar>();
  ToolBar1->Name = "ToolBar1";
  ToolBar1->SetBounds(0, 0, EditorClientWidth, 35);
  ToolBar1->SetAlign(vaTop);

  Label1 = ToolBar1->Add<TvgLabel>();
  textControl(Label1, "Label1", 1, 6, 76, 25);
  LangCombo = ToolBar1->Add<TvgStringComboBox>();
  textControl(LangCombo, "LangCombo", 77, 7, 195, 22);
  LangCombo->SetResource("comboboxstyle");
  LangCombo->ItemHeight = 19;
  LangCombo->DropDownCount = 20;
  BtnAddLanguage = ToolBar1->Add<TvgButton>();
  textControl(BtnAddLanguage, "BtnAddLanguage", 287, 7, 105, 22);
  BtnAddLanguage->OnClick = [this](TvgObject*) { BtnAddLanguageClick(); };
  BtnDelet = ToolBar1->Add<TvgButton>();
  textControl(BtnDelet, "BtnDelet", 398, 7, 105, 22);
  BtnDelet->OnClick = [this](TvgObject*) { BtnDeletClick(); };
  BtnPrevPage = ToolBar1->Add<TvgButton>();
  textControl(BtnPrevPage, "BtnPrevPage", 764, 7, 71, 22);
  // Previous and next page act on the left button's release, not on OnClick.
  BtnPrevPage->OnMouseUp = [this](TvgObject*, TvgMouseButton AButton, TvgShiftState, float, float) {
    if (AButton == mbLeft) BtnPrevPageMouseUp();
  };
  BtnNextPage = ToolBar1->Add<TvgButton>();
  textControl(BtnNextPage, "BtnNextPage", 848, 7, 75, 22);
  BtnNextPage->OnMouseUp = [this](TvgObject*, TvgMouseButton AButton, TvgShiftState, float, float) {
    if (AButton == mbLeft) BtnNextPageMouseUp();
  };

  StatusBar1 = root->Add<TvgStatusBar>();
  StatusBar1->Name = "StatusBar1";
  StatusBar1->SetBounds(0, 468, EditorClientWidth, 40);
  StatusBar1->SetAlign(vaBottom);
  StatusBar1->SetShowSizeGrip(false);

  // Text1 is written by TranslateOwnTexts rather than the program's tables, the same as the
  // controls set through textControl.
  Text1 = StatusBar1->Add<TvgText>();
  Text1->Name = "Text1";
  Text1->SetBounds(0, 0, 127, 40);
  Text1->SetAlign(vaLeft);
  Text1->Font = Tahoma();
  Text1->AutoTranslate = false;

  // Right-aligned controls line up from the right edge by where they start: the far right
  // one first.
  auto rightButton = [&](auto* AButton, const std::string& AName, float ARight, float AW, float AH) {
    // Centred vertically in the 40-high bar: a 24-high button gets top 8 and padding 8 above and
    // below, and a 40-high one gets 0.
    textControl(AButton, AName, ARight - AW, (40 - AH) / 2, AW, AH);
    AButton->SetAlign(vaRight);
    const float pad = (40 - AH) / 2;
    AButton->SetPadding({2, pad, 2, pad});
  };
  SpeedButton2 = StatusBar1->Add<TvgSpeedButton>();
  // From the right edge, with a gap of 4 after each: 930 for width 142, then 784 for 142, then 638
  // for 133, then 501 for 116, which ends at 385.
  rightButton(SpeedButton2, "SpeedButton2", 930, 142, 40);
  SpeedButton2->OnClick = [this](TvgObject*) { SpeedButton2Click(); };
  sbtnsavelanguagetofile = StatusBar1->Add<TvgSpeedButton>();
  rightButton(sbtnsavelanguagetofile, "sbtnsavelanguagetofile", 930 - 146, 142, 40);
  sbtnsavelanguagetofile->OnClick = [this](TvgObject*) { sbtnsavelanguagetofileClick(); };
  BTNDELCONSTTEXT = StatusBar1->Add<TvgButton>();
  rightButton(BTNDELCONSTTEXT, "BTNDELCONSTTEXT", 930 - 292, 133, 24);
  AddGlow(BTNDELCONSTTEXT);
  BTNDELCONSTTEXT->OnClick = [this](TvgObject*) { BTNDELCONSTTEXTClick(); };
  BTNADDConstText = StatusBar1->Add<TvgButton>();
  rightButton(BTNADDConstText, "BTNADDConstText", 930 - 429, 116, 24);
  AddGlow(BTNADDConstText);
  BTNADDConstText->OnClick = [this](TvgObject*) { BTNADDConstTextClick(); };

  // Takes the space left between Text1 on the left and the buttons on the right.
  TBConstText = StatusBar1->Add<TvgTextBox>();
  TBConstText->Name = "TBConstText";
  TBConstText->SetAlign(vaClient);
  TBConstText->SetPadding({5, 8, 5, 8});
  TBConstText->SetFont(Tahoma());
  TBConstText->ReadOnly = false;

  TabControl1 = root->Add<TvgTabControl>();
  TabControl1->Name = "TabControl1";
  TabControl1->SetBounds(0, 35, EditorClientWidth, 433);
  TabControl1->SetAlign(vaClient);
  TabControl1->OnChange = [this](TvgObject*) {
    // While tabs come and go the control picks a tab of its own; the editor's choice follows.
    if (FModel && !FUpdatingTabs) FModel->SelectedTab = SelectedTab();
  };

  // Shown below the toolbar by SpeedButton2Click and kept open until the save button ends its
  // modal loop.
  PopupTextList = TabControl1->Add<TvgPopup>();
  PopupTextList->Name = "PopupTextList";
  PopupTextList->SetSize(667, 368);
  PopupTextList->PlacementTarget = ToolBar1;
  PopupTextList->Placement = vgPlacementBottomCenter;
  PopupTextList->HorizontalOffset = 100;
  PopupTextList->StaysOpen = true;
  auto* frame = PopupTextList->Add<TvgRectangle>();
  frame->SetAlign(vaClient);
  frame->Fill = TvgBrush::Solid(0xFFF7F7F7);
  frame->Stroke = TvgBrush::Solid(0xFF7DA2CE);
  frame->HitTest = false;
  MemoTextList = PopupTextList->Add<TvgMemo>();
  MemoTextList->Name = "MemoTextList";
  MemoTextList->SetBounds(5, 5, 657, 331);
  MemoTextList->SetAlign(vaTop);
  MemoTextList->SetPadding({5, 5, 5, 5});
  MemoTextList->SetFont(Tahoma());
  BtnSaveTextList = PopupTextList->Add<TvgButton>();
  textControl(BtnSaveTextList, "BtnSaveTextList", 667 - 85, 368 - 32, 80, 28);
  BtnSaveTextList->OnClick = [this](TvgObject*) { BtnSaveTextListClick(); };

  // Runs last because it writes into every control made above.
  TranslateOwnTexts();
}

// With FEditorLanguage "0404", "Save" gives the Traditional entry. An id with no table, or a text
// the table lacks or holds empty, returns AText unchanged.
std::string TkxLanguageDesignForm::Own(const std::string& AText) const {
  const int i = kxLanguage1->Resources.IndexOf(FEditorLanguage);
  if (i < 0) return AText;
  const std::string t = kxLanguage1->Resources.Table(static_cast<size_t>(i)).Value(AText);
  return t.empty() ? AText : t;
}

void TkxLanguageDesignForm::SetEditorLanguage(const std::string& AShortID) {
  FEditorLanguage = AShortID;
  TranslateOwnTexts();
}

// Also re-labels the grid headers of every existing tab; tabs made later take their headers in
// AddTabView.
void TkxLanguageDesignForm::TranslateOwnTexts() {
  SetCaption(Own("Language Translate  VELMORA INC."));
  Label1->SetText(Own("Langs List\xEF\xBC\x9A"));
  BtnAddLanguage->SetText(Own("Add Language"));
  BtnDelet->SetText(Own("Delete Language"));
  BtnPrevPage->SetText(Own("Prev Page"));
  BtnNextPage->SetText(Own("Next Page"));
  BtnSaveTextList->SetText(Own("Save"));
  Text1->SetText(Own("Type Text to translate:"));
  BTNADDConstText->SetText(Own("Add Const Text"));
  BTNDELCONSTTEXT->SetText(Own("Delete Item From List"));
  sbtnsavelanguagetofile->SetText(Own("Save to language file"));
  SpeedButton2->SetText(Own("Get/Set Text List"));
  for (const TTabView& v : FTabs) {
    v.Grid->SetColumnHeader(0, Own("Original text"));
    v.Grid->SetColumnHeader(1, Own("Translation"));
  }
}

// The editor's language is chosen only on the first call, while FEditorLanguage is empty. The
// order is the environment's choice, then the edited program's language if the editor has a table
// for it, then the system default.
void TkxLanguageDesignForm::LoadLanguageAndCreateTranslateTabList(TkxLanguage& ALang) {
  FLang = &ALang;
  FModel = std::make_unique<TkxTranslationModel>(ALang);
  FModel->SetLocales(FLocales);
  FModel->Load();
  if (FEditorLanguage.empty()) {
    std::string lang = FEnv.EditorLanguage;
    if (lang.empty() && kxLanguage1->Resources.IndexOf(ALang.Lang()) >= 0) lang = ALang.Lang();
    if (lang.empty()) lang = TkxLanguage::GetOSDefaultLang(FEnv.Locales);
    // Any choice without a table here falls back to English.
    if (kxLanguage1->Resources.IndexOf(lang) < 0) lang = EnglishID;
    SetEditorLanguage(lang);
  }
  RebuildTabs();
}

// Every tab is torn down and rebuilt from the model, and the model's selection is restored
// afterwards. FUpdatingTabs stops OnChange from overwriting SelectedTab while tabs vanish.
void TkxLanguageDesignForm::RebuildTabs() {
  const int selected = FModel->SelectedTab;
  FUpdatingTabs = true;
  for (TTabView& v : FTabs) {
    std::unique_ptr<vg::TvgObject> gone = TabControl1->RemoveObject(v.Item);
    // The scene drops its references before the removed item is destroyed at the end of the
    // iteration.
    if (vgScene1) vgScene1->ForgetObjects(gone.get());
  }
  FTabs.clear();
  for (int t = 0; t < FModel->LanguageTabCount(); ++t) AddTabView(static_cast<size_t>(t), 0);
  ApplyPaging();
  FUpdatingTabs = false;
  SelectTab(selected);
}

void TkxLanguageDesignForm::AddTabView(size_t ATab, float ATabWidth) {
  using namespace vg;
  TTabView v;
  v.Item = TabControl1->AddTab(FModel->Tab(ATab).Caption, ATabWidth);
  v.Item->Tab()->SetAutoTranslate(false);
  v.Content = v.Item->Add<TvgLayout>();
  v.Content->SetAlign(vaClient);
  // Padded by the tab height so the grid starts below the tab strip.
  v.Content->SetPadding({0, TabControl1->TabHeight, 0, 0});
  v.Grid = v.Content->Add<TvgStringGrid>();
  v.Grid->SetAlign(vaClient);
  v.Grid->Font = Tahoma();
  v.Grid->AddColumn(Own("Original text"), 380, true);
  v.Grid->AddColumn(Own("Translation"), 440, false);
  // The tab's short ID is kept in the grid's hint, with the hint never shown.
  v.Grid->Hint = FModel->Tab(ATab).ShortID;
  v.Grid->ShowHint = false;
  v.Grid->SetRowCount(static_cast<int>(FModel->RowCount()) + FirstRowsExtra);
  // The grid pointer is captured instead of an index: deleting a tab shifts indexes, so the tab is
  // looked up when the edit happens.
  TvgStringGrid* grid = v.Grid;
  v.Grid->OnSetEditText = [this, grid](TvgObject*, int ACol, int ARow, const std::string& AValue) {
    const int tab = TabOfGrid(grid);
    if (ACol == 1 && tab >= 0 && ARow >= 0) {
      FModel->SetTranslation(static_cast<size_t>(tab), static_cast<size_t>(ARow), AValue);
      // The cell shows what is kept (a line break becomes a blank).
      grid->SetCells(1, ARow, FModel->Translation(static_cast<size_t>(tab), static_cast<size_t>(ARow)));
    }
  };
  FTabs.push_back(v);
  // Runs after push_back because FillGrid finds the grid through FTabs.
  FillGrid(FTabs.size() - 1);
}

// Returns -1 for a grid no longer in FTabs, and the edit handler then ignores the edit.
int TkxLanguageDesignForm::TabOfGrid(const vg::TvgStringGrid* AGrid) const {
  for (size_t t = 0; t < FTabs.size(); ++t)
    if (FTabs[t].Grid == AGrid) return static_cast<int>(t);
  return -1;
}

void TkxLanguageDesignForm::FillGrid(size_t ATab) {
  vg::TvgStringGrid* grid = FTabs[ATab].Grid;
  const size_t rows = FModel->RowCount();
  if (static_cast<size_t>(grid->RowCount()) < rows) grid->SetRowCount(static_cast<int>(rows) + AddedRows);
  // Rows past the model's end are rewritten from the model until the first row whose cells are
  // both already empty. After a delete from 6 rows to 5, row 5 still holds old text and is
  // rewritten; an empty row 6 stops the loop.
  for (size_t r = 0; r < static_cast<size_t>(grid->RowCount()); ++r) {
    if (r >= rows && grid->Cells(0, static_cast<int>(r)).empty() && grid->Cells(1, static_cast<int>(r)).empty()) break;
    grid->SetCells(0, static_cast<int>(r), FModel->OriginalText(r));
    grid->SetCells(1, static_cast<int>(r), FModel->Translation(ATab, r));
  }
}

// Returns nullptr for a tab out of range, as TabItem does.
vg::TvgStringGrid* TkxLanguageDesignForm::Grid(size_t ATab) const {
  return ATab < FTabs.size() ? FTabs[ATab].Grid : nullptr;
}

vg::TvgTabItem* TkxLanguageDesignForm::TabItem(size_t ATab) const {
  return ATab < FTabs.size() ? FTabs[ATab].Item : nullptr;
}

void TkxLanguageDesignForm::ApplyPaging() {
  // Each tab's visibility follows the model's current page.
  for (size_t t = 0; t < FTabs.size(); ++t) FTabs[t].Item->SetVisible(FModel->TabVisible(t));
}

// A tab out of range changes nothing; otherwise the control and the model's selection both change.
void TkxLanguageDesignForm::SelectTab(int ATab) {
  if (ATab < 0 || static_cast<size_t>(ATab) >= FTabs.size()) return;
  TabControl1->SetSelected(FTabs[static_cast<size_t>(ATab)].Item);
  FModel->SelectedTab = ATab;
}

// Returns -1 when the control's selected item is none of FTabs.
int TkxLanguageDesignForm::SelectedTab() const {
  vg::TvgTabItem* selected = TabControl1->Selected();
  for (size_t t = 0; t < FTabs.size(); ++t)
    if (FTabs[t].Item == selected) return static_cast<int>(t);
  return -1;
}

// A grid still in edit mode is ended with EndEdit(true) before the model is read or changed, so
// each handler below calls this first.
void TkxLanguageDesignForm::StoreGridEdits() {
  for (const TTabView& v : FTabs)
    if (v.Grid->EditorMode()) v.Grid->EndEdit(true);
}

// FLastMessage always records the text; without Interactive it goes only to the debug output.
void TkxLanguageDesignForm::Message(const std::string& AText) {
  FLastMessage = AText;
  os::DebugOutput("translation editor: " + AText);
  if (Interactive)
    vg::TvgMessagePopup::Show(Own("Language Translate"), AText, vg::vgMsgWarning, {vg::vgMbOK},
                              vgScene1->Style(), ToolBar1, vgScene1.get());
}

int TkxLanguageDesignForm::Ask(const std::string& AText, const std::vector<vg::TvgMsgDlgBtn>& AButtons) {
  FLastMessage = AText;
  os::DebugOutput("translation editor asks: " + AText);
  // Without Interactive, every question is answered Cancel: a close with edits is refused and a
  // delete does not happen.
  if (!Interactive) return vg::mrCancel;
  return vg::TvgMessagePopup::Show(Own("Language Translate"), AText, vg::vgMsgConfirmation, AButtons,
                                   vgScene1->Style(), ToolBar1, vgScene1.get());
}

// With no model, or with nothing modified, closing is allowed. Yes closes only if the save
// succeeds, No closes without saving, and anything else keeps the editor open.
bool TkxLanguageDesignForm::AskToSaveOnClose() {
  if (!FModel) return true;
  StoreGridEdits();
  if (!FModel->Modified()) return true;
  switch (Ask(Own("The translations were changed. Save them to the language file before closing?"),
              {vg::vgMbYes, vg::vgMbNo, vg::vgMbCancel})) {
    case vg::mrYes: return SaveLanguageFile();
    case vg::mrNo: return true;
    default: return false;
  }
}

void TkxLanguageDesignForm::BtnAddLanguageClick() {
  if (!FModel || !FLang) return;
  StoreGridEdits();
  // Used to tell whether AddLanguage made a new tab or only selected one that already existed.
  const int before = FModel->LanguageTabCount();
  const auto result = FModel->AddLanguage(LangCombo->ItemIndex());
  if (result == TkxTranslationModel::TResult::Refused) {
    Message(Own("This language has no short ID on this system, so no program could choose it. Choose another "
                "entry of the same language."));
    return;
  }
  const int selected = FModel->SelectedTab;
  // Only the new tab's view is built, at NewTabWidth, instead of rebuilding every tab.
  if (FModel->LanguageTabCount() > before) {
    FUpdatingTabs = true;
    AddTabView(static_cast<size_t>(FModel->LanguageTabCount() - 1), NewTabWidth);
    ApplyPaging();
    FUpdatingTabs = false;
  }
  // The selection follows the model, whether the tab is new or already existed.
  SelectTab(selected);
}

void TkxLanguageDesignForm::BtnDeletClick() {
  if (!FModel) return;
  StoreGridEdits();
  const int tab = SelectedTab();
  if (tab < 0) return;
  // The list beside the button may show another language than the open tab: the question
  // names the one that goes.
  std::string question = Own("Delete the language \"%s\" and all of its translations?");
  // A tab with caption "X" and short ID "Y" is named "X (Y)".
  const std::string name = FModel->Tab(static_cast<size_t>(tab)).Caption + " (" +
                           FModel->Tab(static_cast<size_t>(tab)).ShortID + ")";
  // Only the first "%s" is replaced; a translation without it is asked as it stands.
  if (const size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, name);
  if (Ask(question, {vg::vgMbYes, vg::vgMbNo}) != vg::mrYes) return;
  if (FModel->DeleteLanguage(tab) != TkxTranslationModel::TResult::Done) return;
  const int selected = FModel->SelectedTab;
  // Copied before the erase, which would invalidate a reference into FTabs.
  TTabView v = FTabs[static_cast<size_t>(tab)];
  FUpdatingTabs = true;
  FTabs.erase(FTabs.begin() + tab);
  std::unique_ptr<vg::TvgObject> gone = TabControl1->RemoveObject(v.Item);
  vgScene1->ForgetObjects(gone.get());
  // The item is destroyed only after the scene has forgotten it.
  gone.reset();
  ApplyPaging();
  FUpdatingTabs = false;
  SelectTab(selected);
}

void TkxLanguageDesignForm::BtnPrevPageMouseUp() {
  // Paging is applied only when the model reports that the page changed.
  if (FModel && FModel->PrevPage()) ApplyPaging();
}

void TkxLanguageDesignForm::BtnNextPageMouseUp() {
  if (FModel && FModel->NextPage()) ApplyPaging();
}

void TkxLanguageDesignForm::BTNADDConstTextClick() {
  if (!FModel) return;
  StoreGridEdits();
  const auto result = FModel->AddConstText(TBConstText->Text());
  if (result == TkxTranslationModel::TResult::Refused) {
    Message(Own("A text to translate cannot contain \"=\" or a line break."));
    return;
  }
  // Any other result besides Done leaves the grids as they are.
  if (result != TkxTranslationModel::TResult::Done) return;
  // Original texts are shared by every language, so every tab's grid is refilled.
  for (size_t t = 0; t < FTabs.size(); ++t) FillGrid(t);
}

void TkxLanguageDesignForm::BTNDELCONSTTEXTClick() {
  if (!FModel) return;
  StoreGridEdits();
  const int tab = SelectedTab();
  if (tab < 0) return;
  const vg::TvgStringGrid* grid = FTabs[static_cast<size_t>(tab)].Grid;
  // Deletes the row selected in the open tab's grid; every grid is refilled because the original
  // rows are shared.
  if (FModel->DeleteItem(tab, grid->Row()) != TkxTranslationModel::TResult::Done) return;
  for (size_t t = 0; t < FTabs.size(); ++t) FillGrid(t);
}

void TkxLanguageDesignForm::SpeedButton2Click() {
  if (!FModel) return;
  StoreGridEdits();
  const int tab = SelectedTab();
  if (tab < 0) return;
  // Remembers the tab while the popup is open, so the save writes to that tab even if the
  // selection changes. Without Interactive the popup is not shown and the value stays set.
  FTextListTab = tab;
  MemoTextList->SetText(FModel->GetTextList(tab));
  if (Interactive) {
    PopupTextList->ModalResult = vg::mrNone;
    PopupTextList->ShowModal();
    FTextListTab = -1;
  }
}

void TkxLanguageDesignForm::BtnSaveTextListClick() {
  // Uses the remembered tab, or the open tab when none is remembered.
  const int tab = FTextListTab >= 0 ? FTextListTab : SelectedTab();
  if (FModel && FModel->SetTextList(tab, MemoTextList->Text()) == TkxTranslationModel::TResult::Done)
    FillGrid(static_cast<size_t>(tab));
  // Ends the popup's modal loop; the popup closes itself.
  PopupTextList->ModalResult = vg::mrOk;
}

bool TkxLanguageDesignForm::SaveLanguageFile() {
  if (!FModel) return false;
  StoreGridEdits();
  // Stays as the message only when no folder was given; otherwise SaveToLanguageFile supplies the
  // error.
  std::string error = "the editor was given no folder to save in";
  if (FEnv.Folder.empty() || !FModel->SaveToLanguageFile(FEnv.Folder + kxLanguageFileName, error, FEnv.Files)) {
    // The editor stays open with every edit, so the developer can try again.
    Message(Own("The language file was not saved; the file on disk is unchanged.") + "\n" + error);
    return false;
  }
  // Cleared on success so that only a failure leaves a message behind.
  FLastMessage.clear();
  return true;
}

void TkxLanguageDesignForm::sbtnsavelanguagetofileClick() {
  // Saving ends the editor's work: it closes once the file is written.
  if (!SaveLanguageFile()) return;
  // Ends the modal loop when the form runs modally; otherwise the form is closed directly.
  ModalResult = vcl::mrOk;
  if (!Modal()) Close();
}

// ---------------------------------------------------------------------------------------------

int RunTranslationEditor(TkxLanguage& ALang, const TTranslationEditorEnv& AEnv) {
  // The form is owned by the application; LoadLanguageAndCreateTranslateTabList must run before it
  // is shown.
  auto form = vcl::MakeForm<TkxLanguageDesignForm>(&vcl::Application, AEnv);
  form->FLang = &ALang;
  form->LoadLanguageAndCreateTranslateTabList(ALang);
  return form->ShowModal();
}

void InstallTranslationEditor(const TTranslationEditorEnv& AEnv) {
  // The environment is captured by copy, so the handler keeps it after the caller's copy is gone.
  TkxLanguage::RunTranslationEditor = [AEnv](TkxLanguage& ALang) { RunTranslationEditor(ALang, AEnv); };
  // A file chooser installed earlier is kept; the platform dialog is used only when none is set.
  if (!TkxLanguage::ChooseLanguageFile) TkxLanguage::ChooseLanguageFile = &PlatformChooseLanguageFile;
}

}  // namespace kovra
