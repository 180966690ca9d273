#include "configurator/SingleKeyfrm.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "configurator/MouseSettingPage.h"
#include "shared/kxKeyCode.h"

namespace kovra {

namespace {

// Window messages the dialogs look at.
constexpr uint32_t WM_ACTIVATE_ = 0x0006;
constexpr uint32_t WM_KEYFIRST_ = 0x0100;   // WM_KEYDOWN
constexpr uint32_t WM_KEYLAST_ = 0x0109;    // WM_UNICHAR; WM_SYSKEYDOWN .. WM_SYSDEADCHAR lie between
constexpr uintptr_t WA_INACTIVE_ = 0;

// Colours of the dialogs: a light panel framed in the skin's dark grey, with the skin's green
// for the default button and the accent line.
constexpr vg::TvgColor PanelFill = 0xF0FFFFFF;
constexpr vg::TvgColor Accent = 0xFF2EA60D;
constexpr vg::TvgColor LabelColor = 0xFF2B2F35;
constexpr vg::TvgColor KeyColor = 0xFF1B5E09;


// ---- Pictures, painted in code like the rest of the skin ------------------------------------

struct TRGBA {
  float R, G, B, A;  // straight, 0..1
};

TRGBA Unpack(vg::TvgColor C) {
  return {((C >> 16) & 0xFF) / 255.0f, ((C >> 8) & 0xFF) / 255.0f, (C & 0xFF) / 255.0f, ((C >> 24) & 0xFF) / 255.0f};
}

TRGBA Mix(vg::TvgColor A, vg::TvgColor B, float T) {
  T = std::clamp(T, 0.0f, 1.0f);
  const TRGBA a = Unpack(A), b = Unpack(B);
  return {a.R + (b.R - a.R) * T, a.G + (b.G - a.G) * T, a.B + (b.B - a.B) * T, a.A + (b.A - a.A) * T};
}

// Source-over of a straight colour with coverage onto a premultiplied pixel.
void Blend(vg::TvgBitmap& B, int X, int Y, TRGBA C, float ACoverage) {
  if (ACoverage <= 0 || X < 0 || Y < 0 || X >= B.Width() || Y >= B.Height()) return;
  const float a = C.A * std::min(ACoverage, 1.0f);
  const uint32_t d = B.Pixel(X, Y);
  auto ch = [&](int AShift, float ASource) {
    const float dst = ((d >> AShift) & 0xFF) / 255.0f;
    return static_cast<uint32_t>(std::lround(std::clamp(ASource * a + dst * (1 - a), 0.0f, 1.0f) * 255)) << AShift;
  };
  B.SetPixel(X, Y, ch(24, 1.0f) | ch(16, C.R) | ch(8, C.G) | ch(0, C.B));
}

float RoundRectDistance(float PX, float PY, const vg::TvgRect& R, float ARadius) {
  const float cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
  const float hx = R.Width() / 2 - ARadius, hy = R.Height() / 2 - ARadius;
  const float qx = std::fabs(PX - cx) - hx, qy = std::fabs(PY - cy) - hy;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - ARadius;
}

void FillRound(vg::TvgBitmap& B, const vg::TvgRect& R, float ARadius, vg::TvgColor ATop, vg::TvgColor ABottom) {
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const float d = RoundRectDistance(x + 0.5f, y + 0.5f, R, ARadius);
      if (d >= 0.5f) continue;
      Blend(B, x, y, Mix(ATop, ABottom, (y + 0.5f - R.Top) / std::max(R.Height(), 1.0f)), 0.5f - d);
    }
}

void StrokeRound(vg::TvgBitmap& B, const vg::TvgRect& R, float ARadius, vg::TvgColor AColor) {
  const TRGBA c = Unpack(AColor);
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const float d = std::fabs(RoundRectDistance(x + 0.5f, y + 0.5f, R, ARadius) + 0.5f);
      Blend(B, x, y, c, 1.0f - d);
    }
}

