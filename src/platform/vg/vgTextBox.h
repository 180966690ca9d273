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

namespace vg {

// UTF-8 helpers shared by the text box and the memo. Malformed bytes count as one code point
// each, so every byte offset that comes out of them is inside the text.
size_t Utf8Length(const std::string& AText);
// The byte offset of code point ACodePoint (the text's size when past its end).
size_t Utf8Offset(const std::string& AText, size_t ACodePoint);
// Code points [AStart, AStart + ACount) of the text.
std::string Utf8Sub(const std::string& AText, size_t AStart, size_t ACount = std::string::npos);
std::string Utf8Encode(char32_t ACodePoint);
// Code point AIndex of the text (0 past the end).
char32_t Utf8At(const std::string& AText, size_t AIndex);

// Virtual-key codes the editors answer besides the arrows, Home and End.
inline constexpr uint16_t vgKeyBack = 0x08;
inline constexpr uint16_t vgKeyTab = 0x09;
inline constexpr uint16_t vgKeyInsert = 0x2D;
inline constexpr uint16_t vgKeyDelete = 0x2E;

class TvgTextBox : public TvgTextControl, public TvgTextInput {
  VG_CLASS(TvgTextBox, TvgTextControl)
  TvgTextBox();
  ~TvgTextBox() override;

  // Editors turn it off. A read-only box ignores the keys it is given, so they go on to the scene.
  bool ReadOnly = true;
  // The most code points typing and pasting may bring the text to; 0 for no limit. SetText
  // does not cut a longer text.
  size_t MaxLength = 0;
  // Milliseconds the caret stays shown, then hidden.
  uint32_t CaretBlinkTime = 530;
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
  std::string SelText() const;
  void SelectAll();
  // Replaces the selection with AText as typing would: a read-only box takes nothing, line
  // breaks end the text, MaxLength cuts what does not fit. The caret goes after it.
  void InsertText(const std::string& AText);
  // Removes the selection (nothing when there is none or the box is read-only).
  void DeleteSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // Local coordinates: the area the text is written in, the caret's bar, the x of a position
  // (after scrolling) and the position nearest to a local x.
  TvgRect TextArea() const;
  TvgRect CaretRect() const override;
  float PositionX(size_t APosition) const;
  size_t PositionAt(float AX) const;
  // How far the text is scrolled to the left, in pixels.
  float ScrollOffset() const { return FScroll; }
  // The caret is drawn now: the box is editable, focused, and the blink is in its shown half.
  bool CaretShown() const;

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
  void RestartBlink();
  void StopBlink();
  // Left edges of every position of the text, measured with the scene's canvas; cached.
  const std::vector<float>& Edges() const;
  float LineHeight() const;
  void PaintEditor(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity);

  size_t FCaret = 0;
  size_t FAnchor = 0;
  float FScroll = 0;
  bool FCaretOn = false;
  bool FSelecting = false;
  bool FShowsReadOnly = true;
  uintptr_t FBlinkTimer = 0;
  mutable std::vector<float> FEdges;
  mutable std::string FEdgesText;
  mutable TvgFont FEdgesFont;
  mutable const TvgCanvas* FEdgesCanvas = nullptr;
};

// Adds the box's default look to the kit's resources, once (the constructor does it too).
void RegisterTextBoxStyle();

// Positions of words: the start and end of the word (or run of blanks) around APosition, as
// a double click selects it.
void WordAt(const std::string& AText, size_t APosition, size_t& AStart, size_t& AEnd);

}  // namespace vg
