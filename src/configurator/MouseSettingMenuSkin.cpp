/*
 * Registers the two style templates that the function menu box and its rows are drawn from, and
 * fills a menu parameter set with the configurator's colours, font and sizes. BuildMenuStyles
 * builds each template as a layout tree of named elements and passes ownership to the resources
 * through AddStyle. Every row-state highlight starts hidden. Element, from the page header, gives
 * each part its name and alignment and switches off hit testing, so the menu control underneath
 * keeps the clicks.
 */
#include "configurator/MouseSettingMenuSkin.h"

#include <memory>

#include "configurator/MouseSettingPage.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgShapes.h"

namespace kovra::skin {

using namespace vg;

namespace {

// A highlight the box moves over a row; hidden until it has a row.
TvgRectangle* Highlight(TvgObject* AParent, const char* AStyleName, const TvgBrush& AFill, float ARadius) {
  // Aligned vaNone rather than filling its parent, so the box can place and size the highlight
  // over whichever row it marks.
  auto* r = Element<TvgRectangle>(AParent, AStyleName, vaNone);
  r->Fill = AFill;
  // No outline, so only the fill shows; the plain states pass the None brush and draw nothing.
  r->Stroke = TvgBrush::None();
  r->XRadius = r->YRadius = ARadius;
  r->SetVisible(false);
  return r;
}

// Builds a gradient brush from colour stops. The default end points run along x 0 from y 0 to y 1,
// so a caller that passes none gets bands across the height. The stop vector is moved in, not
// copied.
TvgBrush Gradient(std::vector<TvgGradientPoint> APoints, TvgPoint AStart = {0, 0}, TvgPoint AStop = {0, 1}) {
  TvgBrush b;
  b.Style = vgBrushGradient;
  b.Gradient = std::move(APoints);
  b.StartPoint = AStart;
  b.StopPoint = AStop;
  return b;
}

}  // namespace

void BuildMenuStyles(TvgResources& R) {
  {
    auto s = std::make_unique<TvgLayout>();
    s->StyleName = "menuboxstyle";
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::Solid(0xF3E6E5E5);
    bg->Stroke = TvgBrush::Solid(0xFF9A9A9A);
    bg->XRadius = bg->YRadius = 2;
    // Under the rows and their highlights: a picture, or another style, the parameters name.
    auto* image = Element<TvgImage>(bg, "backgroundimage");
    image->WrapMode = vgImageStretch;
    image->SetVisible(false);
    // Focus is refused so this placeholder can never take keyboard focus away from the menu rows.
    auto* alternating = Element<TvgControl>(bg, "AlternatingBackground");
    alternating->CanFocus = false;
    alternating->SetVisible(false);
    auto* content = Element<TvgLayout>(bg, "content");
    // With the parameters: flat fills. Without: soft bands of the kit's blue.
    Highlight(content, "normalshow", TvgBrush::None(), 0);
    Highlight(content, "overshow", TvgBrush::Solid(0xFF2EA60D), 2);
    Highlight(content, "downshow", TvgBrush::Solid(0xFF80AA00), 2);
    Highlight(content, "blurnormalshow", TvgBrush::None(), 0);
    // Stops at 0, 0.5 and 1, with the higher alpha byte in the middle stop, so the band is
    // strongest across the row's centre and fades towards top and bottom.
    Highlight(content, "blurovershow",
              Gradient({{0x305B9BD5, 0}, {0xC05B9BD5, 0.5f}, {0x305B9BD5, 1}}), 3);
    Highlight(content, "blurdownshow",
              Gradient({{0x402F6FB0, 0}, {0xE02F6FB0, 0.5f}, {0x402F6FB0, 1}}), 3);
    // One translucent flat fill with the same radius as the blur highlights.
    Highlight(content, "selection", TvgBrush::Solid(0x605B9BD5), 3);
    R.AddStyle(std::move(s));
  }
  {
    auto s = std::make_unique<TvgLayout>();
    s->StyleName = "menuboxitemstyle";
    // Left: the check column. A tick drawn as a polygon, or the picture the parameters give.
    auto* check = Element<TvgLayout>(s.get(), "check", vaLeft);
    // 22 wide, the same as the icon column on the right.
    check->SetWidth(22);
    auto* mark = Element<TvgPolygon>(check, "checkmark");
    // Vertices lie in a unit box, so the tick scales with whatever area the padding leaves.
    mark->Points = {{0.10f, 0.52f}, {0.26f, 0.36f}, {0.42f, 0.54f}, {0.78f, 0.12f},
                    {0.94f, 0.28f}, {0.42f, 0.86f}};
    mark->Fill = TvgBrush::Solid(0xFF404040);
    mark->Stroke = TvgBrush::None();
    mark->SetPadding({6, 7, 4, 7});
    mark->SetVisible(false);
    auto* markImage = Element<TvgImage>(check, "checkmarkimage");
    markImage->SetPadding({3, 3, 3, 3});
    markImage->SetVisible(false);
    // Right: the sub-menu arrow, and beside it the icon column.
    auto* extender = Element<TvgLayout>(s.get(), "extender", vaRight);
    extender->SetWidth(18);
    auto* arrow = Element<TvgPolygon>(extender, "extendermark");
    arrow->Points = {{0.0f, 0.0f}, {1.0f, 0.5f}, {0.0f, 1.0f}};
    arrow->Fill = TvgBrush::Solid(0xFF424040);
    arrow->Stroke = TvgBrush::None();
    arrow->SetPadding({6, 8, 7, 8});
    // The whole arrow column is hidden, not only the mark.
    extender->SetVisible(false);
    // Added after the extender with the same right alignment, so it stands left of the arrow
    // column.
    auto* iconBox = Element<TvgRectangle>(s.get(), "iconbox", vaRight);
    iconBox->Fill = TvgBrush::None();
    iconBox->Stroke = TvgBrush::None();
    iconBox->SetWidth(22);
    iconBox->SetVisible(false);
    auto* icon = Element<TvgImage>(iconBox, "icon");
    icon->SetPadding({3, 3, 3, 3});
    auto* text = Element<TvgText>(s.get(), "text");
    text->HorzTextAlign = vgTextAlignNear;
    text->Fill = TvgBrush::Solid(0xFF2B2A2A);
    text->SetPadding({2, 0, 2, 0});
    // A shadow under the caption, for skins that switch it on; off here.
    text->Add<TvgShadowEffect>()->StyleName = "texteffect";
    // The effect is found again by the name just given and switched off, so the element exists for
    // a skin to enable but draws nothing here.
    static_cast<TvgEffect*>(text->FindStyleName("texteffect"))->Enabled = false;
    R.AddStyle(std::move(s));
  }
}

void SetFunctionMenuParameters(TMenuParams& P) {
  P.BGFill = TvgBrush::Solid(0xF3E6E5E5);
  P.ItemNormalFill = TvgBrush::None();
  // The stops at 0.4909 and 0.5091 hold the same colour, so a thin solid band runs through the
  // middle and fades to both edges.
  P.ItemOverFill =
      Gradient({{0x3C78A618, 0.0036f}, {0xFF2EA60D, 0.4909f}, {0xFF2EA60D, 0.5091f}, {0x3C78A618, 1.0f}});
  // Unlike the over fill, the end points are given explicitly, running along x 0.5 from top to
  // bottom.
  P.ItemDownFill = Gradient({{0x312FC303, 0}, {0xFF80AA00, 0.4909f}, {0xFF80AA00, 0.5055f}, {0x462FC300, 1}},
                            {0.5f, 0}, {0.5f, 1});
  P.ItemCheckFill = TvgBrush::Solid(0xFFD3D3D3);
  P.ItemExtenderFill = TvgBrush::Solid(0xFF424040);
  P.ItemFontFill = TvgBrush::Solid(0xFF2B2A2A);
  P.ItemFont.Family = "\xE9\xBB\x91\xE4\xBD\x93";  // the CJK sans the captions are set in
  P.ItemFont.Size = 13;
  P.ItemHeight = 25;
  P.ItemWidth = 150;
  P.ItemShowCheck = false;
  P.ItemAutoSize = false;
  P.MenuShowCheckbox = false;
  P.MenuShowSelectedState = false;
  P.MenuShowSelectedCheckMark = true;
  P.CustomWidth = 0;
  P.CustomHeight = 0;
  P.ItemCursor = 0;
}

}  // namespace kovra::skin