void Line(vg::TvgBitmap& B, float X1, float Y1, float X2, float Y2, float AWidth, vg::TvgColor AColor) {
  const TRGBA c = Unpack(AColor);
  const float dx = X2 - X1, dy = Y2 - Y1, len2 = std::max(dx * dx + dy * dy, 1e-6f);
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float t = std::clamp(((px - X1) * dx + (py - Y1) * dy) / len2, 0.0f, 1.0f);
      const float ex = px - (X1 + t * dx), ey = py - (Y1 + t * dy);
      Blend(B, x, y, c, AWidth / 2 + 0.5f - std::sqrt(ex * ex + ey * ey));
    }
}

vg::TvgBitmap Blank(int AWidth, int AHeight) {
  vg::TvgBitmap b(AWidth, AHeight);
  b.Clear(vg::vgColorNull);
  return b;
}

// The close button: a dark square with a white cross, red under the pointer as the main
// window's close button turns.
vg::TvgBitmap ClosePicture(vg::TvgButtonState AState, int ASize) {
  vg::TvgBitmap b = Blank(ASize, ASize);
  const float s = static_cast<float>(ASize);
  const vg::TvgRect r{0.5f, 0.5f, s - 0.5f, s - 0.5f};
  switch (AState) {
    case vg::vgStateNormal: FillRound(b, r, 3, 0xFF5A5F66, 0xFF3A3E44); break;
    case vg::vgStateHot: FillRound(b, r, 3, 0xFFD83232, 0xFFA11F1F); break;
    case vg::vgStateDown: FillRound(b, r, 3, 0xFF8E1B1B, 0xFFB02020); break;
  }
  const float c = s / 2, arm = s * 0.22f;
  Line(b, c - arm, c - arm, c + arm, c + arm, 1.8f, vg::vgColorWhite);
  Line(b, c + arm, c - arm, c - arm, c + arm, 1.8f, vg::vgColorWhite);
  return b;
}

// OK and Cancel: the skin's command buttons in a light version; OK carries the accent.
vg::TvgBitmap CommandPicture(bool ADefault, vg::TvgButtonState AState, int AWidth, int AHeight) {
  vg::TvgBitmap b = Blank(AWidth, AHeight);
  const vg::TvgRect r{0.5f, 0.5f, AWidth - 0.5f, AHeight - 0.5f};
  const bool hot = AState == vg::vgStateHot, down = AState == vg::vgStateDown;
  if (ADefault) {
    FillRound(b, r, 3, down ? 0xFF1E6E0A : (hot ? 0xFF48C524 : 0xFF3BB31A), down ? 0xFF2B9410 : 0xFF23820A);
    StrokeRound(b, r, 3, 0xFF1B5E09);
  } else {
    FillRound(b, r, 3, down ? 0xFFD0D3D7 : (hot ? 0xFFFFFFFF : 0xFFF7F8F9), down ? 0xFFE6E8EB : 0xFFDADDE1);
    StrokeRound(b, r, 3, hot || down ? Accent : 0xFF9096A0);
  }
  if (!down) Line(b, 3, 1.6f, AWidth - 3.0f, 1.6f, 1, 0x50FFFFFF);
  return b;
}

// The single-key dialog's background: a soft shadow under the panel's place (the panel keeps
// 10 pixels free at the sides and the bottom), so the window seems to float.
vg::TvgBitmap BackgroundPicture(int AWidth, int AHeight) {
  vg::TvgBitmap b = Blank(AWidth, AHeight);
  const vg::TvgRect panel{10, 2, AWidth - 10.0f, AHeight - 8.0f};
  const TRGBA shadow = Unpack(0xFF000000);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x) {
      const float d = RoundRectDistance(x + 0.5f, y + 0.5f, panel, 4);
      if (d <= 0) continue;  // the panel covers it
      const float t = 1 - std::min(d / 9.0f, 1.0f);
      Blend(b, x, y, shadow, 0.22f * t * t);
    }
  return b;
}

