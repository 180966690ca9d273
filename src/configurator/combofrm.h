#pragma once
// The key combination dialog: the user presses modifiers and one or two keys; the recorder
// swallows the keys while the dialog is the active window, so the application below sees none.
#include <cstdint>
#include <string>

#include "configurator/SingleKeyfrm.h"

namespace kovra {

class TFrmCombo : public TKeyCaptureForm {
 public:
  TFrmCombo(vcl::TComponent* AOwner, TKeyCaptureEnv AEnv);
  std::string ClassName() const override { return "TFrmCombo"; }

  vg::TvgTextBox* TextCombo = nullptr;

  // The combination being edited.
  const TCOMBOKEYINFO& ComboKey() const { return FComboKey; }
  void SetComboKey(const TCOMBOKEYINFO& ACombo);

  // Event handlers.
  void FormShow(vcl::TComponent* ASender);
  void FormClose(vcl::TComponent* ASender, vcl::TCloseAction& AAction);
  void BtnCloseClick(vg::TvgObject* ASender);
  void kxHookRecordKeyboardComboKey(int32_t Key1, int32_t Key1Extended, int32_t Key2, int32_t Key2Extended,
                                    int32_t Modifier, const std::string& ComboKeyString);

 protected:
  void ActiveChanged(bool AActive) override;

 private:
  TCOMBOKEYINFO FComboKey{};
};

// The combination dialog while it is open, else nullptr.
extern TFrmCombo* FrmCombo;

// The text a stored combination shows: the modifiers as GetModifierString spells them, the
// first key and, when there is one, "+" and the second key; empty without a first key.
std::string ComboKeyText(const TCOMBOKEYINFO& ACombo);

// Shows the combination dialog modally over AOwner (or the main form) with ACombo as the
// starting combination. Returns 1 (OK) or 2 (Cancel, or closed); ACombo receives the captured
// combination on OK and is left as it was otherwise.
int RunComboKeyDialog(vcl::TForm* AOwner, TCOMBOKEYINFO& ACombo, const TKeyCaptureEnv& AEnv);

}  // namespace kovra
