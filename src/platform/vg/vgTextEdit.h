#pragma once
// What the one-line text box and the multi-line memo do alike: stepping through UTF-8 by code
// point, finding words, measuring a line as the canvas lays it out, the caret's blink, the
// clipboard and its keys, and painting a line with its selection. Each control keeps its own
// notion of a position (a code point, or a line and a column); what is here works on a text
// or on the edited control's selection through the few calls TvgTextEditing asks for.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vg/vgScene.h"

namespace vg {

// UTF-8 helpers. Malformed bytes count as one code point each, so every byte offset that comes
// out of them is inside the text.
size_t Utf8Length(const std::string& AText);
// The byte offset of code point ACodePoint (the text's size when past its end).
size_t Utf8Offset(const std::string& AText, size_t ACodePoint);
// Code points [AStart, AStart + ACount) of the text.
std::string Utf8Sub(const std::string& AText, size_t AStart, size_t ACount = std::string::npos);
// A lone surrogate or a value past the last plane comes out as the replacement character.
std::string Utf8Encode(char32_t ACodePoint);
// Code point AIndex of the text (0 past the end).
char32_t Utf8At(const std::string& AText, size_t AIndex);

// Positions of words: the start and end of the word (or run of blanks) around APosition, as
// a double click selects it.
void WordAt(const std::string& AText, size_t APosition, size_t& AStart, size_t& AEnd);
// Where Ctrl+Left and Ctrl+Right go from APosition: the start of the word before it (blanks
// skipped), and the end of the word it is in together with the blanks after it.
size_t WordLeftOf(const std::string& AText, size_t APosition);
size_t WordRightOf(const std::string& AText, size_t APosition);

// Virtual-key codes the editors answer besides the arrows, Home and End.
inline constexpr uint16_t vgKeyBack = 0x08;
inline constexpr uint16_t vgKeyTab = 0x09;
inline constexpr uint16_t vgKeyInsert = 0x2D;
inline constexpr uint16_t vgKeyDelete = 0x2E;

// The canvas an object's text is measured with: its scene's, or a null one outside a scene.
TvgCanvas& MeasureCanvasOf(const TvgVisualObject& AObject);
// The blank a canvas leaves before the first character of a text (GDI+ pads both ends).
float LeadingPad(TvgCanvas& ACanvas, const TvgFont& AFont);
// The height of a line of text in AFont, never below one pixel.
float TextLineHeight(TvgCanvas& ACanvas, const TvgFont& AFont);
// The left edge of the character at byte AOffset of ALine, as the canvas lays the whole line out.
float EdgeAt(TvgCanvas& ACanvas, const std::string& ALine, const TvgFont& AFont, size_t AOffset);
// Left edges of every code point position of a line (one more than it has code points).
std::vector<float> MeasureEdges(TvgCanvas& ACanvas, const std::string& AText, const TvgFont& AFont);

// Writes AText laid out in ATextRect with AFill and, where ASelection is not empty, the
// highlight under that part and its characters white over it.
void PaintTextLine(TvgCanvas& ACanvas, const TvgRect& ATextRect, const std::string& AText, const TvgFont& AFont,
                   const TvgBrush& AFill, TvgTextAlign AVertAlign, const TvgRect& ASelection, float AOpacity);
// The caret's bar in the text's colour (black when the text is not a plain colour).
void PaintCaret(TvgCanvas& ACanvas, const TvgRect& ACaret, const TvgBrush& ATextFill, float AOpacity);

// The editing half of an editable control: read-only state, caret blink, the clipboard and
// the keys that reach it. The control passes itself in, answers the selection calls, and
// hands its focus changes, key presses and drag ends on.
class TvgTextEditing : public TvgTextInput {
 public:
  ~TvgTextEditing() override;
  TvgTextEditing(const TvgTextEditing&) = delete;
  TvgTextEditing& operator=(const TvgTextEditing&) = delete;

  bool ReadOnly;
  // Milliseconds the caret stays shown, then hidden.
  uint32_t CaretBlinkTime = 530;

  virtual bool HasSelection() const = 0;
  virtual std::string SelText() const = 0;
  virtual void SelectAll() = 0;
  virtual void InsertText(const std::string& AText) = 0;
  virtual void DeleteSelection() = 0;
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // The caret is drawn now: the control is editable, focused, and the blink is in its shown half.
  bool CaretShown() const;

 protected:
  TvgTextEditing(TvgVisualObject& AControl, bool AReadOnly) : ReadOnly(AReadOnly), FControl(AControl) {}
  // A copy takes the settings, not the caret's state.
  TvgTextEditing(TvgVisualObject& AControl, const TvgTextEditing& AOther)
      : ReadOnly(AOther.ReadOnly), CaretBlinkTime(AOther.CaretBlinkTime), FControl(AControl) {}

  // The caret shows at once and blinks from now (hidden when read-only or unfocused).
  void RestartBlink();
  void StopBlink();
  // Focus came or went: the caret blinks, or hides and a drag ends.
  void EditEnter();
  void EditExit();
  // Insert with Ctrl or Shift, Shift+Delete and Ctrl+A/C/X/V; true when AKey was one of them.
  bool ClipboardKey(uint16_t AKey, TvgShiftState AShift);
  // Inserts a typed character; false for a control character, which has no glyph to show.
  bool TypeCharacter(char32_t AKeyChar);

  // A left-button drag is selecting.
  bool FSelecting = false;

 private:
  TvgVisualObject& FControl;
  bool FCaretOn = false;
  uintptr_t FBlinkTimer = 0;
};

}  // namespace vg