vg::TvgBitmapStateButton* AddPictureButton(vg::TvgObject* AParent, const std::string& AName, float AX, float AY,
                                           int AWidth, int AHeight) {
  auto* b = AParent->Add<vg::TvgBitmapStateButton>();
  b->Name = AName;
  b->SetBounds(AX, AY, static_cast<float>(AWidth), static_cast<float>(AHeight));
  // The keyboard belongs to the recorder: a button that took the focus would click on Space
  // or Return, which the user means to capture.
  b->CanFocus = false;
  return b;
}

void BuildCaptureStyles(vg::TvgResources& R) {
  using namespace vg;
  {
    auto s = std::make_unique<TvgLayout>();
    s->StyleName = "MYLABEL";
    auto* text = s->Add<TvgText>();
    text->StyleName = "text";
    text->SetAlign(vaClient);
    text->HitTest = false;
    text->Fill = TvgBrush::Solid(LabelColor);
    text->HorzTextAlign = vgTextAlignNear;
    R.AddStyle(std::move(s));
  }
  {
    // The key's box: a sunken white field with a fine frame and the key in the accent's dark
    // green, centred.
    auto s = std::make_unique<TvgLayout>();
    s->StyleName = "COMBOKEY";
    auto* bg = s->Add<TvgRectangle>();
    bg->StyleName = "background";
    bg->SetAlign(vaClient);
    bg->HitTest = false;
    bg->Fill = TvgBrush::LinearGradient(0xFFECEEF1, 0xFFFFFFFF, {0, 0}, {0, 0.35f});
    bg->Stroke = TvgBrush::Solid(0xFF8F959E);
    bg->XRadius = bg->YRadius = 3;
    auto* text = s->Add<TvgText>();
    text->StyleName = "text";
    text->SetAlign(vaClient);
    text->SetPadding({6, 0, 6, 0});
    text->HitTest = false;
    text->Fill = TvgBrush::Solid(KeyColor);
    R.AddStyle(std::move(s));
  }
  {
    auto s = std::make_unique<TvgLayout>();
    s->StyleName = "capturebuttonstyle";
    auto* text = s->Add<TvgText>();
    text->StyleName = "text";
    text->SetAlign(vaClient);
    text->HitTest = false;
    text->Fill = TvgBrush::Solid(LabelColor);
    R.AddStyle(std::move(s));
  }
  {
    auto s = std::make_unique<TvgLayout>();
    s->StyleName = "capturedefaultbuttonstyle";
    auto* text = s->Add<TvgText>();
    text->StyleName = "text";
    text->SetAlign(vaClient);
    text->HitTest = false;
    text->Fill = TvgBrush::Solid(vgColorWhite);
    R.AddStyle(std::move(s));
  }
}

}  // namespace

// ---- The shared frame -----------------------------------------------------------------------

