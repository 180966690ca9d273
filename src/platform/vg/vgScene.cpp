/*
 * Keeps a tree of visual objects rooted at FRoot, lays it out, repaints its invalid rectangles
 * through a canvas, and routes mouse, wheel and key input to the hovered, captured or focused
 * object. It also runs hover hints as popups under the root, keeps the open popups in opening
 * order for key routing and outside-click closing, and builds the default style set. Layout
 * (styles first, then bounds) runs before every paint and hit test. Whoever removes a subtree must
 * call ForgetObjects, so the hover, press, focus, capture, hint and popup pointers never point
 * into freed objects.
 */
#include "platform/vg/vgScene.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/Forms.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgLang.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgShapes.h"

namespace vg {

namespace {
// True when AAncestor is AObject itself or any object up its Parent chain; a null AObject gives
// false.
bool IsInside(const TvgObject* AObject, const TvgObject* AAncestor) {
  for (const TvgObject* o = AObject; o; o = o->Parent())
    if (o == AAncestor) return true;
  return false;
}

// More rectangles than this are merged into one: painting a little more beats bookkeeping.
constexpr size_t kMaxInvalidRects = 8;
}  // namespace

// Scenes are found through the language listeners alone: a second list of them would let a
// change reach a scene twice, or miss one that the other list forgot.
void RetranslateScenes() { RetranslateAll(); }

namespace {
// Hands every text that AObject shows in the active language to the translation routine, so
// a collection running now records it: texts of hidden objects and the items a popup box
// can show too, since either may be on screen later. A control class that keeps translated
// texts of its own outside its text and its items has to be named here.
void OfferShownTexts(TvgObject& AObject) {
  TvgVisualObject* visual = AObject.AsVisual();
  if (!visual) return;
  if (visual->ShowHint && !visual->Hint.empty()) Translate(visual->Hint);
  if (auto* text = dynamic_cast<TvgText*>(visual)) {
    if (text->AutoTranslate) Translate(text->Text());
  } else if (auto* control = dynamic_cast<TvgTextControl*>(visual); control && control->AutoTranslate()) {
    Translate(control->Text());
    if (auto* box = dynamic_cast<TvgPopupBox*>(control))
      for (const std::string& item : box->Items()) Translate(item);
  }
}
}  // namespace

// Returns once the loop it hands ADone to stops; the callback runs TakeFocus on this host.
void TvgSceneHost::RunModal(const std::function<bool()>& ADone) {
  // The keyboard comes to this window once the forms behind it are disabled: disabling the
  // window that has it would otherwise take it away again.
  vcl::Application.ModalLoop(ADone, nullptr, [this] { TakeFocus(); });
}

// ---------------------------------------------------------------------------------------------
// TvgResources

TvgResources::TvgResources(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}
TvgResources::~TvgResources() = default;

// Names stay unique among the root's children: a style with a name already present replaces the
// old one. So at most one match exists, and the loop stops at the first. A nameless or null style
// is dropped, and the call returns null.
TvgObject* TvgResources::AddStyle(std::unique_ptr<TvgObject> AStyle) {
  if (!AStyle || AStyle->StyleName.empty()) return nullptr;
  for (size_t i = 0; i < FRoot.ChildrenCount(); ++i)
    if (FRoot.Child(i)->StyleName == AStyle->StyleName) {
      FRoot.RemoveObject(FRoot.Child(i));
      break;
    }
  return FRoot.AddObject(std::move(AStyle));
}

// Linear search by name; an empty name finds nothing, and AddStyle never files a nameless style
// anyway.
TvgObject* TvgResources::FindStyle(const std::string& AStyleName) const {
  if (AStyleName.empty()) return nullptr;
  for (size_t i = 0; i < FRoot.ChildrenCount(); ++i)
    if (FRoot.Child(i)->StyleName == AStyleName) return FRoot.Child(i);
  return nullptr;
}

namespace {
// Adds a T under AParent, named as a style element and, by default, aligned to fill its parent.
template <class T>
T* Element(TvgObject* AParent, const char* AStyleName, TvgAlign AAlign = vaClient) {
  T* e = AParent->Add<T>();
  e->StyleName = AStyleName;
  e->SetAlign(AAlign);
  return e;
}

// The layout that holds a style's elements; its StyleName is the key AddStyle and FindStyle use.
std::unique_ptr<TvgObject> StyleRoot(const char* AName) {
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = AName;
  return root;
}

// Each block builds one style root and passes its ownership to R. Colours carry alpha in their top
// byte.
void BuildDefaultStyles(TvgResources& R) {
  {
    auto s = StyleRoot("buttonstyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::LinearGradient(0xFFFDFDFD, 0xFFD8D8D8);
    bg->Stroke = TvgBrush::Solid(0xFF8A8A8A);
    bg->XRadius = bg->YRadius = 3;
    Element<TvgText>(s.get(), "text");
    R.AddStyle(std::move(s));
  }
  for (const char* name : {"labelstyle", "textcontrolstyle"}) {
    auto s = StyleRoot(name);
    Element<TvgText>(s.get(), "text")->HorzTextAlign = vgTextAlignNear;
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("bitmapstatebuttonstyle");
    Element<TvgText>(s.get(), "text");
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("popupboxstyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Stroke = TvgBrush::Solid(0xFF8A8A8A);
    bg->XRadius = bg->YRadius = 2;
    auto* arrow = Element<TvgPolygon>(s.get(), "arrow", vaRight);
    arrow->Points = {{0, 0.35f}, {1, 0.35f}, {0.5f, 0.7f}};
    arrow->Fill = TvgBrush::Solid(0xFF404040);
    arrow->SetWidth(8);
    arrow->SetPadding({2, 2, 5, 2});
    auto* text = Element<TvgText>(s.get(), "text");
    text->HorzTextAlign = vgTextAlignNear;
    text->SetPadding({4, 0, 0, 0});
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("popupboxitemstyle");
    auto* hot = Element<TvgRectangle>(s.get(), "selection");
    hot->Fill = TvgBrush::Solid(0xFFCDE4F7);
    hot->Stroke = TvgBrush::None();
    hot->SetVisible(false);
    Element<TvgText>(s.get(), "text")->HorzTextAlign = vgTextAlignNear;
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("popupliststyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Stroke = TvgBrush::Solid(0xFF8A8A8A);
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("listboxstyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::Solid(0xFFFFFFFF);
    bg->Stroke = TvgBrush::Solid(0xFF8A8A8A);
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("listboxitemstyle");
    auto* selection = Element<TvgRectangle>(s.get(), "selection");
    selection->Fill = TvgBrush::Solid(0xFFCDE4F7);
    selection->Stroke = TvgBrush::None();
    selection->SetVisible(false);
    auto* text = Element<TvgText>(s.get(), "text");
    text->HorzTextAlign = vgTextAlignNear;
    text->SetPadding({4, 0, 2, 0});
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("scrollbarstyle");
    auto* track = Element<TvgRectangle>(s.get(), "track");
    track->Fill = TvgBrush::Solid(0xFFF0F0F0);
    track->Stroke = TvgBrush::None();
    // The two thumb elements differ only in colour; both are left unaligned, and each is inset 2
    // on every side.
    for (auto [name, color] : {std::pair{"thumb", 0xFFC2C2C2u}, std::pair{"thumbpressed", 0xFF909090u}}) {
      auto* thumb = Element<TvgRectangle>(s.get(), name, vaNone);
      thumb->Fill = TvgBrush::Solid(color);
      thumb->Stroke = TvgBrush::None();
      thumb->XRadius = thumb->YRadius = 3;
      thumb->SetPadding({2, 2, 2, 2});
    }
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("groupboxstyle");
    auto* frame = Element<TvgRectangle>(s.get(), "frame");
    frame->Fill = TvgBrush::None();
    frame->Stroke = TvgBrush::Solid(0xFFB0B0B0);
    frame->XRadius = frame->YRadius = 3;
    frame->SetPadding({0, 7, 0, 0});
    auto* text = Element<TvgText>(s.get(), "text", vaNone);
    text->HorzTextAlign = vgTextAlignNear;
    text->SetBounds(8, 0, 200, 14);
    R.AddStyle(std::move(s));
  }
  {
    auto s = StyleRoot("messagepopupstyle");
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    // An alpha of 0xF0 leaves the box slightly see-through; the shadow effect is a child of the
    // background.
    bg->Fill = TvgBrush::Solid(0xF0FFFFFF);
    bg->Stroke = TvgBrush::Solid(0xFF4F4E4E);
    bg->XRadius = bg->YRadius = 4;
    bg->SetPadding({4, 4, 4, 4});
    bg->Add<TvgShadowEffect>();
    R.AddStyle(std::move(s));
  }
  // What stands on the message box: dark texts and the kit's buttons, the first one outlined.
  for (const char* name : {"messagecaptionstyle", "messagetextstyle"}) {
    auto s = StyleRoot(name);
    auto* text = Element<TvgText>(s.get(), "text");
    text->Fill = TvgBrush::Solid(0xFF1E1E1E);
    text->HorzTextAlign = vgTextAlignNear;
    R.AddStyle(std::move(s));
  }
  for (const char* name : {"messagebuttonstyle", "messagedefaultbuttonstyle"}) {
    auto s = StyleRoot(name);
    auto* bg = Element<TvgRectangle>(s.get(), "background");
    bg->Fill = TvgBrush::LinearGradient(0xFFFDFDFD, 0xFFD8D8D8);
    // The default button's style differs from the plain one only in this outline colour.
    bg->Stroke = TvgBrush::Solid(std::string(name) == "messagedefaultbuttonstyle" ? 0xFF2F7FD8 : 0xFF8A8A8A);
    bg->XRadius = bg->YRadius = 3;
    auto* hot = Element<TvgRectangle>(s.get(), "hot");
    hot->Fill = TvgBrush::LinearGradient(0xFFEAF4FD, 0xFFC4E0F8);
    hot->Stroke = TvgBrush::Solid(0xFF2F7FD8);
    hot->XRadius = hot->YRadius = 3;
    hot->SetVisible(false);
    auto* pressed = Element<TvgRectangle>(s.get(), "pressed");
    pressed->Fill = TvgBrush::LinearGradient(0xFFB8D6F2, 0xFFDCEBF8);
    pressed->Stroke = TvgBrush::Solid(0xFF2F7FD8);
    pressed->XRadius = pressed->YRadius = 3;
    pressed->SetVisible(false);
    Element<TvgText>(s.get(), "text")->Fill = TvgBrush::Solid(0xFF1E1E1E);
    R.AddStyle(std::move(s));
  }
}
}  // namespace

// The lambda runs on the first call only; every later call returns the same object, which is never
// deleted.
TvgResources& TvgResources::Default() {
  static TvgResources* resources = [] {
    auto* r = new TvgResources();  // lives as long as the process; scenes may outlive statics
    BuildDefaultStyles(*r);
    return r;
  }();
  return *resources;
}

// ---------------------------------------------------------------------------------------------
// TvgScene

TvgScene::TvgScene(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {
  // A language change retranslates the whole tree; the destructor removes this listener first.
  FLangListener = AddLangListener([this] { Retranslate(); });
}

// Teardown order matters. The listener goes first, so no retranslation reaches a half-destroyed
// tree. The hint is cancelled while its popup's parent tree still exists. FDestroying is set
// before the root goes, so InvalidateRect ignores the objects' repaint requests and ForgetObjects
// leaves the host's mouse capture alone.
TvgScene::~TvgScene() {
  RemoveLangListener(FLangListener);
  CancelHint();
  FDestroying = true;
  FOwnedRoot.reset();
  if (FRoot) FRoot->FScene = nullptr;  // an external root outlives us
  FRoot = nullptr;
}

// Clears every pointer into the old tree before FOwnedRoot's reassignment frees it. Styles and
// layout are redone at the next Layout.
void TvgScene::SetRoot(std::unique_ptr<TvgVisualObject> ARoot) {
  CancelHint();
  if (FRoot) FRoot->FScene = nullptr;
  FHovered = FCaptured = FFocused = FPressed = nullptr;
  FOwnedRoot = std::move(ARoot);
  FRoot = FOwnedRoot.get();
  if (FRoot) FRoot->FScene = this;
  FNeedsStyle = FNeedsLayout = true;
  InvalidateAll();
}

// The scene does not own ARoot; resetting FOwnedRoot frees a previously owned root. Pointers into
// the old tree are cleared for the same reason as in SetRoot.
void TvgScene::SetExternalRoot(TvgVisualObject* ARoot) {
  CancelHint();
  if (FRoot) FRoot->FScene = nullptr;
  FHovered = FCaptured = FFocused = FPressed = nullptr;
  FOwnedRoot.reset();
  FRoot = ARoot;
  if (FRoot) FRoot->FScene = this;
  FNeedsStyle = FNeedsLayout = true;
  InvalidateAll();
}

// Walks the whole tree with StyleLookup(true), where Layout's pass uses false, then lays out and
// repaints everything.
void TvgScene::SetStyle(TvgResources* AStyle) {
  FStyle = AStyle;
  if (FRoot) {
    std::function<void(TvgObject*)> force = [&](TvgObject* o) {
      o->StyleLookup(true);
      for (size_t i = 0; i < o->ChildrenCount(); ++i) force(o->Child(i));
    };
    force(FRoot);
  }
  NeedLayout();
  InvalidateAll();
}

// An unchanged size does nothing, and negative sizes become 0. Pending rectangles are dropped,
// because they were clipped to the old size, before InvalidateAll.
void TvgScene::SetSize(float AWidth, float AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = std::max(AWidth, 0.0f);
  FHeight = std::max(AHeight, 0.0f);
  FInvalid.clear();
  NeedLayout();
  InvalidateAll();
}

// Disabling cancels the hint and any press and capture: input handlers return early while
// disabled, so the release that would end them never arrives.
void TvgScene::SetEnabled(bool AEnabled) {
  if (FEnabled == AEnabled) return;
  if (!AEnabled) {
    CancelHint();
    CancelMode();
  }
  FEnabled = AEnabled;
}

// The host's canvas when it offers one; otherwise a null canvas, made on first need and kept.
TvgCanvas& TvgScene::MeasureCanvas() {
  if (FHost)
    if (TvgCanvas* c = FHost->MeasureCanvas()) return *c;
  if (!FOwnMeasure) FOwnMeasure = std::make_unique<TvgNullCanvas>();
  return *FOwnMeasure;
}

// Only the first request after a Layout notifies the host; later ones fold into it until Layout
// clears the flag.
void TvgScene::NeedLayout() {
  if (FNeedsLayout) return;
  FNeedsLayout = true;
  if (FHost) FHost->InvalidateScene();
}

void TvgScene::NeedStyleLookup() {
  FNeedsStyle = true;
  NeedLayout();
}

// Depth first, each parent before its children, so a child's lookup sees what its parent's style
// just added.
void TvgScene::ApplyStyles(TvgObject* AObject) {
  AObject->StyleLookup(false);
  for (size_t i = 0; i < AObject->ChildrenCount(); ++i) ApplyStyles(AObject->Child(i));
}

// Does nothing without a root. The flag is cleared before each pass, so a lookup that needs
// another round sets it again. After four rounds it may still be set, and is retried at the next
// Layout. The root then takes the whole scene's box.
void TvgScene::Layout() {
  if (!FRoot) return;
  // A style can hold controls that need styles of their own; a few rounds settle it.
  for (int round = 0; FNeedsStyle && round < 4; ++round) {
    FNeedsStyle = false;
    ApplyStyles(FRoot);
  }
  if (FNeedsLayout) {
    FRoot->SetBounds(0, 0, FWidth, FHeight);
    FRoot->RealignTree();
    FNeedsLayout = false;
  }
}

// Clipped to the scene first. Rectangles that touch, sharing just an edge included, are merged.
// For example, {0,0,10,10} and {10,0,20,10} become {0,0,20,10}. After each merge the scan
// restarts, since the grown rectangle may now touch one it already passed. The host hears of it
// only when the list goes from empty to non-empty, since Paint empties it.
void TvgScene::InvalidateRect(const TvgRect& ARect) {
  TvgRect r = ARect.Intersect({0, 0, FWidth, FHeight});
  if (r.IsEmpty() || FDestroying) return;
  bool wasEmpty = FInvalid.empty();
  // Merge with every rectangle it touches, until it touches none.
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < FInvalid.size(); ++i) {
      const TvgRect& o = FInvalid[i];
      if (o.Left <= r.Right && r.Left <= o.Right && o.Top <= r.Bottom && r.Top <= o.Bottom) {
        r = r.Union(o);
        FInvalid.erase(FInvalid.begin() + static_cast<std::ptrdiff_t>(i));
        merged = true;
        break;
      }
    }
  }
  FInvalid.push_back(r);
  if (FInvalid.size() > kMaxInvalidRects) {
    TvgRect all = InvalidBounds();
    FInvalid.assign(1, all);
  }
  if (wasEmpty && FHost) FHost->InvalidateScene();
}

// The union of the pending rectangles, the one rectangle they collapse to past kMaxInvalidRects.
TvgRect TvgScene::InvalidBounds() const {
  TvgRect r;
  for (auto& i : FInvalid) r = r.Union(i);
  return r;
}

// Pending rectangles never touch one another, since InvalidateRect merges any that do, so this sum
// counts no area twice.
float TvgScene::InvalidArea() const {
  float a = 0;
  for (auto& i : FInvalid) a += i.Width() * i.Height();
  return a;
}

// The list is swapped out before painting, so invalidations made while painting wait for the next
// Paint. Returns the union of what was painted.
TvgRect TvgScene::Paint(TvgCanvas& ACanvas) {
  Layout();
  std::vector<TvgRect> rects;
  rects.swap(FInvalid);
  TvgRect bounds;
  for (auto& r : rects) {
    PaintRect(ACanvas, r);
    bounds = bounds.Union(r);
  }
  return bounds;
}

// Each rectangle is cleared, then filled with Fill unless the scene is transparent, then the tree
// is drawn under it. The root always sits at (0, 0), whatever its own X and Y.
void TvgScene::PaintRect(TvgCanvas& ACanvas, const TvgRect& ARect) {
  Layout();
  TvgRect clip = ARect.Intersect({0, 0, FWidth, FHeight});
  if (clip.IsEmpty()) return;
  ACanvas.PushClip(clip);
  ACanvas.ClearRect(clip);
  if (!Transparency) ACanvas.FillRect(clip, 0, 0, Fill, 1);
  if (FRoot) PaintObject(ACanvas, FRoot, {0, 0}, 1, clip, true);
  ACanvas.PopClip();
}

// Opacity multiplies down the tree: a child of opacity 0.5 in a parent painted at 0.8 paints at
// 0.4, and at 0.24 when it is disabled. Effect children paint before the object, and the effect
// extent widens the box tested against the clip. Children are visited even when the object's own
// box misses the clip, unless ClipChildren cuts them off. Children shown in a scene of their own,
// such as popups, are skipped.
void TvgScene::PaintObject(TvgCanvas& ACanvas, TvgVisualObject* AObject, TvgPoint AOrigin, float AOpacity,
                           const TvgRect& AClip, bool AIsRoot) {
  if (!AObject->Visible()) return;
  float opacity = AOpacity * AObject->Opacity();
  // Disabled controls look faded; their children fade with them.
  if (!AObject->Enabled()) opacity *= 0.6f;
  if (opacity <= 0) return;
  TvgPoint pos = AIsRoot ? TvgPoint{0, 0} : TvgPoint{AOrigin.X + AObject->X(), AOrigin.Y + AObject->Y()};
  TvgRect rect = TvgRect::FromSize(pos.X, pos.Y, AObject->Width(), AObject->Height());
  if (rect.Inflate(AObject->EffectExtent()).Intersects(AClip)) {
    TvgPoint radius = AObject->ShapeRadius();
    for (size_t i = 0; i < AObject->ChildrenCount(); ++i)
      if (auto* effect = dynamic_cast<TvgEffect*>(AObject->Child(i)))
        effect->PaintEffect(ACanvas, rect, radius.X, radius.Y, opacity);
    AObject->Paint(ACanvas, rect, opacity);
  }
  TvgRect clip = AClip;
  if (AObject->ClipChildren) {
    clip = AClip.Intersect(rect);
    if (clip.IsEmpty()) return;
    ACanvas.PushClip(clip);
  }
  for (size_t i = 0; i < AObject->ChildrenCount(); ++i) {
    TvgVisualObject* v = AObject->Child(i)->AsVisual();
    if (v && v->ShownInParentScene()) PaintObject(ACanvas, v, pos, opacity, clip, false);
  }
  if (AObject->ClipChildren) ACanvas.PopClip();
}

// ---------------------------------------------------------------------------------------------
// Input

TvgVisualObject* TvgScene::ObjectAtPoint(TvgPoint APoint) {
  if (!FRoot) return nullptr;
  Layout();
  return FRoot->HitTestAt(APoint, {0, 0}, 1, true);
}

// MouseLeave and MouseEnter handlers may hover something else. The FHovered == AObject checks keep
// a stale enter or hint from following.
void TvgScene::SetHovered(TvgVisualObject* AObject) {
  if (FHovered == AObject) return;
  TvgVisualObject* old = FHovered;
  FHovered = AObject;
  if (old) old->MouseLeave();
  if (FHovered == AObject && AObject) AObject->MouseEnter();
  if (FHovered == AObject) StartHint();
}

// The walk stops at the root even when the root has a parent. The nearest object with a hint wins;
// if it has ShowHint off, no hint shows, and objects further up are not tried. Moving within the
// same owner while its timer or popup runs keeps them.
void TvgScene::StartHint() {
  // The hint of the object under the pointer, or of the nearest one around it that has one.
  TvgVisualObject* owner = nullptr;
  for (TvgObject* o = FHovered; o && !owner; o = o->Parent()) {
    TvgVisualObject* v = o->AsVisual();
    if (v && !v->Hint.empty()) owner = v;
    if (o == FRoot) break;
  }
  if (owner && !owner->ShowHint) owner = nullptr;
  if (owner == FHintObject && (FHintTimer || FHintPopup)) return;
  CancelHint();
  if (!owner || !FEnabled || FDestroying) return;
  FHintObject = owner;
  FHintTimer = vcl::WidgetSet().StartTimer(HintPause, [this] { ShowHintNow(); });
}

// The timer is stopped here, so it fires once. The popup is a child of the root and is removed
// again by CancelHint. Its size is the text's extent, rounded up, plus 10 by 6: text of 53.2 x
// 14.6 gives a 64 x 21 popup.
void TvgScene::ShowHintNow() {
  if (FHintTimer) vcl::WidgetSet().StopTimer(FHintTimer);
  FHintTimer = 0;
  if (!FHintObject || !FRoot || FHintPopup) return;
  FHintText = SceneTranslate(FHintObject->Hint);
  auto* popup = FRoot->Add<TvgPopup>();
  popup->Name = "Hint";
  popup->Placement = vgPlacementMouse;
  // Below the pointer's arrow, as the system's tooltips sit.
  popup->VerticalOffset = 20;
  popup->StaysOpen = true;
  popup->HitTest = false;
  auto* back = popup->Add<TvgRectangle>();
  back->SetAlign(vaClient);
  back->HitTest = false;
  back->Fill = TvgBrush::Solid(0xFFFFFFE1);
  back->Stroke = TvgBrush::Solid(0xFF767676);
  auto* text = back->Add<TvgText>();
  text->SetAlign(vaClient);
  text->HitTest = false;
  text->AutoTranslate = false;
  text->SetText(FHintText);
  const TvgSize size = MeasureCanvas().MeasureText(FHintText, text->Font, 0, false);
  popup->SetSize(std::ceil(size.Width) + 10, std::ceil(size.Height) + 6);
  FHintPopup = popup;
  popup->Popup();
}

// FHintPopup is cleared before the popup is closed and removed, so a CancelHint reached again
// through ForgetObjects during RemoveObject finds nothing to remove twice.
void TvgScene::CancelHint() {
  if (FHintTimer) vcl::WidgetSet().StopTimer(FHintTimer);
  FHintTimer = 0;
  FHintObject = nullptr;
  FHintText.clear();
  if (TvgPopup* popup = FHintPopup) {
    FHintPopup = nullptr;
    popup->SetIsOpen(false);
    if (TvgObject* parent = popup->Parent()) parent->RemoveObject(popup);
  }
}

// Disabled objects under the pointer count as nothing. Moves go to the captured object even when
// the pointer is off it, in its local coordinates.
void TvgScene::MouseMove(TvgShiftState AShift, float AX, float AY) {
  if (!FEnabled) return;
  TvgVisualObject* over = ObjectAtPoint({AX, AY});
  if (over && !over->AbsoluteEnabled()) over = nullptr;
  // While an object holds the capture it alone is hovered, and only while the pointer is on it.
  if (FCaptured) over = over == FCaptured ? FCaptured : nullptr;
  SetHovered(over);
  TvgVisualObject* target = FCaptured ? FCaptured : FHovered;
  if (!target) return;
  TvgPoint local = target->SceneToLocal({AX, AY});
  target->MouseMove(AShift, local.X, local.Y);
}

// Auto popups close before the click is handled, and a press on empty space may start a window
// drag. Focus is set before capture. Enter and focus handlers can remove the object, which the
// FHovered check catches. A double click fires only if the press handler left FPressed in place.
void TvgScene::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  if (!FEnabled) return;
  CancelHint();
  TvgVisualObject* over = ObjectAtPoint({AX, AY});
  // Open popups close on a click elsewhere; a click on a popup's opener toggles it there.
  CloseAutoPopups(over);
  if (!over) {
    if (AButton == mbLeft && AllowDrag && FHost) FHost->BeginWindowDrag();
    return;
  }
  // A disabled object swallows the press: it neither reacts nor lets the window move.
  if (!over->AbsoluteEnabled()) return;
  SetHovered(over);
  if (over->CanFocus) SetFocused(over);
  if (FHovered != over) return;  // a handler removed it
  Capture(over);
  FPressed = over;
  TvgPoint local = over->SceneToLocal({AX, AY});
  over->MouseDown(AButton, AShift, local.X, local.Y);
  if ((AShift & ssDouble) && FPressed == over) over->DblClick();
}

// The captured object gets the release, otherwise the object under the pointer, in local
// coordinates even when the pointer has left it.
void TvgScene::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  if (!FEnabled) return;
  TvgVisualObject* target = FCaptured;
  TvgVisualObject* over = ObjectAtPoint({AX, AY});
  if (over && !over->AbsoluteEnabled()) over = nullptr;
  if (!target) target = over;
  if (FCaptured) SetHovered(over == FCaptured ? FCaptured : nullptr);
  // Not pressed any more before the capture goes, so losing it cancels nothing.
  FPressed = nullptr;
  ReleaseCapture();
  if (target) {
    TvgPoint local = target->SceneToLocal({AX, AY});
    target->MouseUp(AButton, AShift, local.X, local.Y);
  }
  // The object under the pointer is hovered again now that the capture is gone.
  if (FEnabled) {
    TvgVisualObject* now = ObjectAtPoint({AX, AY});
    SetHovered(now && now->AbsoluteEnabled() ? now : nullptr);
  }
}

// While an object holds the capture, the pointer leaving the window does not unhover it.
void TvgScene::MouseLeave() {
  if (!FCaptured) SetHovered(nullptr);
}

// Disabled objects are passed over without ending the walk. The walk stops at the root, so the
// wheel never reaches a scene the root is parented into.
bool TvgScene::MouseWheel(TvgShiftState AShift, int AWheelDelta, float AX, float AY) {
  if (!FEnabled) return false;
  TvgVisualObject* over = ObjectAtPoint({AX, AY});
  bool handled = false;
  // Up the tree until someone scrolls.
  for (TvgObject* o = over; o && !handled; o = o->Parent()) {
    TvgVisualObject* v = o->AsVisual();
    if (!v || !v->AbsoluteEnabled()) continue;
    v->MouseWheel(AShift, AWheelDelta, handled);
    if (o == FRoot) break;
  }
  return handled;
}

// Popups stay in opening order, so the reverse walk finds the newest first. Popups that stay open,
// such as hints, are passed over. Of the others, only the newest gets the key: a key-taking one
// swallows every key into its own scene. Any other closes on Escape and lets other keys through.
void TvgScene::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  if (!FEnabled) return;
  CancelHint();
  // The newest menu or list open over the window has the keys before any control: such a
  // popup leaves the keyboard with the window. A menu takes them all; a list closes on Escape,
  // which the focused control might otherwise keep to itself.
  for (auto it = FPopups.rbegin(); it != FPopups.rend(); ++it) {
    TvgPopup* popup = *it;
    if (popup->StaysOpen) continue;
    if (popup->TakesKeys && popup->PopupScene()) {
      popup->PopupScene()->KeyDown(AKey, AKeyChar, AShift);
      AKey = 0;
      AKeyChar = 0;
      return;
    }
    if (AKey != vgKeyEscape) break;
    AKey = 0;
    popup->SetIsOpen(false);
    return;
  }
  TvgVisualObject* focused = FFocused && FFocused->AbsoluteEnabled() ? FFocused : nullptr;
  if (focused) focused->KeyDown(AKey, AKeyChar, AShift);
  // Keys nobody took go to the root (a popup closes on Escape).
  if (AKey != 0 && FRoot && FRoot != focused) FRoot->KeyDown(AKey, AKeyChar, AShift);
}

// Only the focused object hears releases; the root and popups never do.
void TvgScene::KeyUp(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  if (!FEnabled || !FFocused || !FFocused->AbsoluteEnabled()) return;
  FFocused->KeyUp(AKey, AKeyChar, AShift);
}

// FPressed is cleared before the capture goes, as in MouseUp, and the pressed object is then told
// its press was cancelled.
void TvgScene::CancelMode() {
  TvgVisualObject* pressed = FPressed;
  FPressed = nullptr;
  ReleaseCapture();
  if (pressed) pressed->CancelMode();
  SetHovered(nullptr);
}

// DoExit or Repaint handlers may move focus again; the FFocused check keeps DoEnter from reaching
// an object that no longer has it.
void TvgScene::SetFocused(TvgVisualObject* AObject) {
  if (FFocused == AObject) return;
  TvgVisualObject* old = FFocused;
  FFocused = AObject;
  if (old) {
    old->DoExit();
    old->Repaint();
  }
  if (AObject && FFocused == AObject) {
    AObject->DoEnter();
    AObject->Repaint();
  }
}

// Fills ARect with the caret in scene coordinates. Returns false, leaving ARect alone, unless the
// focused object is a text input that is enabled and visible.
bool TvgScene::FocusedCaret(TvgRect& ARect) {
  auto* input = dynamic_cast<TvgTextInput*>(FFocused);
  if (!input || !FFocused->AbsoluteEnabled() || !FFocused->AbsoluteVisible()) return false;
  Layout();
  const TvgPoint origin = FFocused->AbsolutePosition();
  ARect = input->CaretRect().Offset(origin.X, origin.Y);
  return true;
}

// Capturing null also releases the host's mouse capture.
void TvgScene::Capture(TvgVisualObject* AObject) {
  FCaptured = AObject;
  if (FHost) FHost->SetMouseCapture(AObject != nullptr);
}

void TvgScene::ReleaseCapture() {
  if (!FCaptured) return;
  FCaptured = nullptr;
  if (FHost) FHost->SetMouseCapture(false);
}

// Stored on the scene, passed to the form when the scene has one, then announced.
void TvgScene::SetModalResult(int AModalResult) {
  ModalResult = AModalResult;
  if (FForm) FForm->ModalResult = AModalResult;
  if (OnModalResult) OnModalResult(this, AModalResult);
}

// No duplicates, and each new popup is appended, so the newest is last, which KeyDown relies on.
void TvgScene::PopupOpened(TvgPopup* APopup) {
  if (std::find(FPopups.begin(), FPopups.end(), APopup) == FPopups.end()) FPopups.push_back(APopup);
}

void TvgScene::PopupClosed(TvgPopup* APopup) { FPopups.erase(std::remove(FPopups.begin(), FPopups.end(), APopup), FPopups.end()); }

// Iterates a copy, because closing one popup may change FPopups; any popup removed meanwhile is
// skipped. A click on a popup's parent or placement target leaves that popup open.
void TvgScene::CloseAutoPopups(TvgVisualObject* AClicked) {
  auto popups = FPopups;
  for (TvgPopup* p : popups) {
    if (std::find(FPopups.begin(), FPopups.end(), p) == FPopups.end()) continue;
    bool opener = AClicked && (AClicked == p->Parent() || AClicked == p->PlacementTarget);
    if (!p->StaysOpen && !opener) p->SetIsOpen(false);
  }
}

// Children that are roots of their own scenes are skipped. Clearing FNeedsLayout first makes
// NeedLayout notify the host even when a layout was already pending.
void TvgScene::Retranslate() {
  if (FRoot) {
    // Painting asks for the translations only later, after a collection for the translation
    // editor has ended: the texts are offered while the collection still runs.
    const bool collecting = IsCollectingTexts();
    std::function<void(TvgObject*)> visit = [&](TvgObject* o) {
      o->LanguageChanged();
      if (collecting) OfferShownTexts(*o);
      for (size_t i = 0; i < o->ChildrenCount(); ++i) {
        // An open popup is the root of a scene of its own, which listens itself.
        TvgObject* child = o->Child(i);
        if (!child->IsSceneRoot()) visit(child);
      }
    };
    visit(FRoot);
  }
  FNeedsLayout = false;
  NeedLayout();
  InvalidateAll();
}

// Clears every pointer that lies within the subtree AObject, which is going away. An external root
// is forgotten here; an owned one stays until SetRoot or the destructor frees it.
void TvgScene::ForgetObjects(TvgObject* AObject) {
  if ((FHintObject && IsInside(FHintObject, AObject)) || (FHintPopup && IsInside(FHintPopup, AObject))) {
    // A hint popup going with its subtree is not removed a second time.
    if (FHintPopup && IsInside(FHintPopup, AObject)) FHintPopup = nullptr;
    CancelHint();
  }
  if (FHovered && IsInside(FHovered, AObject)) FHovered = nullptr;
  if (FPressed && IsInside(FPressed, AObject)) FPressed = nullptr;
  if (FFocused && IsInside(FFocused, AObject)) FFocused = nullptr;
  if (FCaptured && IsInside(FCaptured, AObject)) {
    FCaptured = nullptr;
    if (FHost && !FDestroying) FHost->SetMouseCapture(false);
  }
  FPopups.erase(std::remove_if(FPopups.begin(), FPopups.end(), [&](TvgPopup* p) { return IsInside(p, AObject); }),
                FPopups.end());
  if (AObject == FRoot && !FOwnedRoot) FRoot = nullptr;
}

}  // namespace vg
