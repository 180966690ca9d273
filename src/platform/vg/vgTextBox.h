#pragma once
// A one-line text field. Read-only (the default) it only shows what the program puts in it (a
// captured key, a path) and takes no keys, so they go on to the scene. Editable (ReadOnly off)
// it takes typing, the input method's text and the clipboard: a blinking caret while it has
// the focus, a selection made with Shift and the arrows or by dragging, a word chosen by a
// double click, and a text longer than the box scrolled sideways to keep the caret in view.
// Its look is the style named by its Resource (the key capture dialogs use "COMBOKEY"), or the
// kit's "textboxstyle": a "background" rectangle and a "text" element, whose box, font colour
// and font the editable box writes its text with.
//
// Positions (caret, selection) count code points of the UTF-8 text, so the caret never stops
// inside a character, Chinese or beyond the basic plane alike.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgTextEdit.h"

namespace vg {

class TvgTextBox : public TvgTextControl, public TvgTextEditing {
  VG_CLASS(TvgTextBox, TvgTextControl)
  TvgTextBox();
  ~TvgTextBox() override;

  // ReadOnly starts on (editors turn it off): a read-only box ignores the keys it is given, so
  // they go on to the scene.
  // The most code points typing and pasting may bring the text to; 0 for no limit. SetText
  // does not cut a longer text.
  size_t MaxLength = 0;
  // The text changed, by editing or by SetText.
  TvgNotifyEvent OnChange;

  void SetText(const std::string& AText) override;

  // The caret, 0..Utf8Length(Text()). Moving it collapses the selection (unless AExtend: then
  // the selection runs from where it started to the new caret).
  size_t CaretPosition() const { return FCaret; }
  void SetCaretPosition(size_t APosition, bool AExtend = false);
  // The selection: its start (the lower end) and length in code points.
  size_t SelStart() const { return std::min(FCaret, FAnchor); }
  size_t SelLength() const { return FCaret > FAnchor ? FCaret - FAnchor : FAnchor - FCaret; }
  // Selects ALength code points from AStart; the caret goes to the end.
  void SetSelection(size_t AStart, size_t ALength);
  bool HasSelection() const override { return SelLength() != 0; }
  std::string SelText() const override;
  void SelectAll() override;
  // Replaces the selection with AText as typing would: a read-only box takes nothing, line
  // breaks end the text, MaxLength cuts what does not fit. The caret goes after it.
  void InsertText(const std::string& AText) override;
  // Removes the selection (nothing when there is none or the box is read-only).
  void DeleteSelection() override;

  // Local coordinates: the area the text is written in, the caret's bar, the x of a position
  // (after scrolling) and the position nearest to a local x.
  TvgRect TextArea() const;
  TvgRect CaretRect() const override;
  float PositionX(size_t APosition) const;
  size_t PositionAt(float AX) const;
  // How far the text is scrolled to the left, in pixels.
  float ScrollOffset() const { return FScroll; }

  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseMove(TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void DblClick() override;
  void DoEnter() override;
  void DoExit() override;
  void CancelMode() override;

 protected:
  TvgTextBox(const TvgTextBox& AOther);
  std::string DefaultStyleName() const override { return "textboxstyle"; }
  // Read-only, the style's text element shows the text; editable, the box writes it itself.
  std::string ShownText() const override { return ReadOnly ? Text() : std::string(); }

 private:
  friend class TvgTextBoxEditor;
  void Edit(const std::string& AText, size_t ACaret);
  void CaretMoved();
  void ScrollToCaret();
  // Left edges of every position of the text, measured with the scene's canvas; cached.
  const std::vector<float>& Edges() const;
  float LineHeight() const;
  void PaintEditor(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity);

  size_t FCaret = 0;
  size_t FAnchor = 0;
  float FScroll = 0;
  bool FShowsReadOnly = true;
  mutable std::vector<float> FEdges;
  mutable std::string FEdgesText;
  mutable TvgFont FEdgesFont;
  mutable const TvgCanvas* FEdgesCanvas = nullptr;
};

// Adds the box's default look to the kit's resources, once (the constructor does it too).
void RegisterTextBoxStyle();

}  // namespace vg
