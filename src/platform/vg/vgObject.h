#pragma once
// The scene's object tree. Every object owns its children; a visual object has a box inside
// its parent (position, size, alignment), draws itself and can take input. The tree is
// portable: drawing goes through TvgCanvas, windows through TvgSceneHost (vgScene.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/vg/vgCanvas.h"
#include "platform/vg/vgTypes.h"

namespace vg {

class TvgScene;
class TvgObject;
class TvgVisualObject;

using TvgNotifyEvent = std::function<void(TvgObject* Sender)>;
using TvgMouseEvent =
    std::function<void(TvgObject* Sender, TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY)>;
using TvgMouseMoveEvent = std::function<void(TvgObject* Sender, TvgShiftState AShift, float AX, float AY)>;
using TvgMouseWheelEvent =
    std::function<void(TvgObject* Sender, TvgShiftState AShift, int AWheelDelta, bool& AHandled)>;
using TvgKeyEvent = std::function<void(TvgObject* Sender, uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift)>;

// Virtual-key codes the controls react to.
inline constexpr uint16_t vgKeyReturn = 0x0D;
inline constexpr uint16_t vgKeyEscape = 0x1B;
inline constexpr uint16_t vgKeySpace = 0x20;
inline constexpr uint16_t vgKeyLeft = 0x25;
inline constexpr uint16_t vgKeyUp = 0x26;
inline constexpr uint16_t vgKeyRight = 0x27;
inline constexpr uint16_t vgKeyDown = 0x28;

// The text shown for an original text in the active language (the language component's
// translation, unless a translator was set). Scenes call it whenever they draw or measure a
// text that translates itself, so a language change only needs a repaint and a new layout:
// every scene listens for language changes and does both.
using TvgTranslator = std::function<std::string(const std::string& AText)>;
void SetSceneTranslator(TvgTranslator ATranslator);
std::string SceneTranslate(const std::string& AText);
// Lays out and repaints every live scene in the active language.
void RetranslateScenes();

#define VG_CLASS(TName, TBase)                                                                   \
 public:                                                                                         \
  std::string ClassName() const override { return #TName; }                                      \
  bool InheritsFrom(const std::string& AName) const override {                                   \
    return AName == #TName || TBase::InheritsFrom(AName);                                        \
  }                                                                                              \
                                                                                                 \
 protected:                                                                                      \
  std::unique_ptr<TvgObject> CloneSelf() const override { return std::unique_ptr<TvgObject>(new TName(*this)); } \
                                                                                                 \
 public:

class TvgObject {
 public:
  TvgObject() = default;
  virtual ~TvgObject();
  TvgObject& operator=(const TvgObject&) = delete;

  virtual std::string ClassName() const { return "TvgObject"; }
  virtual bool InheritsFrom(const std::string& AName) const { return AName == "TvgObject"; }
  virtual TvgVisualObject* AsVisual() { return nullptr; }

  std::string Name;
  // The element name a control looks its parts up by (FindStyleResource), or the name of a
  // style template inside TvgResources.
  std::string StyleName;
  int Tag = 0;

  // Children, owned. Adding sets the parent; removing hands ownership back.
  template <class T, class... TArgs>
  T* Add(TArgs&&... AArgs) {
    auto object = std::make_unique<T>(std::forward<TArgs>(AArgs)...);
    T* raw = object.get();
    AddObject(std::move(object));
    return raw;
  }
  TvgObject* AddObject(std::unique_ptr<TvgObject> AObject);
  TvgObject* InsertObject(size_t AIndex, std::unique_ptr<TvgObject> AObject);
  std::unique_ptr<TvgObject> RemoveObject(TvgObject* AObject);
  void DeleteChildren();
  TvgObject* Parent() const { return FParent; }
  size_t ChildrenCount() const { return FChildren.size(); }
  TvgObject* Child(size_t AIndex) const { return AIndex < FChildren.size() ? FChildren[AIndex].get() : nullptr; }
  size_t IndexOf(const TvgObject* AObject) const;

  // This object or the first descendant (depth first, in child order) with the name.
  TvgObject* FindName(const std::string& AName);
  // The first descendant (depth first) with the style element name.
  TvgObject* FindStyleName(const std::string& AStyleName);

  // The scene this object is shown in: the nearest one up the tree, or none.
  TvgScene* Scene() const;

  // A deep copy of properties and children; style elements a control made for itself are
  // left out (the copy makes its own). The copy has no parent.
  std::unique_ptr<TvgObject> Clone() const;

  // The root of a scene (or an open popup, the root of its own).
  bool IsSceneRoot() const { return FScene != nullptr; }
  // True for objects inside a control's applied style.
  bool IsStyleElement() const { return FIsStyleElement; }
  void MarkStyleElements(bool AValue);

  // Called on the whole tree when the active language changed.
  virtual void LanguageChanged() {}
  // Controls look their style up here when they need one (or always, when AForce: the
  // scene's resources changed).
  virtual void StyleLookup(bool AForce) { (void)AForce; }

 protected:
  TvgObject(const TvgObject& AOther);
  virtual std::unique_ptr<TvgObject> CloneSelf() const { return std::unique_ptr<TvgObject>(new TvgObject(*this)); }
  // A child was added or removed.
  virtual void ChildrenChanged() {}

 private:
  friend class TvgScene;
  friend class TvgPopup;
  TvgObject* FParent = nullptr;
  // Set on a scene's root (and on an open popup, which is the root of its own scene).
  TvgScene* FScene = nullptr;
  bool FIsStyleElement = false;
  std::vector<std::unique_ptr<TvgObject>> FChildren;
};

// A non-visual child that changes how its parent is drawn.
class TvgEffect : public TvgObject {
  VG_CLASS(TvgEffect, TvgObject)
  bool Enabled = true;
  // How far beyond its parent's box the effect draws.
  virtual float Extent() const { return 0; }
  // Drawn before the parent; ARect is the parent's box in scene coordinates.
  virtual void PaintEffect(TvgCanvas& ACanvas, const TvgRect& ARect, float ARadiusX, float ARadiusY,
                           float AOpacity) const {
    (void)ACanvas, (void)ARect, (void)ARadiusX, (void)ARadiusY, (void)AOpacity;
  }
};

class TvgShadowEffect : public TvgEffect {
  VG_CLASS(TvgShadowEffect, TvgEffect)
  float Distance = 3;
  float Direction = 45;  // degrees, clockwise from the x axis
  float Softness = 0.3f;
  float Opacity = 0.6f;
  TvgColor ShadowColor = vgColorBlack;
  float Extent() const override;
  void PaintEffect(TvgCanvas& ACanvas, const TvgRect& ARect, float ARadiusX, float ARadiusY,
                   float AOpacity) const override;
};

class TvgGlowEffect : public TvgEffect {
  VG_CLASS(TvgGlowEffect, TvgEffect)
  float Softness = 0.4f;
  float Opacity = 0.9f;
  TvgColor GlowColor = 0xFFFFD700;
  float Extent() const override;
  void PaintEffect(TvgCanvas& ACanvas, const TvgRect& ARect, float ARadiusX, float ARadiusY,
                   float AOpacity) const override;
};

class TvgVisualObject : public TvgObject {
  VG_CLASS(TvgVisualObject, TvgObject)
  TvgVisualObject() = default;
  TvgVisualObject* AsVisual() override { return this; }

  // Box inside the parent.
  float X() const { return FBounds.Left; }
  float Y() const { return FBounds.Top; }
  float Width() const { return FBounds.Width(); }
  float Height() const { return FBounds.Height(); }
  TvgRect BoundsRect() const { return FBounds; }
  TvgRect LocalRect() const { return {0, 0, Width(), Height()}; }
  void SetBounds(float AX, float AY, float AWidth, float AHeight);
  void SetPosition(float AX, float AY) { SetBounds(AX, AY, Width(), Height()); }
  void SetSize(float AWidth, float AHeight) { SetBounds(X(), Y(), AWidth, AHeight); }
  void SetWidth(float AWidth) { SetSize(AWidth, Height()); }
  void SetHeight(float AHeight) { SetSize(Width(), AHeight); }

  TvgAlign Align() const { return FAlign; }
  void SetAlign(TvgAlign AAlign);
  // Space kept around this object when its parent aligns it.
  const TvgBounds& Padding() const { return FPadding; }
  void SetPadding(const TvgBounds& APadding);
  // Space kept inside this object's box for aligned children.
  const TvgBounds& Margins() const { return FMargins; }
  void SetMargins(const TvgBounds& AMargins);

  bool Visible() const { return FVisible; }
  void SetVisible(bool AVisible);
  float Opacity() const { return FOpacity; }
  void SetOpacity(float AOpacity);
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool AEnabled);
  bool HitTest = true;
  bool ClipChildren = false;
  bool CanFocus = false;
  // Shown as a tooltip when the pointer rests on the object (or on a part of it without a
  // hint of its own); in the active language.
  std::string Hint;
  bool ShowHint = true;

  // Scene coordinates; the scene's root sits at (0, 0).
  TvgPoint AbsolutePosition() const;
  TvgRect AbsoluteRect() const;
  float AbsoluteOpacity() const;
  // Enabled, and every parent too.
  bool AbsoluteEnabled() const;
  // Visible, and every parent too.
  bool AbsoluteVisible() const;
  TvgPoint SceneToLocal(TvgPoint APoint) const;

  bool IsMouseOver() const { return FIsMouseOver; }
  bool IsFocused() const;
  void SetFocus();

  // Asks the scene to draw this object's box (with its effects) again.
  void Repaint();
  // Asks the scene to lay the tree out again before the next paint or hit test.
  void NeedRealign();
  // Puts the aligned children in place (not recursive).
  virtual void Realign();
  // Extra room around the box that effects draw in.
  float EffectExtent() const;
  // The topmost hit-testable object at a scene point, this one or a descendant.
  TvgVisualObject* ObjectAtPoint(TvgPoint AScenePoint);

  // Drawing: ARect is the box in scene coordinates, AOpacity the absolute opacity.
  virtual void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
    (void)ACanvas, (void)ARect, (void)AOpacity;
  }
  // Corner radii that effects follow.
  virtual TvgPoint ShapeRadius() const { return {0, 0}; }
  // Children that the scene neither draws nor hit-tests in this scene (popups).
  virtual bool ShownInParentScene() const { return true; }
  // The root of the applied style (controls only): it covers the whole box, whatever the
  // other children take.
  virtual TvgVisualObject* ResourceLink() const { return nullptr; }