TKeyCaptureForm::TKeyCaptureForm(vcl::TComponent* AOwner, TKeyCaptureEnv AEnv, int AClientWidth, int AClientHeight)
    : vcl::TForm(AOwner), FEnv(std::move(AEnv)) {
  BorderStyle = vcl::TBorderStyle::None;
  // No system menu: Alt alone, a key to capture, must not open one.
  SystemMenu = false;
  MinimizeBox = false;
  MaximizeBox = false;
  Position = vcl::TPosition::OwnerFormCenter;
  Layered = true;
  SetClientSize(AClientWidth, AClientHeight);
  // Before the scene's own hook, so the scene never sees a key either.
  FMessageHook = AddMessageHook([this](vcl::TMessage& AMessage) { return FormMessage(AMessage); });

  vgResources1 = Own<vg::TvgResources>();
  vgResources1->Name = "vgResources1";
  BuildCaptureStyles(*vgResources1);

  KXStream1 = Own<TKXStream>();
  KXStream1->Name = "KXStream1";

  kxHook = Own<TkxHook>(FEnv.Loader, FEnv.Dialogs,
                        FEnv.Folder);
  kxHook->Name = "kxHook";

  vgScene1 = Own<vg::TvgScene>();
  vgScene1->Name = "vgScene1";
  vgScene1->Transparency = true;
  vgScene1->SetStyle(vgResources1);
  vgScene1->SetSize(static_cast<float>(AClientWidth), static_cast<float>(AClientHeight));
  vgScene1->SetForm(this);

  using namespace vg;
  Root1 = vgScene1->CreateRoot<TvgBackground>();
  Root1->Name = "Root1";
  Root1->HitTest = false;

  RectMain = Root1->Add<TvgRectangle>();
  RectMain->Name = "RectMain";
  RectMain->SetAlign(vaClient);
  RectMain->SetPadding({10, 0, 10, 10});
  RectMain->Fill = TvgBrush::Solid(PanelFill);
  RectMain->Stroke = TvgBrush::Solid(0xFF4F4E4E);
  RectMain->HitTest = false;
  auto* shadow = RectMain->Add<TvgShadowEffect>();
  shadow->Distance = 3;
  shadow->Direction = 45;
  shadow->Softness = 0.3f;
  shadow->Opacity = 0.6f;
  shadow->ShadowColor = vgColorBlack;

  // The skin's green line along the top of the panel.
  auto* accent = RectMain->Add<TvgRectangle>();
  accent->Name = "RectAccent";
  accent->SetAlign(vaTop);
  accent->SetHeight(3);
  accent->Fill = TvgBrush::LinearGradient(0xFF5BD13A, 0xFF23820A);
  accent->Stroke = TvgBrush::None();
  accent->HitTest = false;

  BtnClose = AddPictureButton(RectMain, "BtnClose", 0, 0, 21, 21);
  BtnClose->Bitmap = ClosePicture(vgStateNormal, 21);
  BtnClose->BitmapHot = ClosePicture(vgStateHot, 21);
  BtnClose->BitmapDown = ClosePicture(vgStateDown, 21);
  auto* closeShadow = BtnClose->Add<TvgShadowEffect>();
  closeShadow->Distance = 3;
  closeShadow->Direction = 45;
  closeShadow->Softness = 0.5f;
  closeShadow->Opacity = 1;
  closeShadow->ShadowColor = vgColorBlack;

  Label1 = RectMain->Add<TvgLabel>();
  Label1->Name = "Label1";
  Label1->SetResource("MYLABEL");
  // Regular weight: the bold face has no Chinese glyphs.
  Label1->SetFont(TahomaFont(13));
  Label1->SetTextAlign(vgTextAlignNear);
  Label1->SetVertTextAlign(vgTextAlignCenter);
  Label1->SetWordWrap(true);

  Button1 = AddPictureButton(RectMain, "Button1", 141, 150, 80, 22);
  Button2 = AddPictureButton(RectMain, "Button2", 229, 150, 80, 22);
  for (auto [button, isDefault] : {std::pair{Button1, true}, std::pair{Button2, false}}) {
    auto* b = static_cast<TvgBitmapStateButton*>(button);
    b->Bitmap = CommandPicture(isDefault, vgStateNormal, 80, 22);
    b->BitmapHot = CommandPicture(isDefault, vgStateHot, 80, 22);
    b->BitmapDown = CommandPicture(isDefault, vgStateDown, 80, 22);
    b->SetResource(isDefault ? "capturedefaultbuttonstyle" : "capturebuttonstyle");
    b->SetFont(TahomaFont(11));
  }
  Button1->SetText(CaptureOKText);
  Button1->ModalResult = mrOk;
  Button2->SetText(CaptureCancelText);
  Button2->ModalResult = mrCancel;
}

TKeyCaptureForm::~TKeyCaptureForm() {
  RemoveMessageHook(FMessageHook);
  // The window host refers to the scene; it goes before the components do.
  if (vgScene1) vgScene1->SetHost(nullptr);
  FSceneHost.reset();
}

