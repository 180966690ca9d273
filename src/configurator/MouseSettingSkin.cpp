/*
 * Builds the window's named style templates, and paints its button faces, track plate, dividers,
 * tiles and mouse picture in software. BuildStyles makes each template a layout root holding named
 * elements, such as backgrounds, texts and state faces, and passes ownership to the resources
 * through AddStyle. The painter works per pixel: each shape yields a signed distance from the
 * pixel centre, 0.5 minus that distance becomes coverage, and Blend premultiplies a straight
 * colour by it and hands the result to BlendPixel. Most pictures start from Blank and are drawn in
 * call order, so later shapes lie over earlier ones.
 */
#include "configurator/MouseSettingSkin.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "configurator/MouseSettingPage.h"
#include "platform/vg/vgBlend.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgShapes.h"

namespace kovra::skin {

using namespace vg;

namespace {

// ---- A small painter on premultiplied pictures --------------------------------------------
// Shapes are described by signed distances, so every edge is antialiased by its coverage.

struct TRGBA {
  // Straight (not premultiplied) channels in 0..1; Blend does the premultiplying.
  float R, G, B, A;  // straight, 0..1
};

// Reads a TvgColor as alpha in the top byte, then red, green and blue: 0x80FF0000 gives R 1, G 0,
// B 0 and A 128/255.
TRGBA Unpack(TvgColor C) {
  return {((C >> 16) & 0xFF) / 255.0f, ((C >> 8) & 0xFF) / 255.0f, (C & 0xFF) / 255.0f, ((C >> 24) & 0xFF) / 255.0f};
}

// Linear mix, channel by channel, in straight form. T outside 0..1 is clamped, so T 0.5 between
// alpha bytes 0x00 and 0xA0 gives an alpha of 80/255.
TRGBA Mix(TvgColor A, TvgColor B, float T) {
  T = std::clamp(T, 0.0f, 1.0f);
  TRGBA a = Unpack(A), b = Unpack(B);
  return {a.R + (b.R - a.R) * T, a.G + (b.G - a.G) * T, a.B + (b.B - a.B) * T, a.A + (b.A - a.A) * T};
}

// Source-over of a straight colour with coverage onto a premultiplied pixel, through the kit's
// one blend.
void Blend(TvgBitmap& B, int X, int Y, TRGBA C, float ACoverage) {
  // Zero or negative coverage and pixels off the bitmap are skipped, so shapes may run past the
  // edges.
  if (ACoverage <= 0 || X < 0 || Y < 0 || X >= B.Width() || Y >= B.Height()) return;
  // Coverage above 1 is capped, so a pixel deep inside a shape gets exactly the colour's alpha.
  const float a = C.A * std::min(ACoverage, 1.0f);
  auto level = [](float AValue) { return static_cast<uint32_t>(std::lround(std::clamp(AValue, 0.0f, 1.0f) * 255)); };
  // Each colour channel is multiplied by the effective alpha, rounded to 0..255 and packed alpha
  // first: pure red at alpha 1 with coverage 0.25 gives 0x40400000.
  const uint32_t source = level(a) << 24 | level(C.R * a) << 16 | level(C.G * a) << 8 | level(C.B * a);
  // The bits are row-major, one 32-bit word per pixel.
  BlendPixel(B.Bits()[static_cast<size_t>(Y) * static_cast<size_t>(B.Width()) + static_cast<size_t>(X)], source);
}

// Signed distance from a point to a rounded rectangle's edge: negative inside, 0 on the edge,
// positive outside. For the box 0..10 by 0..10 with radius 2, the centre (5, 5) gives -5 and the
// point (12, 5) gives 2.
float RoundRectDistance(float PX, float PY, const TvgRect& R, float ARadius) {
  const float cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
  // Half extents of the inner box whose corners are the centres of the arcs.
  const float hx = R.Width() / 2 - ARadius, hy = R.Height() / 2 - ARadius;
  const float qx = std::fabs(PX - cx) - hx, qy = std::fabs(PY - cy) - hy;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  // Outside, the length of the overshoot past the inner box; inside, the larger (less negative)
  // axis distance. Both are then moved out by the radius.
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - ARadius;
}

// Fills a rounded rectangle with a vertical gradient from ATop to ABottom.
void FillRound(TvgBitmap& B, const TvgRect& R, float ARadius, TvgColor ATop, TvgColor ABottom) {
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const float d = RoundRectDistance(x + 0.5f, y + 0.5f, R, ARadius);
      // A pixel centre half a pixel or more outside gets nothing. Coverage rises linearly to 1 at
      // half a pixel inside, so a centre lying on the edge gets 0.5.
      if (d >= 0.5f) continue;
      // The gradient position is measured from R.Top over the height, which is floored at 1 so a
      // flat rectangle does not divide by zero; Mix clamps rows beyond the rectangle to the end
      // colours.
      Blend(B, x, y, Mix(ATop, ABottom, (y + 0.5f - R.Top) / std::max(R.Height(), 1.0f)), 0.5f - d);
    }
}

void StrokeRound(TvgBitmap& B, const TvgRect& R, float ARadius, TvgColor AColor, float AWidth = 1) {
  const TRGBA c = Unpack(AColor);
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      // The shift by half the width centres the band half a width inside the edge, so the stroke
      // stays within R. With width 1, a centre 0.5 inside gets full coverage, one on the edge 0.5,
      // and one 1.5 inside none.
      const float d = std::fabs(RoundRectDistance(x + 0.5f, y + 0.5f, R, ARadius) + AWidth / 2);
      Blend(B, x, y, c, AWidth / 2 + 0.5f - d);
    }
}