  // Input, in local coordinates. The defaults fire the events.
  virtual void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY);
  virtual void MouseMove(TvgShiftState AShift, float AX, float AY);
  virtual void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY);
  virtual void MouseWheel(TvgShiftState AShift, int AWheelDelta, bool& AHandled);
  virtual void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift);
  virtual void KeyUp(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void DoEnter();
  virtual void DoExit();
  // A left press and release on the object (any object that takes input, not only controls);
  // a second press in quick succession is a double click.
  virtual void Click();
  virtual void DblClick();
  // The press ended without a release (capture lost, scene disabled).
  virtual void CancelMode() { FClickPending = false; }

  TvgNotifyEvent OnClick;
  TvgNotifyEvent OnDblClick;
  TvgMouseEvent OnMouseDown;
  TvgMouseEvent OnMouseUp;
  TvgMouseMoveEvent OnMouseMove;
  TvgMouseWheelEvent OnMouseWheel;
  TvgKeyEvent OnKeyDown;
  TvgKeyEvent OnKeyUp;
  TvgNotifyEvent OnMouseEnter;
  TvgNotifyEvent OnMouseLeave;
  TvgNotifyEvent OnEnter;
  TvgNotifyEvent OnExit;

 protected:
  TvgVisualObject(const TvgVisualObject& AOther);
  void ChildrenChanged() override { NeedRealign(); }
  // Before aligning children: objects that size themselves do it here.
  virtual void UpdateSelfSize() {}

 private:
  friend class TvgScene;
  TvgVisualObject* HitTestAt(TvgPoint APoint, TvgPoint AOrigin, float AParentOpacity, bool AIsRoot);
  void RealignTree();
  TvgRect FBounds{0, 0, 50, 50};
  TvgAlign FAlign = vaNone;
  TvgBounds FPadding;
  TvgBounds FMargins;
  bool FVisible = true;
  float FOpacity = 1;
  bool FEnabled = true;
  bool FIsMouseOver = false;
  // The left button went down here and has not come up: a release inside is a click.
  bool FClickPending = false;
};

}  // namespace vg
