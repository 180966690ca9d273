#include "monitor/MonitorAbout.h"

#include <memory>
#include <utility>

#include "monitor/KovraExMonitorMain.h"

namespace kovra {

namespace {

using namespace vg;

// The configurator's dark skin, repeated here so that the monitor does not carry the
// configurator's code for five colours.
constexpr TvgColor Accent = 0xFF2EA60D;
constexpr TvgColor AccentLight = 0xFF5BD13A;
constexpr TvgColor TextColor = 0xFFD5DAE0;
constexpr TvgColor TextDim = 0xFF8C949E;
constexpr TvgColor TitleColor = 0xFFEFF2F5;

constexpr float ButtonWidth = 96;
constexpr float ButtonHeight = 30;
constexpr float BottomBarHeight = 54;
constexpr float TextLeft = 132;

TvgFont TahomaFont(float ASize) {
  TvgFont f;
  f.Family = "Tahoma";
  f.Size = ASize;
  return f;
}

// A push button whose face follows the pointer: green at rest (it is the box's only action),
// lighter under the pointer, darker while pressed.
class TAboutButton : public TvgButton {
  VG_CLASS(TAboutButton, TvgButton)
  TAboutButton() = default;

  void MouseEnter() override {
    TvgButton::MouseEnter();
    UpdateFace();
  }
  void MouseLeave() override {
    TvgButton::MouseLeave();
    UpdateFace();
  }
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override {
    TvgButton::MouseDown(AButton, AShift, AX, AY);
    UpdateFace();
  }
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override {
    // The click may hide the box; the face is set before that, for the next time it shows.
    TvgButton::MouseUp(AButton, AShift, AX, AY);
    UpdateFace();
  }
  void CancelMode() override {
    TvgButton::CancelMode();
    UpdateFace();
  }

 protected:
  TAboutButton(const TAboutButton& AOther) = default;
  std::string DefaultStyleName() const override { return "aboutbuttonstyle"; }
  void ApplyStyle() override {
    TvgButton::ApplyStyle();
    UpdateFace();
  }

