#pragma once
// A text shown in a box, as an edit field looks. Read-only for now: it shows what the program
// puts in it (a captured key, a path) and takes no typing. Its look is the style named by its
// Resource (the key capture dialogs use "COMBOKEY"), or the kit's "textboxstyle": a
// "background" rectangle and a "text" element.
#include <string>

#include "platform/vg/vgControls.h"

namespace vg {

class TvgTextBox : public TvgTextControl {
  VG_CLASS(TvgTextBox, TvgTextControl)
  TvgTextBox();

  // No editing yet: a read-only box ignores the keys it is given, so they go on to the scene.
  bool ReadOnly = true;

 protected:
  std::string DefaultStyleName() const override { return "textboxstyle"; }
};

// Adds the box's default look to the kit's resources, once (the constructor does it too).
void RegisterTextBoxStyle();

}  // namespace vg
