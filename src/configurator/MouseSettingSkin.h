#pragma once
// The configurator's skin: the style templates its controls name, and the pictures of the
// frame and its buttons, painted in code so that every pixel comes from this source.
#include <string>

#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgTypes.h"

namespace kovra::skin {

// Colours of the dark skin; the green is the function menu's highlight.
inline constexpr vg::TvgColor Accent = 0xFF2EA60D;
inline constexpr vg::TvgColor AccentLight = 0xFF5BD13A;
inline constexpr vg::TvgColor TextColor = 0xFFD5DAE0;
inline constexpr vg::TvgColor TextDim = 0xFF8C949E;
inline constexpr vg::TvgColor FrameColor = 0xFF14161A;

// What a bitmap-state button's three pictures show.
enum class TButtonArt {
  ListRow,       // a row of the button list ("MyButton")
  DropDown,      // "Button Setting" ("MyButton1"): a field with an arrow
  Command,       // the bottom bar and "Default" ("MyButton2")
  Minimize,      // title bar
  Close,         // title bar
  Help,          // title bar
  ScrollLeft,    // the pointer style strip's scroll buttons
  ScrollRight,
};

// Adds the named styles ("MyButton", "MyButton1", "MyButton2", "Languagepopupboxstyle",
// "MyBoldlabelstyle", "scrollboxstyle") and the dark versions of the kit's own ones.
void BuildStyles(vg::TvgResources& AResources);

// Normal, hot and pressed picture of a button of the given size.
vg::TvgBitmap ButtonPicture(TButtonArt AArt, vg::TvgButtonState AState, int AWidth, int AHeight);
// The frame's background tile (a fine carbon weave).
vg::TvgBitmap BackgroundTile();
// The panel tile of the group boxes' inner panels.
vg::TvgBitmap PanelTile();
// The divider under each row of the button list, and the vertical one between the columns.
vg::TvgBitmap RowDivider(int AWidth, int AHeight);
vg::TvgBitmap ColumnDivider(int AWidth, int AHeight);
// The mouse seen from above, below the button list.
vg::TvgBitmap MousePicture(int AWidth, int AHeight);
// The recessed plate a speed bar sits on.
vg::TvgBitmap TrackPlate(int AWidth, int AHeight);
// What the user double-clicks to try the double-click time: a folder, drawn where the
// window onto it (AShownTop, AShownHeight) shows it.
vg::TvgBitmap DoubleClickTestPicture(int AWidth, int AHeight, float AShownTop, float AShownHeight);

}  // namespace kovra::skin
