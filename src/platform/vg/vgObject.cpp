/*
 * Builds the scene object tree and the behaviour shared by visual objects. TvgObject owns its
 * children through unique_ptr and keeps a raw parent pointer; the scene is found by walking up to
 * the nearest object that has one. Insert and remove keep parent pointers, ChildrenChanged,
 * repaint and the scene's records in step. TvgVisualObject adds bounds, alignment and padding,
 * visibility, opacity and enabled flags combined up to the scene root, and a form-style Realign
 * for aligned children. It also adds hit testing from the top-most child down, and input handlers
 * that fire the On* events. Also here are a global translator hook and soft-edged shadow and glow
 * effects.
 */
#include "platform/vg/vgObject.h"

#include <algorithm>
#include <cmath>

#include "platform/vg/vgLang.h"
#include "platform/vg/vgScene.h"

namespace vg {

namespace {
// A function-local static, replaced through SetSceneTranslator.
TvgTranslator& Translator() {
  static TvgTranslator translator;
  return translator;
}
}  // namespace

void SetSceneTranslator(TvgTranslator ATranslator) {
  Translator() = std::move(ATranslator);
  // Scenes already shown are retranslated so their text picks up the new translator.
  RetranslateScenes();
}

std::string SceneTranslate(const std::string& AText) {
  // Empty text is returned as is, without calling any translator; with no translator set,
  // Translate is used.
  if (AText.empty()) return AText;
  if (Translator()) return Translator()(AText);
  return Translate(AText);
}

// ---------------------------------------------------------------------------------------------
// TvgObject

TvgObject::TvgObject(const TvgObject& AOther)
    : Name(AOther.Name), StyleName(AOther.StyleName), Tag(AOther.Tag) {}

TvgObject::~TvgObject() {
  // Children go first, while this object is still whole, so they can still find the scene.
  while (!FChildren.empty()) FChildren.pop_back();
  if (TvgScene* scene = Scene()) scene->ForgetObjects(this);
}

TvgObject* TvgObject::AddObject(std::unique_ptr<TvgObject> AObject) {
  return InsertObject(FChildren.size(), std::move(AObject));
}

// A null object yields nullptr. The index is clamped to the end, so index 99 with 3 children
// appends.
TvgObject* TvgObject::InsertObject(size_t AIndex, std::unique_ptr<TvgObject> AObject) {
  if (!AObject) return nullptr;
  if (AObject->FParent) {
    // Already owned by a parent: two owners would free it twice. Move objects with
    // RemoveObject followed by AddObject.
    (void)AObject.release();
    return nullptr;
  }
  TvgObject* raw = AObject.get();
  raw->FParent = this;
  FChildren.insert(FChildren.begin() + static_cast<std::ptrdiff_t>(std::min(AIndex, FChildren.size())),
                   std::move(AObject));
  ChildrenChanged();
  if (TvgScene* scene = Scene()) {
    // Style lookup and repaint happen only once the object is in a scene.
    scene->NeedStyleLookup();
    if (TvgVisualObject* v = raw->AsVisual()) v->Repaint();
    // An effect (a selection mark moved onto a picture) draws around its parent.
    else if (TvgVisualObject* owner = AsVisual(); owner && dynamic_cast<TvgEffect*>(raw)) owner->Repaint();
  }
  return raw;
}

// An object that is not a direct child yields nullptr and nothing changes.
std::unique_ptr<TvgObject> TvgObject::RemoveObject(TvgObject* AObject) {
  auto it = std::find_if(FChildren.begin(), FChildren.end(), [&](auto& c) { return c.get() == AObject; });
  if (it == FChildren.end()) return nullptr;
  // Repaint and ForgetObjects run while the object is still attached, because only then do Scene()
  // and its absolute rect reach the scene.
  if (TvgScene* scene = Scene()) {
    if (TvgVisualObject* v = AObject->AsVisual()) v->Repaint();
    // Still a child here, so the parent's repaint covers what the effect drew.
    else if (TvgVisualObject* owner = AsVisual(); owner && dynamic_cast<TvgEffect*>(AObject)) owner->Repaint();
    scene->ForgetObjects(AObject);
  }
  // Ownership passes to the caller. The cleared parent pointer lets the object be added again
  // elsewhere.
  std::unique_ptr<TvgObject> result = std::move(*it);
  FChildren.erase(it);
  result->FParent = nullptr;
  ChildrenChanged();
  return result;
}

// Each child goes through RemoveObject so it gets the same notifications, and it is destroyed when
// the returned pointer is dropped.
void TvgObject::DeleteChildren() {
  while (!FChildren.empty()) RemoveObject(FChildren.back().get());
}

size_t TvgObject::IndexOf(const TvgObject* AObject) const {
  for (size_t i = 0; i < FChildren.size(); ++i)
    if (FChildren[i].get() == AObject) return i;
  // Only direct children are searched; size_t(-1) means not found.
  return static_cast<size_t>(-1);
}

// Searches depth-first, this object first; an empty name never matches.
TvgObject* TvgObject::FindName(const std::string& AName) {
  if (AName.empty()) return nullptr;
  if (Name == AName) return this;
  for (auto& c : FChildren)
    if (TvgObject* found = c->FindName(AName)) return found;
  return nullptr;
}

// Unlike FindName, this object itself is not checked. Each child is tested before its own subtree,
// then the next child.
TvgObject* TvgObject::FindStyleName(const std::string& AStyleName) {
  if (AStyleName.empty()) return nullptr;
  for (auto& c : FChildren) {
    if (c->StyleName == AStyleName) return c.get();
    if (TvgObject* found = c->FindStyleName(AStyleName)) return found;
  }
  return nullptr;
}

TvgScene* TvgObject::Scene() const {
  for (const TvgObject* o = this; o; o = o->FParent)
    if (o->FScene) return o->FScene;
  return nullptr;
}

// CloneSelf copies this object's fields. A control's clone skips its style elements, while a clone
// made inside a style copies every child.
std::unique_ptr<TvgObject> TvgObject::Clone() const {
  auto copy = CloneSelf();
  for (auto& c : FChildren) {
    if (c->FIsStyleElement && !FIsStyleElement) continue;
    auto child = c->Clone();
    child->FParent = copy.get();
    copy->FChildren.push_back(std::move(child));
  }
  return copy;
}

void TvgObject::MarkStyleElements(bool AValue) {
  FIsStyleElement = AValue;
  for (auto& c : FChildren) c->MarkStyleElements(AValue);
}

// ---------------------------------------------------------------------------------------------
// Effects

namespace {
// Soft edges without an off-screen blur: a few widening, fainter outlines.
void PaintSoftRect(TvgCanvas& ACanvas, const TvgRect& ARect, float ARX, float ARY, TvgColor AColor, float ABlur,
                   float AOpacity) {
  // Paints four fills, largest first, each at a quarter of the opacity, so the overlapping middle
  // builds up and the rim stays faint. For example, blur 8 gives grows of 4, 2, 0 and −2.
  constexpr int kSteps = 4;
  // Below half a pixel of blur, a single solid fill is painted.
  if (ABlur <= 0.5f) {
    ACanvas.FillRect(ARect, ARX, ARY, TvgBrush::Solid(AColor), AOpacity);
    return;
  }
  for (int i = kSteps; i >= 1; --i) {
    float grow = ABlur * static_cast<float>(i) / kSteps - ABlur / 2;
    ACanvas.FillRect(ARect.Inflate(grow), ARX + std::max(grow, 0.0f), ARY + std::max(grow, 0.0f),
                     TvgBrush::Solid(AColor), AOpacity / kSteps);
  }
}
}  // namespace

// How far past the bounds the shadow can paint: offset plus blur plus 1. EffectExtent uses it to
// size repaints.
float TvgShadowEffect::Extent() const { return Distance + Softness * 10 + 1; }

void TvgShadowEffect::PaintEffect(TvgCanvas& ACanvas, const TvgRect& ARect, float ARadiusX, float ARadiusY,
                                  float AOpacity) const {
  if (!Enabled) return;
  constexpr float kPi = 3.14159265f;
  // Direction is in degrees: 0 shifts by Distance along x, and 90 shifts by Distance along y.
  float dx = Distance * std::cos(Direction * kPi / 180), dy = Distance * std::sin(Direction * kPi / 180);
  PaintSoftRect(ACanvas, ARect.Offset(dx, dy), ARadiusX, ARadiusY, ShadowColor, Softness * 10, AOpacity * Opacity);
}

float TvgGlowEffect::Extent() const { return Softness * 10 + 1; }

void TvgGlowEffect::PaintEffect(TvgCanvas& ACanvas, const TvgRect& ARect, float ARadiusX, float ARadiusY,
                                float AOpacity) const {
  if (!Enabled) return;
  float blur = Softness * 10;
  // The glow is centred on the rect, widened by half the blur on each side, with its corner radii
  // grown to match.
  PaintSoftRect(ACanvas, ARect.Inflate(blur / 2), ARadiusX + blur / 2, ARadiusY + blur / 2, GlowColor, blur,
                AOpacity * Opacity);
}

// ---------------------------------------------------------------------------------------------
// TvgVisualObject

TvgVisualObject::TvgVisualObject(const TvgVisualObject& AOther)
    : TvgObject(AOther),
      HitTest(AOther.HitTest),
      ClipChildren(AOther.ClipChildren),
      CanFocus(AOther.CanFocus),
      Hint(AOther.Hint),
      ShowHint(AOther.ShowHint),
      OnClick(AOther.OnClick),
      OnDblClick(AOther.OnDblClick),
      OnMouseDown(AOther.OnMouseDown),
      OnMouseUp(AOther.OnMouseUp),
      OnMouseMove(AOther.OnMouseMove),
      OnMouseWheel(AOther.OnMouseWheel),
      OnKeyDown(AOther.OnKeyDown),
      OnKeyUp(AOther.OnKeyUp),
      OnMouseEnter(AOther.OnMouseEnter),
      OnMouseLeave(AOther.OnMouseLeave),
      OnEnter(AOther.OnEnter),
      OnExit(AOther.OnExit),
      FBounds(AOther.FBounds),
      FAlign(AOther.FAlign),
      FPadding(AOther.FPadding),
      FMargins(AOther.FMargins),
      FVisible(AOther.FVisible),
      FOpacity(AOther.FOpacity),
      FEnabled(AOther.FEnabled) {}

void TvgVisualObject::SetBounds(float AX, float AY, float AWidth, float AHeight) {
  // Negative sizes become 0. Repaint runs before and after the change so both the old and the new
  // area are invalidated.
  TvgRect r = TvgRect::FromSize(AX, AY, std::max(AWidth, 0.0f), std::max(AHeight, 0.0f));
  if (r == FBounds) return;
  bool resized = r.Width() != FBounds.Width() || r.Height() != FBounds.Height();
  Repaint();
  FBounds = r;
  Repaint();
  // A new size moves aligned children; a new place of an aligned object is the parent's job.
  if (resized || FAlign != vaNone) NeedRealign();
}

void TvgVisualObject::SetAlign(TvgAlign AAlign) {
  if (FAlign == AAlign) return;
  FAlign = AAlign;
  NeedRealign();
}

void TvgVisualObject::SetPadding(const TvgBounds& APadding) {
  if (FPadding == APadding) return;
  FPadding = APadding;
  NeedRealign();
}

void TvgVisualObject::SetMargins(const TvgBounds& AMargins) {
  if (FMargins == AMargins) return;
  FMargins = AMargins;
  NeedRealign();
}

// Repaint does nothing while the object is hidden, so when hiding it runs before the flag changes,
// and when showing it runs after. A hidden object is forgotten by the scene.
void TvgVisualObject::SetVisible(bool AVisible) {
  if (FVisible == AVisible) return;
  if (!AVisible) Repaint();
  FVisible = AVisible;
  if (AVisible) Repaint();
  if (!AVisible)
    if (TvgScene* scene = Scene()) scene->ForgetObjects(this);
  NeedRealign();
}

void TvgVisualObject::SetOpacity(float AOpacity) {
  // The value is clamped before the comparison, so setting an out-of-range value twice does
  // nothing the second time.
  AOpacity = std::clamp(AOpacity, 0.0f, 1.0f);
  if (FOpacity == AOpacity) return;
  FOpacity = AOpacity;
  Repaint();
}

void TvgVisualObject::SetEnabled(bool AEnabled) {
  if (FEnabled == AEnabled) return;
  FEnabled = AEnabled;
  if (!AEnabled)
    if (TvgScene* scene = Scene()) scene->ForgetObjects(this);
  Repaint();
}

// Sums the X and Y of this object and its visual ancestors below the scene root; non-visual
// ancestors add nothing.
TvgPoint TvgVisualObject::AbsolutePosition() const {
  TvgPoint p;
  for (const TvgObject* o = this; o; o = o->Parent()) {
    if (o->IsSceneRoot()) break;  // the root of a scene sits at its origin
    if (auto* v = const_cast<TvgObject*>(o)->AsVisual()) {
      p.X += v->X();
      p.Y += v->Y();
    }
  }
  return p;
}

TvgRect TvgVisualObject::AbsoluteRect() const {
  TvgPoint p = AbsolutePosition();
  return TvgRect::FromSize(p.X, p.Y, Width(), Height());
}

// The scene root's own opacity is included, since the loop breaks only after multiplying. For
// example, 0.5 on the parent and 0.5 on the object give 0.25.
float TvgVisualObject::AbsoluteOpacity() const {
  float o = 1;
  for (const TvgObject* obj = this; obj; obj = obj->Parent()) {
    if (auto* v = const_cast<TvgObject*>(obj)->AsVisual()) o *= v->FOpacity;
    if (obj->IsSceneRoot()) break;
  }
  return o;
}

// Like AbsoluteOpacity, the scene root's flag counts too.
bool TvgVisualObject::AbsoluteEnabled() const {
  for (const TvgObject* obj = this; obj; obj = obj->Parent()) {
    if (auto* v = const_cast<TvgObject*>(obj)->AsVisual())
      if (!v->FEnabled) return false;
    if (obj->IsSceneRoot()) break;
  }
  return true;
}

bool TvgVisualObject::AbsoluteVisible() const {
  for (const TvgObject* obj = this; obj; obj = obj->Parent()) {
    if (auto* v = const_cast<TvgObject*>(obj)->AsVisual())
      if (!v->FVisible) return false;
    if (obj->IsSceneRoot()) break;
  }
  return true;
}

TvgPoint TvgVisualObject::SceneToLocal(TvgPoint APoint) const {
  TvgPoint p = AbsolutePosition();
  return {APoint.X - p.X, APoint.Y - p.Y};
}

bool TvgVisualObject::IsFocused() const {
  TvgScene* scene = Scene();
  return scene && scene->Focused() == this;
}

void TvgVisualObject::SetFocus() {
  if (TvgScene* scene = Scene()) scene->SetFocused(this);
}

// Takes the largest extent among the enabled effects that are direct children.
float TvgVisualObject::EffectExtent() const {
  float e = 0;
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (auto* effect = dynamic_cast<TvgEffect*>(Child(i)); effect && effect->Enabled) e = std::max(e, effect->Extent());
  return e;
}

void TvgVisualObject::Repaint() {
  TvgScene* scene = Scene();
  if (!scene || !FVisible) return;
  // The inflation covers effects that paint outside the bounds, plus one pixel.
  scene->InvalidateRect(AbsoluteRect().Inflate(EffectExtent() + 1));
}

void TvgVisualObject::NeedRealign() {
  // Layout is deferred to the scene and not run here.
  if (TvgScene* scene = Scene()) scene->NeedLayout();
}

void TvgVisualObject::Realign() {
  // Aligned children in the order a form lays them out: top and bottom take the full width,
  // left and right the height that remains, client the rest. Among siblings of one kind the
  // one nearer the edge (by its current place, then by child order) goes first.
  TvgRect area{FMargins.Left, FMargins.Top, Width() - FMargins.Right, Height() - FMargins.Bottom};
  // Buckets are indexed by the align value.
  std::vector<TvgVisualObject*> kinds[6];
  TvgVisualObject* const link = ResourceLink();
  for (size_t i = 0; i < ChildrenCount(); ++i) {
    TvgVisualObject* v = Child(i)->AsVisual();
    if (!v || !v->FVisible || v->FAlign == vaNone) continue;
    // The resource link is placed last, over the whole area inside the margins.
    if (v == link) continue;  // placed below, over the whole area
    kinds[v->FAlign].push_back(v);
  }
  // Stable sorts keep child order among children at the same position.
  std::stable_sort(kinds[vaTop].begin(), kinds[vaTop].end(), [](auto* a, auto* b) { return a->Y() < b->Y(); });
  std::stable_sort(kinds[vaBottom].begin(), kinds[vaBottom].end(),
                   [](auto* a, auto* b) { return a->FBounds.Bottom > b->FBounds.Bottom; });
  std::stable_sort(kinds[vaLeft].begin(), kinds[vaLeft].end(), [](auto* a, auto* b) { return a->X() < b->X(); });
  std::stable_sort(kinds[vaRight].begin(), kinds[vaRight].end(),
                   [](auto* a, auto* b) { return a->FBounds.Right > b->FBounds.Right; });
  auto place = [](TvgVisualObject* v, float x, float y, float w, float h) {
    v->SetBounds(x, y, std::max(w, 0.0f), std::max(h, 0.0f));
  };
  // Each top child keeps its height and takes the area's width minus its padding. For example,
  // with area top 0, height 20 and padding 2/3, the child sits at y = 2 and the area top becomes
  // 25.
  for (auto* v : kinds[vaTop]) {
    const TvgBounds& p = v->FPadding;
    place(v, area.Left + p.Left, area.Top + p.Top, area.Width() - p.Left - p.Right, v->Height());
    area.Top += p.Top + v->Height() + p.Bottom;
  }
  for (auto* v : kinds[vaBottom]) {
    const TvgBounds& p = v->FPadding;
    place(v, area.Left + p.Left, area.Bottom - p.Bottom - v->Height(), area.Width() - p.Left - p.Right, v->Height());
    area.Bottom -= p.Top + v->Height() + p.Bottom;
  }
  for (auto* v : kinds[vaLeft]) {
    const TvgBounds& p = v->FPadding;
    place(v, area.Left + p.Left, area.Top + p.Top, v->Width(), area.Height() - p.Top - p.Bottom);
    area.Left += p.Left + v->Width() + p.Right;
  }
  for (auto* v : kinds[vaRight]) {
    const TvgBounds& p = v->FPadding;
    place(v, area.Right - p.Right - v->Width(), area.Top + p.Top, v->Width(), area.Height() - p.Top - p.Bottom);
    area.Right -= p.Left + v->Width() + p.Right;
  }
  // Every client child gets the same remaining rect, so several of them overlap.
  for (auto* v : kinds[vaClient]) {
    const TvgBounds& p = v->FPadding;
    place(v, area.Left + p.Left, area.Top + p.Top, area.Width() - p.Left - p.Right, area.Height() - p.Top - p.Bottom);
  }
  if (link && link->FVisible && link->FAlign != vaNone)
    place(link, FMargins.Left, FMargins.Top, Width() - FMargins.Left - FMargins.Right,
          Height() - FMargins.Top - FMargins.Bottom);
}

// This object is sized and its children placed before they recurse, so each child lays out inside
// its new size.
void TvgVisualObject::RealignTree() {
  UpdateSelfSize();
  Realign();
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (TvgVisualObject* v = Child(i)->AsVisual()) v->RealignTree();
}

TvgVisualObject* TvgVisualObject::ObjectAtPoint(TvgPoint AScenePoint) {
  TvgPoint origin = AbsolutePosition();
  float parentOpacity = 1;
  if (Parent() && !IsSceneRoot())
    if (TvgVisualObject* p = Parent()->AsVisual()) parentOpacity = p->AbsoluteOpacity();
  // Passes the parent's absolute origin and opacity, so transparent ancestors also block hits.
  return HitTestAt(AScenePoint, {origin.X - X(), origin.Y - Y()}, parentOpacity, IsSceneRoot());
}

TvgVisualObject* TvgVisualObject::HitTestAt(TvgPoint APoint, TvgPoint AOrigin, float AParentOpacity, bool AIsRoot) {
  // Hidden and fully transparent objects take no input, and neither do their children.
  if (!FVisible) return nullptr;
  float opacity = AParentOpacity * FOpacity;
  if (opacity <= 0) return nullptr;
  // The root counts as sitting at 0,0 whatever its X and Y, matching AbsolutePosition.
  TvgPoint pos = AIsRoot ? TvgPoint{0, 0} : TvgPoint{AOrigin.X + X(), AOrigin.Y + Y()};
  TvgRect abs = TvgRect::FromSize(pos.X, pos.Y, Width(), Height());
  bool inside = abs.Contains(APoint);
  // When children are clipped, a point outside this object reaches none of them.
  if (ClipChildren && !inside) return nullptr;
  // Children are tested last-first, so the top-most one wins; when not clipped, a child outside
  // the parent's bounds can still be hit.
  for (size_t i = ChildrenCount(); i-- > 0;) {
    TvgObject* c = Child(i);
    TvgVisualObject* v = c->AsVisual();
    // A control's style draws it but the control itself takes the input.
    if (!v || (c->IsStyleElement() && !IsStyleElement()) || !v->ShownInParentScene()) continue;
    if (TvgVisualObject* hit = v->HitTestAt(APoint, pos, opacity, false)) return hit;
  }
  // An object whose HitTest is off passes the point on and yields nullptr unless one of its
  // children takes it.
  return HitTest && inside ? this : nullptr;
}

void TvgVisualObject::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  // Remembers the left press so the MouseUp on the same object can count as a click.
  if (AButton == mbLeft) FClickPending = true;
  if (OnMouseDown) OnMouseDown(this, AButton, AShift, AX, AY);
}