void TKeyCaptureForm::AttachScene() {
  if (FSceneHost || !FEnv.CreateSceneHost) return;
  FSceneHost = FEnv.CreateSceneHost(*vgScene1, *this);
  // What was invalidated before the window existed was never asked for.
  vgScene1->InvalidateAll();
}

vg::TvgTextBox* TKeyCaptureForm::AddKeyBox(const std::string& AName) {
  auto* box = RectMain->Add<vg::TvgTextBox>();
  box->Name = AName;
  box->SetBounds(73, 84, 301, 27);
  box->SetResource("COMBOKEY");
  box->SetFont(TahomaFont(13, vg::vgFontBold));
  box->SetTextAlign(vg::vgTextAlignCenter);
  box->ReadOnly = true;
  box->CanFocus = false;
  return box;
}

void TKeyCaptureForm::ShowKeyBoxText(vg::TvgTextBox* ABox, const std::string& AText) {
  if (ABox) ABox->SetText(AText);
}

bool TKeyCaptureForm::FormMessage(vcl::TMessage& AMessage) {
  if (AMessage.Msg == WM_ACTIVATE_) {
    const bool active = (AMessage.WParam & 0xFFFF) != WA_INACTIVE_;
    if (active != FActive) {
      FActive = active;
      ActiveChanged(active);
    }
    // Above the window it is modal over, whatever came up in between: a click meant for the
    // dialog must not land on the disabled owner.
    if (active) {
      BringToFront();
      // Wine shows a layered window that has just come up only once it is given its picture
      // again; a repaint posted earlier may have gone to a window not yet on the screen.
      PlatformKeyCapturePaintNow(FSceneHost.get());
    }
    // The system's own handling gives the window the keyboard.
    return false;
  }
  // Every key typed here is for the recorder: none reaches the scene or the system's default
  // handling (which would close the dialog on Alt+F4 or start a menu on Alt).
  if (AMessage.Msg >= WM_KEYFIRST_ && AMessage.Msg <= WM_KEYLAST_) {
    AMessage.Result = 0;
    return true;
  }
  return false;
}

// ---- Which key the user means ---------------------------------------------------------------

bool TSingleKeyCapture::IsModifier(int32_t AKey) {
  switch (AKey) {
    case 0x10: case 0x11: case 0x12:  // Shift, Ctrl, Alt as injected input may name them
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5:
    case 0x5B: case 0x5C:
      return true;
    default:
      return false;
  }
}

void TSingleKeyCapture::Reset() {
  std::fill(std::begin(FHeld), std::end(FHeld), uint8_t{0});
  FHeldCount = 0;
  FOtherKeyPressed = false;
}

bool TSingleKeyCapture::Event(int32_t AKey, int32_t AState, int32_t AExtended) {
  // Codes beyond the table name no key.
  if (AKey <= 0 || AKey > 254) return false;
  const auto index = static_cast<size_t>(AKey);
  const bool modifier = IsModifier(AKey);
  if (AState != 0) {
    if (!FHeld[index]) {
      if (FHeldCount == 0) FOtherKeyPressed = false;
      FHeld[index] = 1;
      ++FHeldCount;
    }
    if (modifier) return false;
    FOtherKeyPressed = true;
    FKey = AKey;
    FExtended = AExtended;
    return true;
  }
  // A release of a key that went down before capturing began (the Return that chose the
  // menu item) says nothing.
  if (!FHeld[index]) return false;
  FHeld[index] = 0;
  --FHeldCount;
  if (!modifier || FOtherKeyPressed) return false;
  FKey = AKey;
  FExtended = AExtended;
  return true;
}

// ---- The single-key dialog ------------------------------------------------------------------

TFrmSingleKey* FrmSingleKey = nullptr;