 private:
  void UpdateFace() {
    auto* face = dynamic_cast<TvgRectangle*>(FindStyleResource("background"));
    if (!face) return;
    if (IsPressing() && IsMouseOver()) {
      face->Fill = TvgBrush::LinearGradient(0xFF1E6E0A, 0xFF2B9410);
      face->Stroke = TvgBrush::Solid(0xFF4CC22A);
    } else if (IsMouseOver()) {
      face->Fill = TvgBrush::LinearGradient(0xFF55D330, 0xFF2C9610);
      face->Stroke = TvgBrush::Solid(0xFF7BE858);
    } else {
      face->Fill = TvgBrush::LinearGradient(0xFF38B516, 0xFF23820A);
      face->Stroke = TvgBrush::Solid(0xFF4CC22A);
    }
    face->Repaint();
  }
};

template <class T>
T* StyleElement(TvgObject* AParent, const char* AStyleName) {
  T* e = AParent->Add<T>();
  e->StyleName = AStyleName;
  e->SetAlign(vaClient);
  e->HitTest = false;
  return e;
}

void BuildStyles(TvgResources& AResources) {
  {
    auto s = std::make_unique<TvgLayout>();
    s->StyleName = "aboutbuttonstyle";
    auto* face = StyleElement<TvgRectangle>(s.get(), "background");
    face->XRadius = face->YRadius = 4;
    auto* text = StyleElement<TvgText>(s.get(), "text");
    text->Fill = TvgBrush::Solid(0xFFFFFFFF);
    AResources.AddStyle(std::move(s));
  }
  for (const char* name : {"labelstyle", "textcontrolstyle"}) {
    auto s = std::make_unique<TvgLayout>();
    s->StyleName = name;
    auto* text = StyleElement<TvgText>(s.get(), "text");
    text->Fill = TvgBrush::Solid(TextColor);
    text->HorzTextAlign = vgTextAlignNear;
    AResources.AddStyle(std::move(s));
  }
}

TvgRectangle* Shape(TvgObject* AParent, const std::string& AName, TvgRect ABounds, TvgBrush AFill,
                    TvgBrush AStroke = TvgBrush::None(), float ARadius = 0) {
  auto* r = AParent->Add<TvgRectangle>();
  r->Name = AName;
  r->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  r->Fill = std::move(AFill);
  r->Stroke = std::move(AStroke);
  r->XRadius = r->YRadius = ARadius;
  r->HitTest = false;
  return r;
}

// The product's mark: a mouse seen from above, in the skin's accent colour.
void AddMouseMark(TvgObject* AParent) {
  const float x = 44, y = 52, w = 58, h = 90;
  // A faint halo behind it, round like the mark.
  auto* glow = Shape(AParent, "RectMarkGlow", TvgRect::FromSize(x - 16, y - 14, w + 32, h + 28),
                     TvgBrush::LinearGradient(0x202EA60D, 0x042EA60D));
  glow->XRadius = (w + 32) / 2;
  glow->YRadius = (h + 28) / 2;
  auto* body = Shape(AParent, "RectMarkBody", TvgRect::FromSize(x, y, w, h),
                     TvgBrush::LinearGradient(0xFF3A3F47, 0xFF1B1E23), TvgBrush::Solid(Accent), w / 2);
  body->StrokeThickness = 2;
  // The split between the two main buttons, and the wheel on it.
  Shape(body, "RectMarkSplit", TvgRect::FromSize(w / 2 - 0.5f, 2, 1, h * 0.38f), TvgBrush::Solid(0xFF4D545E));
  Shape(body, "RectMarkWheel", TvgRect::FromSize(w / 2 - 3.5f, 13, 7, 16),
        TvgBrush::LinearGradient(AccentLight, Accent), TvgBrush::None(), 3.5f);
}

}  // namespace

TMonitorAboutScene BuildMonitorAboutScene(vcl::TForm& AForm, std::function<void()> AOnOK) {
  TMonitorAboutScene s;
  s.vgResources1 = AForm.Own<TvgResources>();
  s.vgResources1->Name = "vgResources1";
  BuildStyles(*s.vgResources1);

  s.vgScene1 = AForm.Own<TvgScene>();
  s.vgScene1->Name = "vgScene1";
  // The window has a caption to move it by; the content stays put under the pointer.
  s.vgScene1->AllowDrag = false;
  s.vgScene1->Fill = TvgBrush::Solid(0xFF16181C);
  s.vgScene1->SetStyle(s.vgResources1);
  s.vgScene1->SetSize(AboutClientWidth, AboutClientHeight);

  s.Root1 = s.vgScene1->CreateRoot<TvgBackground>();
  s.Root1->Name = "Root1";
  s.Root1->HitTest = false;

  const float w = AboutClientWidth, h = AboutClientHeight;
  s.RectBackground = Shape(s.Root1, "RectBackground", TvgRect::FromSize(0, 0, w, h),
                           TvgBrush::LinearGradient(0xFF2C323B, 0xFF101215));
  s.RectBackground->SetAlign(vaClient);
  // The same thin green line the configurator's frame carries along its top.
  auto* glow = Shape(s.RectBackground, "RectTopGlow", TvgRect::FromSize(0, 0, w, 2), TvgBrush::None());
  glow->Fill = TvgBrush::LinearGradient(0x002EA60D, 0x002EA60D, {0, 0}, {1, 0});
  glow->Fill.Gradient = {{0x002EA60D, 0}, {0xFF2EA60D, 0.5f}, {0x002EA60D, 1}};

  AddMouseMark(s.RectBackground);

  s.LabelTitle = s.RectBackground->Add<TvgLabel>();
  s.LabelTitle->Name = "LabelTitle";
  s.LabelTitle->SetBounds(TextLeft, 62, w - TextLeft - 20, 28);
  s.LabelTitle->SetFont(TahomaFont(19));
  s.LabelTitle->SetFontFill(TvgBrush::Solid(TitleColor));
  s.LabelTitle->SetText(MonitorTrayHint);

  Shape(s.RectBackground, "RectTitleUnderline", TvgRect::FromSize(TextLeft, 96, 44, 3),
        TvgBrush::Solid(Accent));

  s.LabelVersion = s.RectBackground->Add<TvgLabel>();
  s.LabelVersion->Name = "LabelVersion";
  s.LabelVersion->SetBounds(TextLeft, 108, w - TextLeft - 20, 20);
  s.LabelVersion->SetFont(TahomaFont(12));
  s.LabelVersion->SetFontFill(TvgBrush::Solid(TextDim));
  s.LabelVersion->SetText(MonitorVersionText);

  // The hooks' state: filled in, translated, whenever the box is shown; the scene's own
  // translation would find no entry for a line with numbers in it.
  vg::TvgLabel** const statusLabels[] = {&s.LabelHooks, &s.LabelReinstalls, &s.LabelLastEvent};
  const char* const statusNames[] = {"LabelHooks", "LabelReinstalls", "LabelLastEvent"};
  for (int i = 0; i < 3; ++i) {
    auto* label = s.RectBackground->Add<TvgLabel>();
    label->Name = statusNames[i];
    label->SetAutoTranslate(false);
    label->SetBounds(TextLeft, 136 + 17 * static_cast<float>(i), w - TextLeft - 12, 16);
    label->SetFont(TahomaFont(11));
    label->SetFontFill(TvgBrush::Solid(TextDim));
    *statusLabels[i] = label;
  }

  auto* bottom =
      Shape(s.RectBackground, "RectBottom", TvgRect::FromSize(0, h - BottomBarHeight, w, BottomBarHeight),
            TvgBrush::Solid(0x60000000));
  Shape(bottom, "RectBottomLine", TvgRect::FromSize(0, 0, w, 1), TvgBrush::Solid(0xFF30353C));

  auto* ok = bottom->Add<TAboutButton>();
  s.ButtonOK = ok;
  ok->Name = "ButtonOK";
  ok->SetBounds(w - 20 - ButtonWidth, (BottomBarHeight - ButtonHeight) / 2, ButtonWidth, ButtonHeight);
  ok->SetFont(TahomaFont(12));
  ok->SetText(AboutOKText);
  ok->OnClick = [AOnOK = std::move(AOnOK)](TvgObject*) {
    if (AOnOK) AOnOK();
  };
  // Return dismisses the box, as in any dialog with one button.
  s.vgScene1->SetFocused(ok);
  return s;
}

}  // namespace kovra