// A line with round ends.
void Line(TvgBitmap& B, float X1, float Y1, float X2, float Y2, float AWidth, TvgColor AColor) {
  const TRGBA c = Unpack(AColor);
  // len2 is floored, so a zero-length segment draws a dot instead of dividing by zero.
  const float dx = X2 - X1, dy = Y2 - Y1, len2 = std::max(dx * dx + dy * dy, 1e-6f);
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // The pixel centre is projected onto the segment and clamped to its ends, so beyond an end
      // the distance is to that end point and the caps come out round.
      const float t = std::clamp(((px - X1) * dx + (py - Y1) * dy) / len2, 0.0f, 1.0f);
      const float ex = px - (X1 + t * dx), ey = py - (Y1 + t * dy);
      Blend(B, x, y, c, AWidth / 2 + 0.5f - std::sqrt(ex * ex + ey * ey));
    }
}

void Triangle(TvgBitmap& B, float ACX, float ACY, float ASize, TvgColor AColor) {
  // Pointing down; filled by scanlines with soft sides.
  const TRGBA c = Unpack(AColor);
  // The shape spans size/3 above and below ACY, so a size of 9 gives a triangle 6 high and 9 wide
  // at the top.
  const float top = ACY - ASize / 3, bottom = ACY + ASize / 3;
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      if (py < top - 0.5f || py > bottom + 0.5f) continue;
      // The half width shrinks linearly from size/2 on the top edge to 0 at the bottom point.
      const float half = ASize / 2 * (bottom - py) / (bottom - top);
      // Coverage is the least of the side coverage, the top-edge coverage and 1.
      const float cover = std::min({half + 0.5f - std::fabs(px - ACX), py - top + 0.5f, 1.0f});
      Blend(B, x, y, c, cover);
    }
}

TvgBitmap Blank(int AWidth, int AHeight) {
  TvgBitmap b(AWidth, AHeight);
  // Every painted picture starts here, cleared to vgColorNull before any shape is blended on.
  b.Clear(vgColorNull);
  return b;
}

// A style template's root: a layout that carries only the style name, to which callers add
// elements before handing it to AddStyle.
std::unique_ptr<TvgObject> StyleRoot(const char* AName) {
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = AName;
  return root;
}

// Each style's caption element is named text. Only its colour and horizontal alignment are set;
// padding is left to the caller.
TvgText* TextElement(TvgObject* AParent, TvgColor AColor, TvgTextAlign AAlign = vgTextAlignCenter) {
  auto* text = Element<TvgText>(AParent, "text");
  text->Fill = TvgBrush::Solid(AColor);
  text->HorzTextAlign = AAlign;
  return text;
}

}  // namespace