void TvgVisualObject::MouseMove(TvgShiftState AShift, float AX, float AY) {
  if (OnMouseMove) OnMouseMove(this, AShift, AX, AY);
}

void TvgVisualObject::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  // Released off the object: the press is abandoned, as with any push button.
  const bool click = AButton == mbLeft && FClickPending && LocalRect().Contains({AX, AY});
  if (AButton == mbLeft) FClickPending = false;
  if (OnMouseUp) OnMouseUp(this, AButton, AShift, AX, AY);
  // Click fires after OnMouseUp.
  if (click) Click();
}

void TvgVisualObject::MouseWheel(TvgShiftState AShift, int AWheelDelta, bool& AHandled) {
  if (OnMouseWheel) OnMouseWheel(this, AShift, AWheelDelta, AHandled);
}

void TvgVisualObject::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  if (OnKeyDown) OnKeyDown(this, AKey, AKeyChar, AShift);
}

void TvgVisualObject::KeyUp(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  if (OnKeyUp) OnKeyUp(this, AKey, AKeyChar, AShift);
}

void TvgVisualObject::MouseEnter() {
  FIsMouseOver = true;
  if (OnMouseEnter) OnMouseEnter(this);
}

void TvgVisualObject::MouseLeave() {
  FIsMouseOver = false;
  if (OnMouseLeave) OnMouseLeave(this);
}

void TvgVisualObject::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TvgVisualObject::DoExit() {
  if (OnExit) OnExit(this);
}

void TvgVisualObject::Click() {
  if (OnClick) OnClick(this);
}

void TvgVisualObject::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

}  // namespace vg
