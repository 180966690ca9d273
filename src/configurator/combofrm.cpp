/*
 * Builds the combination-key dialog on the shared capture frame and runs it modally.
 * RunComboKeyDialog creates the form, publishes it in FrmCombo and shows the starting combination.
 * It copies the recorded combination back only on OK. While the dialog is shown, the hook reports
 * each combination through kxHookRecordKeyboardComboKey, which overwrites the edited record and
 * the box text. Recording starts on show and on reactivation, and it stops on close and on
 * deactivation.
 */
#include "configurator/combofrm.h"

#include <utility>

#include "shared/kxKeyCode.h"

namespace kovra {

TFrmCombo* FrmCombo = nullptr;

// The modifier string goes before key 1's description, then '+' and key 2's description follow. If
// key 1 has no description the modifier is dropped, and a key 2 alone gives text that begins with
// '+'. When both keys have no description the result is empty.
std::string ComboKeyText(const TCOMBOKEYINFO& ACombo) {
  const std::string key1 = GetKeyDescription(ACombo.nKeyValue1, ACombo.nKey1Extended);
  const std::string key2 = GetKeyDescription(ACombo.nKeyValue2, ACombo.nKey2Extended);
  std::string text;
  if (!key1.empty()) text = GetModifierString(ACombo.nModifier) + key1;
  if (!key2.empty()) text += "+" + key2;
  return text;
}

TFrmCombo::TFrmCombo(vcl::TComponent* AOwner, TKeyCaptureEnv AEnv) : TKeyCaptureForm(AOwner, std::move(AEnv), 490, 204) {
  Name = "FrmCombo";
  SetCaption("FrmCombo");
  RectMain->Stroke = vg::TvgBrush::Solid(0xFF575454);
  BtnClose->SetPosition(436, 9);
  Label1->SetBounds(45, 35, 394, 47);
  Label1->SetText(ComboKeyPrompt);
  TextCombo = AddKeyBox("TextCombo");

  BtnClose->OnClick = [this](vg::TvgObject* ASender) { BtnCloseClick(ASender); };
  kxHook->OnRecordKeyboardComboKey = [this](int32_t Key1, int32_t Key1Extended, int32_t Key2, int32_t Key2Extended,
                                            int32_t Modifier, const std::string& ComboKeyString) {
    kxHookRecordKeyboardComboKey(Key1, Key1Extended, Key2, Key2Extended, Modifier, ComboKeyString);
  };
  OnShow = [this](vcl::TComponent* ASender) { FormShow(ASender); };
  OnClose = [this](vcl::TComponent* ASender, vcl::TCloseAction& AAction) { FormClose(ASender, AAction); };
  // Comes last so that the scene host is created only after the tree above is complete.
  AttachScene();
}

void TFrmCombo::SetComboKey(const TCOMBOKEYINFO& ACombo) {
  FComboKey = ACombo;
  ShowKeyBoxText(TextCombo, ComboKeyText(FComboKey));
}

void TFrmCombo::FormShow(vcl::TComponent*) {
  ShownActive();
  kxHook->RecordKeyboardComboKey();
}

void TFrmCombo::FormClose(vcl::TComponent*, vcl::TCloseAction&) { kxHook->StopRecordKeyboardComboKey(); }

void TFrmCombo::BtnCloseClick(vg::TvgObject*) { vgScene1->SetModalResult(vg::mrCancel); }

void TFrmCombo::ActiveChanged(bool AActive) {
  // Activation messages that arrive while the form is hidden, before it is shown or after it is
  // closed, neither start nor stop recording.
  if (!Visible()) return;
  // Another window has the keyboard: its keys are neither recorded nor swallowed. Back in the
  // dialog, a new combination begins.
  if (AActive)
    kxHook->RecordKeyboardComboKey();
  else
    kxHook->StopRecordKeyboardComboKey();
}

void TFrmCombo::kxHookRecordKeyboardComboKey(int32_t Key1, int32_t Key1Extended, int32_t Key2, int32_t Key2Extended,
                                             int32_t Modifier, const std::string& ComboKeyString) {
  // Each value is narrowed to 16 bits to fit the record, and the box shows the hook's own string
  // rather than ComboKeyText.
  FComboKey.nKeyValue1 = static_cast<uint16_t>(Key1);
  FComboKey.nKey1Extended = static_cast<uint16_t>(Key1Extended);
  FComboKey.nKeyValue2 = static_cast<uint16_t>(Key2);
  FComboKey.nKey2Extended = static_cast<uint16_t>(Key2Extended);
  FComboKey.nModifier = static_cast<uint16_t>(Modifier);
  ShowKeyBoxText(TextCombo, ComboKeyString);
}

int RunComboKeyDialog(vcl::TForm* AOwner, TCOMBOKEYINFO& ACombo, const TKeyCaptureEnv& AEnv) {
  auto form = vcl::MakeForm<TFrmCombo>(AOwner, AEnv);
  FrmCombo = form.get();
  form->FCreateByOther = true;
  form->SetComboKey(ACombo);
  int result = vg::mrCancel;
  try {
    // Any modal result other than OK, including the one set by the close button, is reported as
    // Cancel.
    result = form->ShowModal() == vg::mrOk ? vg::mrOk : vg::mrCancel;
  } catch (...) {
    // Cleared before rethrowing so that FrmCombo never names this form once the function has been
    // left.
    FrmCombo = nullptr;
    throw;
  }
  if (result == vg::mrOk) ACombo = form->ComboKey();
  FrmCombo = nullptr;
  return result;
}

}  // namespace kovra