void BuildStyles(TvgResources& R) {
  {
    // The button list: the picture carries the state, the text sits left with room for the
    // accent bar.
    auto s = StyleRoot("MyButton");
    // 16 on the left leaves room for the accent bar that the ListRow picture paints at x 3 to 6.
    TextElement(s.get(), TextColor, vgTextAlignNear)->SetPadding({16, 0, 4, 0});
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("MyButton1");
    TextElement(s.get(), TextColor, vgTextAlignNear)->SetPadding({10, 0, 24, 0});
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("MyButton2");
    // Centred text for the Command buttons of the profile page.
    TextElement(s.get(), 0xFFEFF2F5);
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("Languagepopupboxstyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::LinearGradient(0xFF2A2E35, 0xFF1C1F24);
    bg->Stroke = TvgBrush::Solid(0xFF3F454E);
    bg->XRadius = bg->YRadius = 3;
    // A downward arrow in a unit box, 8 wide on the right; the text takes the remaining width.
    auto* arrow = Element<TvgPolygon>(s.get(), "arrow", vaRight);
    arrow->Points = {{0, 0.38f}, {1, 0.38f}, {0.5f, 0.68f}};
    arrow->Fill = TvgBrush::Solid(AccentLight);
    arrow->Stroke = TvgBrush::None();
    arrow->SetWidth(8);
    arrow->SetPadding({2, 2, 6, 2});
    TextElement(s.get(), TextColor, vgTextAlignNear)->SetPadding({6, 0, 0, 0});
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("MyBoldlabelstyle");
    TextElement(s.get(), AccentLight, vgTextAlignNear);
    R.AddStyle(std::move(s));
  }
  {
    // The profiles' program list: a dark field like the scroll bars' groove, the selected row
    // green like the chosen button.
    auto s = StyleRoot("listboxstyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::Solid(0xFF15171B);
    bg->Stroke = TvgBrush::Solid(0xFF4D545E);
    bg->XRadius = bg->YRadius = 3;
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("listboxitemstyle");
    auto* selection = Element<TvgRectangle>(s.get(), "selection");
    selection->Fill = TvgBrush::Solid(Accent);
    selection->Stroke = TvgBrush::None();
    selection->SetVisible(false);
    TextElement(s.get(), TextColor, vgTextAlignNear)->SetPadding({4, 0, 2, 0});
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("scrollboxstyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::None();
    bg->Stroke = TvgBrush::None();
    R.AddStyle(std::move(s));
  }
  {
    // A dark groove with a raised thumb that turns green while it is dragged.
    auto s = StyleRoot("scrollbarstyle");
    auto* track = Element<TvgRectangle>(s.get(), "track");
    track->Fill = TvgBrush::Solid(0xFF15171B);
    track->Stroke = TvgBrush::Solid(0xFF2A2E35);
    track->XRadius = track->YRadius = 3;
    track->SetPadding({2, 1, 2, 1});
    auto* thumb = Element<TvgRectangle>(s.get(), "thumb", vaNone);
    thumb->Fill = TvgBrush::Solid(0xFF434A53);
    thumb->Stroke = TvgBrush::Solid(0xFF59616C);
    auto* pressed = Element<TvgRectangle>(s.get(), "thumbpressed", vaNone);
    pressed->Fill = TvgBrush::Solid(Accent);
    pressed->Stroke = TvgBrush::Solid(AccentLight);
    // Both thumbs share radius and inset. They are aligned vaNone so the scroll bar can place
    // them.
    for (TvgRectangle* t : {thumb, pressed}) {
      t->XRadius = t->YRadius = 3;
      t->SetPadding({3, 3, 3, 3});
    }
    R.AddStyle(std::move(s));
  }
  {
    // The message popups: a dark box like the group boxes, bright texts, the window's buttons.
    auto s = StyleRoot("messagepopupstyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::LinearGradient(0xFF2A2E35, 0xFF1C1F24);
    bg->Stroke = TvgBrush::Solid(0xFF4D545E);
    bg->XRadius = bg->YRadius = 5;
    bg->SetPadding({4, 4, 4, 4});  // room for the shadow
    bg->Add<TvgShadowEffect>();
    auto* bar = Element<TvgRectangle>(s.get(), "accent", vaNone);
    bar->Fill = TvgBrush::Solid(Accent);
    bar->Stroke = TvgBrush::None();
    bar->SetBounds(9, 20, 3, 12);  // beside the caption, as on the group boxes
    R.AddStyle(std::move(s));
  }
  // The popups' caption text and body text differ only in colour.
  for (auto [name, color] : {std::pair{"messagecaptionstyle", 0xFFEFF2F5u}, std::pair{"messagetextstyle", TextColor}}) {
    auto s = StyleRoot(name);
    TextElement(s.get(), color, vgTextAlignNear);
    R.AddStyle(std::move(s));
  }
  for (const char* name : {"messagebuttonstyle", "messagedefaultbuttonstyle"}) {
    // The default button's style differs only in its background outline.
    const bool keyboard = std::string(name) == "messagedefaultbuttonstyle";
    auto s = StyleRoot(name);
    // Builds one face that fills the style, with a two-colour gradient, an outline and radius 4.
    auto face = [&](const char* AElement, TvgColor ATop, TvgColor ABottom, TvgColor AStroke) {
      auto* r = Element<TvgRectangle>(s.get(), AElement);
      r->Fill = TvgBrush::LinearGradient(ATop, ABottom);
      r->Stroke = TvgBrush::Solid(AStroke);
      r->XRadius = r->YRadius = 4;
      return r;
    };
    face("background", 0xFF3A3F47, 0xFF262A30, keyboard ? AccentLight : 0xFF4D545E);
    // The hot and pressed faces lie over the background and start hidden; their gradients and
    // outline match the Command picture's hot and down faces.
    face("hot", 0xFF48C524, 0xFF26880B, 0xFF6BE046)->SetVisible(false);
    face("pressed", 0xFF1E6E0A, 0xFF2B9410, 0xFF6BE046)->SetVisible(false);
    TextElement(s.get(), 0xFFEFF2F5);
    R.AddStyle(std::move(s));
  }
  // The kit's own controls in the colours of this skin.
  for (const char* name : {"labelstyle", "textcontrolstyle"}) {
    auto s = StyleRoot(name);
    TextElement(s.get(), TextColor, vgTextAlignNear);
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("groupboxstyle");
    auto* frame = Element<TvgRectangle>(s.get(), "frame");
    frame->Fill = TvgBrush::LinearGradient(0x4023272D, 0x2016181C);
    frame->Stroke = TvgBrush::Solid(0xFF353A42);
    frame->XRadius = frame->YRadius = 5;
    // The frame starts 8 below the top, so the caption and accent bar placed at the top sit across
    // its upper edge.
    frame->SetPadding({0, 8, 0, 0});
    auto* bar = Element<TvgRectangle>(s.get(), "accent", vaNone);
    bar->Fill = TvgBrush::Solid(Accent);
    bar->Stroke = TvgBrush::None();
    bar->SetBounds(10, 3, 3, 11);
    auto* text = Element<TvgText>(s.get(), "text", vaNone);
    text->Fill = TvgBrush::Solid(0xFFEFF2F5);
    text->HorzTextAlign = vgTextAlignNear;
    text->SetBounds(18, 0, 300, 17);
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("popupliststyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::Solid(0xFF1C1F24);
    bg->Stroke = TvgBrush::Solid(0xFF3F454E);
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("popupboxitemstyle");
    auto* hot = Element<TvgRectangle>(s.get(), "selection");
    hot->Fill = TvgBrush::LinearGradient(0xFF38B516, 0xFF23820A);
    hot->Stroke = TvgBrush::None();
    hot->SetVisible(false);
    TextElement(s.get(), TextColor, vgTextAlignNear)->SetPadding({5, 0, 0, 0});
    R.AddStyle(std::move(s));
  }
}

TvgBitmap ButtonPicture(TButtonArt AArt, TvgButtonState AState, int AWidth, int AHeight) {
  TvgBitmap b = Blank(AWidth, AHeight);
  // If Blank gives an empty bitmap, it is returned unpainted.
  if (b.IsEmpty()) return b;
  const float w = static_cast<float>(AWidth), h = static_cast<float>(AHeight);
  // Any state other than hot or down is drawn as normal.
  const bool hot = AState == vgStateHot, down = AState == vgStateDown;
  switch (AArt) {
    case TButtonArt::ListRow: {
      const TvgRect r{0.5f, 0.5f, w - 0.5f, h - 0.5f};
      if (down) {
        FillRound(b, r, 3, 0xFF2B8F10, 0xFF1B5E09);
        StrokeRound(b, r, 3, 0xFF4CC22A);
        // The down state adds a bright bar at x 3 to 6, inset 5 from top and bottom; the hot state
        // adds a slightly shorter bar in Accent.
        FillRound(b, {3, 5, 6, h - 5}, 1.5f, 0xFFB8F5A0, 0xFF8AE86A);
      } else if (hot) {
        FillRound(b, r, 3, 0xFF343942, 0xFF272B31);
        StrokeRound(b, r, 3, 0xFF4A515B);
        FillRound(b, {3, 6, 6, h - 6}, 1.5f, Accent, Accent);
      } else {
        FillRound(b, r, 3, 0xFF23272D, 0xFF1B1E23);
        StrokeRound(b, r, 3, 0xFF30353C);
      }
      break;
    }
    case TButtonArt::DropDown: {
      const TvgRect r{0.5f, 0.5f, w - 0.5f, h - 0.5f};
      FillRound(b, r, 4, down ? 0xFF1B1E23 : (hot ? 0xFF30353D : 0xFF282C33), down ? 0xFF23272D : 0xFF1D2025);
      StrokeRound(b, r, 4, hot || down ? Accent : 0xFF444A54);
      Line(b, w - 22, 6, w - 22, h - 6, 1, 0xFF3A4048);
      Triangle(b, w - 11, h / 2 + 1, 9, hot || down ? AccentLight : TextDim);
      break;
    }
    case TButtonArt::Command: {
      // Inset 2.5 at the sides and 4.5 at top and bottom, so a button 24 high gets a face 15 high.
      const TvgRect r{2.5f, 4.5f, w - 2.5f, h - 4.5f};
      if (down) {
        FillRound(b, r, 5, 0xFF1E6E0A, 0xFF2B9410);
      } else if (hot) {
        FillRound(b, r, 5, 0xFF48C524, 0xFF26880B);
      } else {
        FillRound(b, r, 5, 0xFF3A3F47, 0xFF262A30);
      }
      StrokeRound(b, r, 5, hot || down ? 0xFF6BE046 : 0xFF4D545E);
      // A thin highlight along the top edge gives the face some depth.
      if (!down) Line(b, 8, 5.8f, w - 8, 5.8f, 1, 0x30FFFFFF);
      break;
    }
    case TButtonArt::Minimize:
    case TButtonArt::Close:
    case TButtonArt::Help: {
      const TvgRect r{1.5f, 0.5f, w - 1.5f, h - 1.5f};
      if (hot || down) {
        // Only a hot or pressed title button gets a face. Close has its own fill pair; the others
        // use the Command colours when pressed.
        const bool close = AArt == TButtonArt::Close;
        FillRound(b, r, 3, close ? (down ? 0xFF8E1B1B : 0xFFC62828) : (down ? 0xFF1E6E0A : 0xFF2E3339),
                  close ? (down ? 0xFFB02020 : 0xFF9A1E1E) : (down ? 0xFF2B9410 : 0xFF23272D));
      }
      const TvgColor ink = hot || down ? 0xFFFFFFFF : TextColor;
      // Glyphs are centred on (h - 1) / 2, matching the face, which stops 1.5 above the bottom.
      const float cx = w / 2, cy = (h - 1) / 2;
      if (AArt == TButtonArt::Minimize) {
        Line(b, cx - 5, cy + 4, cx + 5, cy + 4, 2, ink);
      } else if (AArt == TButtonArt::Close) {
        Line(b, cx - 4.5f, cy - 4.5f, cx + 4.5f, cy + 4.5f, 1.8f, ink);
        Line(b, cx + 4.5f, cy - 4.5f, cx - 4.5f, cy + 4.5f, 1.8f, ink);
      } else {
        // A 12 x 12 box with radius 6 draws a circle. Inside it go a stem and a line only 0.2
        // long, which prints as a dot above the stem.
        StrokeRound(b, {cx - 6, cy - 6, cx + 6, cy + 6}, 6, ink, 1.5f);
        Line(b, cx, cy - 1, cx, cy + 3, 1.6f, ink);
        Line(b, cx, cy - 3.6f, cx, cy - 3.4f, 1.8f, ink);
      }
      break;
    }
    case TButtonArt::ScrollLeft:
    case TButtonArt::ScrollRight: {
      const TvgRect r{1.5f, 1.5f, w - 1.5f, h - 1.5f};
      FillRound(b, r, 4, down ? 0xFF1E6E0A : (hot ? 0xFF3A414A : 0xFF2A2E35), down ? 0xFF2B9410 : 0xFF1C1F24);
      StrokeRound(b, r, 4, hot || down ? AccentLight : 0xFF4D545E);
      const TvgColor ink = hot || down ? 0xFFFFFFFF : TextColor;
      // d flips the chevron. For ScrollLeft the point is at cx - 3 and the arms open to the right;
      // ScrollRight mirrors this.
      const float cx = w / 2, cy = h / 2, d = AArt == TButtonArt::ScrollLeft ? 1.0f : -1.0f;
      Line(b, cx + 3 * d, cy - 6, cx - 3 * d, cy, 2.2f, ink);
      Line(b, cx - 3 * d, cy, cx + 3 * d, cy + 6, 2.2f, ink);
      break;
    }
  }
  return b;
}

TvgBitmap TrackPlate(int AWidth, int AHeight) {
  TvgBitmap b = Blank(AWidth, AHeight);
  if (b.IsEmpty()) return b;
  const float w = static_cast<float>(AWidth), h = static_cast<float>(AHeight);
  const TvgRect r{0.5f, 0.5f, w - 0.5f, h - 0.5f};
  FillRound(b, r, 5, 0xFF121418, 0xFF22262C);
  StrokeRound(b, r, 5, 0xFF3A4048);
  // Slow and fast ends: a short and a long tick under the track.
  for (int i = 0; i <= 10; ++i) {
    // Eleven ticks spread from x 8 to w - 8; for w 216 they fall every 20 pixels. Ticks 0, 5 and
    // 10 run 5 pixels down from h - 10, the others 3.
    const float x = 8 + (w - 16) * static_cast<float>(i) / 10;
    Line(b, x, h - 10, x, h - (i % 5 == 0 ? 5.0f : 7.0f), 1, 0xFF59616C);
  }
  return b;
}

TvgBitmap DoubleClickTestPicture(int AWidth, int AHeight, float AShownTop, float AShownHeight) {
  TvgBitmap b = Blank(AWidth, AHeight);
  if (b.IsEmpty()) return b;
  const float w = static_cast<float>(AWidth);
  // Only the band starting at AShownTop and AShownHeight tall holds the art, inset 6 at top and
  // bottom; the folder is 60 wide and centred.
  const float top = AShownTop + 6, bottom = AShownTop + AShownHeight - 6;
  const float left = w / 2 - 30, right = w / 2 + 30;
  // The tab, the back and the front of a folder.
  FillRound(b, {left, top, left + 24, top + 10}, 3, 0xFFE8B64A, 0xFFD19A2C);
  FillRound(b, {left, top + 5, right, bottom}, 3, 0xFFD8A33A, 0xFFB07E1E);
  FillRound(b, {left + 2, top + 13, right - 2, bottom}, 3, 0xFFF6D27A, 0xFFE2AE40);
  StrokeRound(b, {left, top + 5, right, bottom}, 3, 0xFF8A6216);
  Line(b, left + 8, top + 20, right - 8, top + 20, 1, 0x60FFFFFF);
  return b;
}

TvgBitmap BackgroundTile() {
  // A 6 x 6 weave: alternating raised and sunk cells, very close in value so the frame reads
  // as one dark surface with a texture.
  TvgBitmap b(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // True in the top-left and bottom-right 3 x 3 quarters, where the stripes run by row; in the
      // other two quarters they run by column, which weaves the tile.
      const bool firstHalf = (x < 3) == (y < 3);
      const int along = firstHalf ? y % 3 : x % 3;
      // Position 0 within a stripe gives 0x1B, position 1 gives 0x19 and position 2 gives 0x17.
      // Example (4, 1): top-right quarter, so along = 4 % 3 = 1 and v = 0x19.
      const int v = 0x17 + (along == 0 ? 4 : (along == 1 ? 2 : 0));
      // Each channel is v plus a fixed offset of 0, 2 or 5, with full alpha, written directly into
      // the pixel without blending.
      b.SetPixel(x, y, 0xFF000000u | (uint32_t(v) << 16) | (uint32_t(v + 2) << 8) | uint32_t(v + 5));
    }
  return b;
}

TvgBitmap PanelTile() {
  TvgBitmap b(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Pixels where x + y is a multiple of 4 are lighter: (0,0), (3,1), (2,2) and (1,3) form one
      // diagonal. Because the period equals the tile size, the diagonal continues across tiles.
      const int v = ((x + y) % 4 == 0) ? 0x26 : 0x20;
      b.SetPixel(x, y, 0xFF000000u | (uint32_t(v) << 16) | (uint32_t(v + 3) << 8) | uint32_t(v + 7));
    }
  return b;
}

TvgBitmap RowDivider(int AWidth, int AHeight) {
  TvgBitmap b = Blank(AWidth, AHeight);
  // Blend's bounds check covers an empty bitmap, and the width is floored at 1 in the division
  // below.
  for (int x = 0; x < AWidth; ++x) {
    // Brightest in the middle, fading out towards both ends.
    const float t = 1 - std::fabs((x + 0.5f) / std::max(AWidth, 1) * 2 - 1);
    // A single line on the middle row; only the alpha follows t between the two stops, and the
    // colour stays the same.
    Blend(b, x, AHeight / 2, Mix(0x002EA60D, 0xA02EA60D, t), 1);
  }
  return b;
}

TvgBitmap ColumnDivider(int AWidth, int AHeight) {
  TvgBitmap b = Blank(AWidth, AHeight);
  for (int y = 0; y < AHeight; ++y) {
    const float t = 1 - std::fabs((y + 0.5f) / std::max(AHeight, 1) * 2 - 1);
    // A dark column just left of the centre and a faint light one on it, both fading towards the
    // ends like RowDivider.
    Blend(b, AWidth / 2 - 1, y, Mix(0x00000000, 0xC0000000, t), 1);
    Blend(b, AWidth / 2, y, Mix(0x00FFFFFF, 0x28FFFFFF, t), 1);
  }
  return b;
}

TvgBitmap MousePicture(int AWidth, int AHeight) {
  TvgBitmap b = Blank(AWidth, AHeight);
  if (b.IsEmpty()) return b;
  const float w = static_cast<float>(AWidth), h = static_cast<float>(AHeight);
  // The body is 42% of the width but no more than 60% of the height. For 100 x 120 that is 42,
  // giving a body from x 29 to 71 and y 6 to 114 with radius 20.
  const float bw = std::min(w * 0.42f, h * 0.6f), cx = w / 2;
  const TvgRect body{cx - bw / 2, 6, cx + bw / 2, h - 6};
  const float radius = bw / 2 - 1;
  FillRound(b, body, radius, 0xFF3A4049, 0xFF15171B);
  StrokeRound(b, body, radius, 0xFF59616C, 1.2f);
  // The split between the two main buttons and the wheel in it.
  const float split = body.Top + body.Height() * 0.42f;
  Line(b, cx, body.Top + 2, cx, split, 1, 0xFF0C0D10);
  Line(b, body.Left + 4, split, body.Right - 4, split, 1, 0xFF0C0D10);
  FillRound(b, {cx - 3.5f, body.Top + 12, cx + 3.5f, body.Top + 30}, 3.5f, AccentLight, 0xFF1E7A08);
  // The side buttons and a glowing stripe along the flank.
  FillRound(b, {body.Left - 1, split + 6, body.Left + 3, split + 18}, 2, 0xFF4A525D, 0xFF30353C);
  FillRound(b, {body.Left - 1, split + 21, body.Left + 3, split + 33}, 2, 0xFF4A525D, 0xFF30353C);
  Line(b, body.Right - 5, split + 8, body.Right - 9, body.Bottom - 14, 2, 0xC02EA60D);
  Line(b, body.Left + 5, split + 40, body.Left + 9, body.Bottom - 14, 2, 0xC02EA60D);
  return b;
}

}  // namespace kovra::skin
