#pragma once
// The skin of the function menu: the "menuboxstyle" and "menuboxitemstyle" templates whose
// elements the menu box and its rows find by name, and the configurator's parameter set of the
// menu (the green highlight on a light panel).
#include "components/kxMenuEx.h"
#include "platform/vg/vgScene.h"

namespace kovra::skin {

// Adds "menuboxstyle" and "menuboxitemstyle". The check and sub-menu marks are drawn shapes.
void BuildMenuStyles(vg::TvgResources& AResources);

// The configurator's look of the function menu, written into a menu's parameter set.
void SetFunctionMenuParameters(TMenuParams& AParams);

}  // namespace kovra::skin
