#pragma once
// A multi-line text field: lines as typed, never wrapped, with a vertical and a horizontal
// scroll bar whenever the lines do not fit. Caret and selection run across lines; Enter breaks
// the line, Backspace at a line's start joins it to the one before, Ctrl+A/C/X/V select all and
// use the clipboard. Its look is the kit's "memostyle" (a "background" rectangle) or the style
// its Resource names; the lines are written in Font with FontFill.
//
// Positions are a line index and a column counted in code points of that line's UTF-8 text.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/vg/vgScene.h"
#include "platform/vg/vgScrollBox.h"
#include "platform/vg/vgTextEdit.h"

namespace vg {

struct TvgMemoPos {
  size_t Line = 0;
  size_t Column = 0;
  bool operator==(const TvgMemoPos&) const = default;
  bool operator<(const TvgMemoPos& A) const { return Line != A.Line ? Line < A.Line : Column < A.Column; }
};

class TvgMemo : public TvgScrollBox, public TvgTextEditing {
  VG_CLASS(TvgMemo, TvgScrollBox)
  TvgMemo();
  ~TvgMemo() override;

  // Never fewer than one line (an empty memo has one empty line).
  const std::vector<std::string>& Lines() const { return FLines; }
  void SetLines(std::vector<std::string> ALines);
  // The lines joined with "\r\n", as the clipboard and the system keep them; setting it breaks
  // at "\r\n", "\n" and "\r".
  std::string Text() const;
  void SetText(const std::string& AText);

  // ReadOnly starts off.
  // The lines changed, by editing or by SetLines/SetText.
  TvgNotifyEvent OnChange;
  const TvgFont& Font() const { return FFont; }
  void SetFont(const TvgFont& AFont);
  TvgBrush FontFill = TvgBrush::Solid(vgColorBlack);

  TvgMemoPos CaretPos() const { return FCaret; }
  // Clamped into the text. Moving collapses the selection unless AExtend.
  void SetCaretPos(TvgMemoPos APos, bool AExtend = false);
  TvgMemoPos SelStart() const { return FAnchor < FCaret ? FAnchor : FCaret; }
  TvgMemoPos SelEnd() const { return FAnchor < FCaret ? FCaret : FAnchor; }
  bool HasSelection() const override { return !(FAnchor == FCaret); }
  void SetSelection(TvgMemoPos AStart, TvgMemoPos AEnd);
  // The selected text, lines joined with "\r\n".
  std::string SelText() const override;
  void SelectAll() override;
  // Replaces the selection with AText (its line breaks break lines); the caret goes after it.
  void InsertText(const std::string& AText) override;
  void DeleteSelection() override;

  // Geometry in the memo's local coordinates, after scrolling.
  float LineHeight() const;
  TvgRect CaretRect() const override;
  TvgMemoPos PositionAt(float AX, float AY) const;
  // Blank space between the box's edge and the text.
  float TextPadding = 3;

  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseMove(TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void DblClick() override;
  void DoEnter() override;
  void DoExit() override;
  void CancelMode() override;
  void Realign() override;

 protected:
  TvgMemo(const TvgMemo& AOther);
  std::string DefaultStyleName() const override { return "memostyle"; }

 private:
  friend class TvgMemoLines;
  void Edited();
  void CaretMoved();
  float LineWidth(size_t ALine) const;
  float ColumnX(size_t ALine, size_t AColumn) const;
  size_t ColumnAt(size_t ALine, float AX) const;
  void UpdateExtent();
  void PaintLines(TvgCanvas& ACanvas, const TvgRect& AContentRect, float AOpacity);
  TvgCanvas& Measure() const;

  std::vector<std::string> FLines{std::string()};
  TvgFont FFont;
  TvgMemoPos FCaret;
  TvgMemoPos FAnchor;
  // Where Up and Down aim, so a short line on the way does not pull the caret left for good.
  float FGoalX = -1;
  // Widths of the lines as last measured, by text, for the canvas and font they were measured
  // with: a layout after an edit measures only the lines that changed.
  mutable std::unordered_map<std::string, float> FWidths;
  mutable const TvgCanvas* FWidthsCanvas = nullptr;
  mutable TvgFont FWidthsFont;
};

void RegisterMemoStyle();

}  // namespace vg
