#pragma once
// The translation editor: the developer's window over a language component, one tab per
// language with every original text beside its translation, and the save to kx.local.
// The programs never show it to their users; the translator's program (and a language
// component switched on while designing) opens it through RunTranslationEditor.
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "shared/LanguagetranslateModel.h"
#include "shared/kxLanguage.h"

namespace vg {
class TvgScene;
class TvgResources;
class TvgToolBar;
class TvgLabel;
class TvgStringComboBox;
class TvgButton;
class TvgTabControl;
class TvgTabItem;
class TvgLayout;
class TvgStringGrid;
class TvgPopup;
class TvgMemo;
class TvgStatusBar;
class TvgText;
class TvgTextBox;
class TvgSpeedButton;
class TvgSceneHost;
}  // namespace vg

namespace kovra {

// What an editor is opened with besides the component it edits.
struct TTranslationEditorEnv {
  os::ILocales* Locales = nullptr;      // nullptr: no system language names
  std::string Folder;                   // where kx.local is saved, with its delimiter
  ILanguageFileStore* Files = nullptr;  // nullptr: the disk
  // The language the editor shows its own texts in ("0409", "0804", "0404"); "": the edited
  // component's language, else the system's default language, else English.
  std::string EditorLanguage;
};

// Opens the editor modally over ALang and destroys it when it closes; returns the modal result.
int RunTranslationEditor(TkxLanguage& ALang, const TTranslationEditorEnv& AEnv = {});
// Makes switching a designing language component on open this editor with AEnv, and its
// ActiveLoadFromFile ask for a language file with the system's open-file dialog.
void InstallTranslationEditor(const TTranslationEditorEnv& AEnv = {});

class TkxLanguageDesignForm : public vcl::TForm {
 public:
  explicit TkxLanguageDesignForm(vcl::TComponent* AOwner, const TTranslationEditorEnv& AEnv = {});
  ~TkxLanguageDesignForm() override;

  std::string ClassName() const override { return "TkxLanguageDesignForm"; }

  TkxLanguage* FLang = nullptr;
  void LoadLanguageAndCreateTranslateTabList(TkxLanguage& ALang);

  // The editor's state, for the tests and the translator's program.
  TkxTranslationModel* Model() { return FModel.get(); }
  vg::TvgScene* Scene() { return vgScene1.get(); }
  // The language the editor's own texts are shown in.
  const std::string& EditorLanguage() const { return FEditorLanguage; }
  void SetEditorLanguage(const std::string& AShortID);
  // The last message the editor showed ("" none).
  const std::string& LastMessage() const { return FLastMessage; }
  // Messages, questions and the text list pop up modally; off, they are only kept and every
  // question is answered Cancel (a test drives the editor without modal loops).
  bool Interactive = true;
  // Shows the scene in AHost instead of the platform's window.
  void UseSceneHost(std::unique_ptr<vg::TvgSceneHost> AHost);

  // Its own language component: the editor's texts in the three languages, never activated,
  // never registered, so the program being edited keeps its language and its forms.
  std::unique_ptr<TkxLanguage> kxLanguage1;

  std::unique_ptr<vg::TvgScene> vgScene1;
  vg::TvgToolBar* ToolBar1 = nullptr;
  vg::TvgLabel* Label1 = nullptr;
  vg::TvgStringComboBox* LangCombo = nullptr;
  vg::TvgButton* BtnAddLanguage = nullptr;
  vg::TvgButton* BtnDelet = nullptr;
  vg::TvgButton* BtnPrevPage = nullptr;
  vg::TvgButton* BtnNextPage = nullptr;
  vg::TvgTabControl* TabControl1 = nullptr;
  vg::TvgPopup* PopupTextList = nullptr;
  vg::TvgMemo* MemoTextList = nullptr;
  vg::TvgButton* BtnSaveTextList = nullptr;
  vg::TvgStatusBar* StatusBar1 = nullptr;
  vg::TvgText* Text1 = nullptr;
  vg::TvgTextBox* TBConstText = nullptr;
  vg::TvgButton* BTNADDConstText = nullptr;
  vg::TvgButton* BTNDELCONSTTEXT = nullptr;
  vg::TvgSpeedButton* sbtnsavelanguagetofile = nullptr;
  vg::TvgSpeedButton* SpeedButton2 = nullptr;

  // The controls' events, callable as a click would call them.
  void BtnAddLanguageClick();
  void BtnDeletClick();
  void BtnPrevPageMouseUp();
  void BtnNextPageMouseUp();
  void BTNADDConstTextClick();
  void BTNDELCONSTTEXTClick();
  void SpeedButton2Click();
  void BtnSaveTextListClick();
  void sbtnsavelanguagetofileClick();

  // The grid of language tab ATab (nullptr when there is none).
  vg::TvgStringGrid* Grid(size_t ATab) const;
  vg::TvgTabItem* TabItem(size_t ATab) const;

 private:
  void BuildScene();
  void TranslateOwnTexts();
  void RebuildTabs();
  void AddTabView(size_t ATab, float ATabWidth);
  int TabOfGrid(const vg::TvgStringGrid* AGrid) const;
  void FillGrid(size_t ATab);
  void ApplyPaging();
  void SelectTab(int ATab);
  int SelectedTab() const;
  void StoreGridEdits();
  void Message(const std::string& AText);
  // Asks in a message popup; the modal result of the button pressed.
  int Ask(const std::string& AText, const std::vector<vg::TvgMsgDlgBtn>& AButtons);
  // Whether the editor may close: unsaved changes are saved, dropped or kept open as the
  // developer answers.
  bool AskToSaveOnClose();
  // Writes kx.local beside the program; false, with a message shown, when it could not.
  bool SaveLanguageFile();
  std::string Own(const std::string& AText) const;

  TTranslationEditorEnv FEnv;
  std::vector<TEditorLocale> FLocales;
  std::unique_ptr<vg::TvgSceneHost> FSceneHost;
  std::unique_ptr<TkxTranslationModel> FModel;
  int FTextListTab = -1;
  bool FUpdatingTabs = false;
  std::string FEditorLanguage;
  std::string FLastMessage;
  struct TTabView;
  std::vector<TTabView> FTabs;
};

}  // namespace kovra