TFrmSingleKey::TFrmSingleKey(vcl::TComponent* AOwner, TKeyCaptureEnv AEnv)
    : TKeyCaptureForm(AOwner, std::move(AEnv), 470, 197) {
  Name = "FrmSingleKey";
  using namespace vg;
  ImageCombo = Root1->Add<TvgImage>();
  ImageCombo->Name = "ImageCombo";
  ImageCombo->SetAlign(vaClient);
  ImageCombo->HitTest = false;
  ImageCombo->WrapMode = vgImageStretch;
  ImageCombo->Bitmap = BackgroundPicture(470, 197);
  // Under the panel.
  Root1->InsertObject(0, Root1->RemoveObject(ImageCombo));
  KXStream1->SetBoundComponent(ImageCombo);

  BtnClose->SetPosition(424, 6);
  Label1->SetBounds(20, 45, 420, 34);
  Label1->SetText(SingleKeyPrompt);
  TextSingle = AddKeyBox("TextSingle");

  BtnClose->OnClick = [this](TvgObject* ASender) { BtnCloseClick(ASender); };
  kxHook->OnRecordKeyboardSingleKey = [this](int32_t Key, uint32_t ScanKey, int32_t AState, int32_t AKeyExtended,
                                             const std::string& SingleKeyString, bool& ABlocked) {
    kxHookRecordKeyboardSingleKey(Key, ScanKey, AState, AKeyExtended, SingleKeyString, ABlocked);
  };
  OnShow = [this](vcl::TComponent* ASender) { FormShow(ASender); };
  OnClose = [this](vcl::TComponent* ASender, vcl::TCloseAction& AAction) { FormClose(ASender, AAction); };
  AttachScene();
}

void TFrmSingleKey::SetSingleKey(const TSINGLEKEYINFO& AKey) {
  FSingleKey = AKey;
  ShowKeyBoxText(TextSingle, GetKeyDescription(FSingleKey.nKeyValue1, FSingleKey.nKey1Extended));
}

void TFrmSingleKey::FormShow(vcl::TComponent*) {
  ShownActive();
  FCapture.Reset();
  kxHook->RecordKeyboardSingleKey();
}

void TFrmSingleKey::FormClose(vcl::TComponent*, vcl::TCloseAction&) { kxHook->StopRecordKeyboardSingleKey(); }

void TFrmSingleKey::BtnCloseClick(vg::TvgObject*) { vgScene1->SetModalResult(vg::mrCancel); }

void TFrmSingleKey::ActiveChanged(bool AActive) {
  if (!Visible()) return;
  // Keys typed into another window are not for this dialog: recording stops while it is away
  // and starts afresh when it is back (what was held meanwhile may have come up unseen).
  if (AActive) {
    FCapture.Reset();
    kxHook->RecordKeyboardSingleKey();
  } else {
    kxHook->StopRecordKeyboardSingleKey();
  }
}

void TFrmSingleKey::kxHookRecordKeyboardSingleKey(int32_t Key, uint32_t, int32_t AState, int32_t AKeyExtended,
                                                  const std::string& SingleKeyString, bool&) {
  if (!FCapture.Event(Key, AState, AKeyExtended)) return;
  FSingleKey.nKeyValue1 = static_cast<uint16_t>(FCapture.Key());
  FSingleKey.nKey1Extended = static_cast<uint16_t>(FCapture.Extended());
  ShowKeyBoxText(TextSingle, SingleKeyString);
}

int RunSingleKeyDialog(vcl::TForm* AOwner, TSINGLEKEYINFO& AKey, const TKeyCaptureEnv& AEnv) {
  auto form = vcl::MakeForm<TFrmSingleKey>(AOwner, AEnv);
  FrmSingleKey = form.get();
  form->FCreateByOther = true;
  form->SetSingleKey(AKey);
  int result = vg::mrCancel;
  try {
    result = form->ShowModal() == vg::mrOk ? vg::mrOk : vg::mrCancel;
  } catch (...) {
    FrmSingleKey = nullptr;
    throw;
  }
  if (result == vg::mrOk) AKey = form->SingleKey();
  FrmSingleKey = nullptr;
  return result;
}

}  // namespace kovra
