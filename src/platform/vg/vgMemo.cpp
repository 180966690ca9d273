/*
 * Implements a multi-line, unwrapped text editor as a scroll box whose content holds one
 * TvgMemoLines child. UpdateExtent sizes that child to the widest line and the line count, so the
 * box knows what to scroll; the child paints by calling back into PaintLines. The text lives in
 * FLines, which never empties, and the caret and anchor are line/column pairs counted in code
 * points. Every change to the text goes through SetLines or InsertText and then Edited. Edited
 * runs UpdateExtent, then CaretMoved (layout, scroll the caret into view, repaint), then OnChange.
 * Line widths are cached by text for the current canvas and font.
 */
#include "platform/vg/vgMemo.h"

#include <cmath>

#include "platform/vg/vgShapes.h"

namespace vg {

// The memo's lines inside the scroll box's content: sized to the text so the box knows what
// to scroll, drawn by the memo, taking no input of their own.
class TvgMemoLines : public TvgVisualObject {
  VG_CLASS(TvgMemoLines, TvgVisualObject)
  TvgMemoLines() { HitTest = false; }
  // Walks two levels up, from lines to content to memo; it yields null while the object is not
  // placed inside a memo's content.
  TvgMemo* Memo() const {
    TvgObject* content = Parent();
    return content ? dynamic_cast<TvgMemo*>(content->Parent()) : nullptr;
  }
  // When detached from a memo, nothing is painted.
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override {
    if (TvgMemo* memo = Memo()) memo->PaintLines(ACanvas, ARect, AOpacity);
  }
};

namespace {
// UpdateExtent finds the lines child by this name, so if the name changes, UpdateExtent silently
// does nothing.
constexpr char kLinesName[] = "MemoLines";

// Always returns at least one element, and each "\r\n", "\r" or "\n" ends a line. For example,
// "a\r\nb\n" gives {"a","b",""} and "" gives {""}.
std::vector<std::string> SplitLines(const std::string& AText) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\r' || c == '\n') {
      // The "\n" of a "\r\n" pair is skipped, so the pair makes one break and not two.
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Joins the half-open range [AFrom, ATo), clamped to the vector's size, with "\r\n" between lines.
// JoinLines(SplitLines(t)) gives back t with every break written as "\r\n".
std::string JoinLines(const std::vector<std::string>& ALines, size_t AFrom, size_t ATo) {
  std::string s;
  for (size_t i = AFrom; i < ATo && i < ALines.size(); ++i) {
    if (i > AFrom) s += "\r\n";
    s += ALines[i];
  }
  return s;
}
}  // namespace

// Builds the default "memostyle" at most once per resource set: a layout holding one
// client-aligned, bordered white rectangle styled "background". Every memo constructor calls it,
// and the early return makes the repeated calls harmless.
void RegisterMemoStyle() {
  TvgResources& resources = TvgResources::Default();
  if (resources.FindStyle("memostyle")) return;
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = "memostyle";
  auto* bg = root->Add<TvgRectangle>();
  bg->StyleName = "background";
  bg->SetAlign(vaClient);
  // Keeps clicks on the background from being taken by the rectangle instead of the memo.
  bg->HitTest = false;
  bg->Fill = TvgBrush::Solid(vgColorWhite);
  bg->Stroke = TvgBrush::Solid(0xFF8A8A8A);
  resources.AddStyle(std::move(root));
}

TvgMemo::TvgMemo() : TvgTextEditing(*this, false) {
  RegisterMemoStyle();
  // The lines child must exist before any UpdateExtent call can size anything.
  auto* lines = Content()->Add<TvgMemoLines>();
  lines->Name = kLinesName;
}

// The lines and font are copied, while the caret, anchor, goal X and width cache start from their
// member defaults.
TvgMemo::TvgMemo(const TvgMemo& AOther)
    : TvgScrollBox(AOther),
      TvgTextEditing(*this, AOther),
      OnChange(AOther.OnChange),
      FontFill(AOther.FontFill),
      TextPadding(AOther.TextPadding),
      FLines(AOther.FLines),
      FFont(AOther.FFont) {}

TvgMemo::~TvgMemo() = default;

TvgCanvas& TvgMemo::Measure() const { return MeasureCanvasOf(*this); }

// ---- Text

void TvgMemo::SetLines(std::vector<std::string> ALines) {
  // An empty vector becomes one empty line, keeping FLines non-empty; the FLines.size() - 1 clamps
  // elsewhere rely on this.
  if (ALines.empty()) ALines.emplace_back();
  // A line holds no line break: one given inside an element makes further lines.
  std::vector<std::string> lines;
  for (const auto& l : ALines)
    for (auto& piece : SplitLines(l)) lines.push_back(std::move(piece));
  // Identical text does nothing: no caret reset and no OnChange.
  if (lines == FLines) return;
  FLines = std::move(lines);
  FAnchor = FCaret = {std::min(FCaret.Line, FLines.size() - 1), 0};
  // SetCaretPos also clears FGoalX; Edited then runs CaretMoved again after the extent is updated.
  SetCaretPos(FCaret);
  Edited();
}

std::string TvgMemo::Text() const { return JoinLines(FLines, 0, FLines.size()); }

void TvgMemo::SetText(const std::string& AText) { SetLines(SplitLines(AText)); }

// The width cache is not cleared here; LineWidth notices the font change and drops it on its next
// call.
void TvgMemo::SetFont(const TvgFont& AFont) {
  FFont = AFont;
  UpdateExtent();
  Repaint();
}

// The extent is updated before CaretMoved so the scroll range already covers new text when the
// caret is scrolled into view.
void TvgMemo::Edited() {
  UpdateExtent();
  CaretMoved();
  if (OnChange) OnChange(this);
}

float TvgMemo::LineHeight() const { return TextLineHeight(Measure(), FFont); }

// Results are cached by line text. The cache is cleared when the canvas or font differs from the
// ones it was filled with, or when it outgrows 4 × lines + 256 entries, which are texts left
// behind by edits. For example, 10 lines give a cap of 296.
float TvgMemo::LineWidth(size_t ALine) const {
  const std::string& line = FLines[ALine];
  if (line.empty()) return 0;
  TvgCanvas& canvas = Measure();
  if (FWidthsCanvas != &canvas || !(FWidthsFont == FFont) || FWidths.size() > 4 * FLines.size() + 256) {
    FWidths.clear();
    FWidthsCanvas = &canvas;
    FWidthsFont = FFont;
  }
  auto it = FWidths.find(line);
  if (it != FWidths.end()) return it->second;
  // The width is the edge after the line's last byte.
  const float width = EdgeAt(canvas, line, FFont, line.size());
  FWidths.emplace(line, width);
  return width;
}

// Gives the x of the column's left edge relative to the text start, without padding; it yields 0
// for a line out of range. The column is turned into a byte offset first.
float TvgMemo::ColumnX(size_t ALine, size_t AColumn) const {
  if (ALine >= FLines.size()) return 0;
  const std::string& line = FLines[ALine];
  return EdgeAt(Measure(), line, FFont, Utf8Offset(line, AColumn));
}

// Picks the column whose edge lies nearest AX, starting from column 0 at distance |AX|; on a tie
// the earlier column wins. For example, with edges 0, 6, 12, 18 and AX = 10, the distances are 10,
// 4, 2, 8, so column 2 is chosen.
size_t TvgMemo::ColumnAt(size_t ALine, float AX) const {
  if (ALine >= FLines.size()) return 0;
  const std::string& line = FLines[ALine];
  TvgCanvas& canvas = Measure();
  const size_t n = Utf8Length(line);
  size_t best = 0;
  float bestDistance = std::fabs(AX);
  for (size_t i = 1; i <= n; ++i) {
    const float d = std::fabs(EdgeAt(canvas, line, FFont, Utf8Offset(line, i)) - AX);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    } else if (d > bestDistance + 50) {
      break;  // edges only grow: far past the point, nothing nearer comes
    }
  }
  return best;
}

// Width is ceil(widest + 2·pad + 2·TextPadding + 2). For example, with widest 100.3, pad 1 and
// TextPadding 3, it is ceil(110.3) = 111. Height is ceil(lines × line height + 2·TextPadding).
void TvgMemo::UpdateExtent() {
  TvgVisualObject* lines = nullptr;
  if (TvgVisualObject* content = Content())
    for (size_t i = 0; i < content->ChildrenCount(); ++i)
      if (content->Child(i)->Name == kLinesName) lines = content->Child(i)->AsVisual();
  if (!lines) return;
  float width = 0;
  for (size_t i = 0; i < FLines.size(); ++i) width = std::max(width, LineWidth(i));
  const float pad = LeadingPad(Measure(), FFont);
  // Room for the caret after the longest line.
  lines->SetBounds(0, 0, std::ceil(width + 2 * pad + 2 * TextPadding + 2),
                   std::ceil(static_cast<float>(FLines.size()) * LineHeight() + 2 * TextPadding));
}

void TvgMemo::Realign() {
  // Measured with the canvas of the window the memo is in now.
  UpdateExtent();
  TvgScrollBox::Realign();
}

// ---- Caret and selection

void TvgMemo::SetCaretPos(TvgMemoPos APos, bool AExtend) {
  // The clamps rely on FLines being non-empty and keep both indices inside the text.
  APos.Line = std::min(APos.Line, FLines.size() - 1);
  APos.Column = std::min(APos.Column, Utf8Length(FLines[APos.Line]));
  FCaret = APos;
  if (!AExtend) FAnchor = FCaret;
  // A plain move forgets the Up/Down goal; the vertical handler in KeyDown sets it again
  // afterwards.
  FGoalX = -1;
  CaretMoved();
}

// The anchor goes to AStart and the caret to AEnd, and AEnd may lie before AStart.
void TvgMemo::SetSelection(TvgMemoPos AStart, TvgMemoPos AEnd) {
  SetCaretPos(AStart);
  SetCaretPos(AEnd, true);
}

std::string TvgMemo::SelText() const {
  const TvgMemoPos s = SelStart(), e = SelEnd();
  // Columns are code points, so Utf8Sub takes code-point offsets and lengths and not bytes.
  if (s.Line == e.Line) return Utf8Sub(FLines[s.Line], s.Column, e.Column - s.Column);
  std::string text = Utf8Sub(FLines[s.Line], s.Column);
  for (size_t i = s.Line + 1; i < e.Line; ++i) text += "\r\n" + FLines[i];
  return text + "\r\n" + Utf8Sub(FLines[e.Line], 0, e.Column);
}

void TvgMemo::SelectAll() {
  SetSelection({0, 0}, {FLines.size() - 1, Utf8Length(FLines.back())});
}

// Example: with lines {"abc","def"}, selection (0,1)–(1,2) and AText "X\nY", head is "a" and tail
// is "f". The pieces become {"aX","Yf"} and the caret lands at (1,1).
void TvgMemo::InsertText(const std::string& AText) {
  if (ReadOnly) return;
  const TvgMemoPos s = SelStart(), e = SelEnd();
  const std::string head = Utf8Sub(FLines[s.Line], 0, s.Column);
  const std::string tail = Utf8Sub(FLines[e.Line], e.Column);
  std::vector<std::string> pieces = SplitLines(AText);
  // The caret is computed before head and tail are attached. Its column is the last piece's
  // length, plus s.Column only when the text has no break.
  TvgMemoPos caret{s.Line + pieces.size() - 1, Utf8Length(pieces.back()) + (pieces.size() == 1 ? s.Column : 0)};
  pieces.front() = head + pieces.front();
  pieces.back() += tail;
  // Removes lines s through e inclusive and puts the pieces there, so the line count changes by
  // pieces − (e − s + 1).
  FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(s.Line),
               FLines.begin() + static_cast<std::ptrdiff_t>(e.Line) + 1);
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(s.Line), pieces.begin(), pieces.end());
  FCaret = FAnchor = caret;
  FGoalX = -1;
  Edited();
}

// Replacing with "" gives a single empty piece, which joins head and tail and so merges the first
// and last selected lines.
void TvgMemo::DeleteSelection() {
  if (ReadOnly || !HasSelection()) return;
  InsertText(std::string());
}

// Returns a 1-pixel-wide, line-high rect in local coordinates, with x rounded and the scroll
// offset taken off.
TvgRect TvgMemo::CaretRect() const {
  const float lh = LineHeight();
  const float x = std::round(TextPadding + LeadingPad(Measure(), FFont) + ColumnX(FCaret.Line, FCaret.Column) - Offset().X);
  const float y = TextPadding + static_cast<float>(FCaret.Line) * lh - Offset().Y;
  return {x, y, x + 1, y + lh};
}

TvgMemoPos TvgMemo::PositionAt(float AX, float AY) const {
  const float lh = LineHeight();
  const float y = AY + Offset().Y - TextPadding;
  const size_t line =
      y <= 0 ? 0 : std::min(static_cast<size_t>(y / lh), FLines.size() - 1);
  const float x = AX + Offset().X - TextPadding - LeadingPad(Measure(), FFont);
  return {line, ColumnAt(line, x)};
}

void TvgMemo::CaretMoved() {
  const float lh = LineHeight();
  // Works in content coordinates, with no scroll offset taken off, because that is what
  // ScrollInView takes here.
  const float x = TextPadding + LeadingPad(Measure(), FFont) + ColumnX(FCaret.Line, FCaret.Column);
  const float y = TextPadding + static_cast<float>(FCaret.Line) * lh;
  // Layout first: the bars that the new text needs take their room before the caret is put in view.
  if (TvgScene* scene = Scene()) scene->Layout();
  // At a line's start or on the first or last line the padding comes into view with it.
  const bool last = FCaret.Line + 1 == FLines.size();
  ScrollInView(TvgRect{FCaret.Column == 0 ? 0 : x - 1, FCaret.Line == 0 ? 0 : y, x + 2, y + lh + (last ? TextPadding : 0)});
  RestartBlink();
  Repaint();
}

void TvgMemo::DoEnter() {
  TvgScrollBox::DoEnter();
  EditEnter();
}

void TvgMemo::DoExit() {
  TvgScrollBox::DoExit();
  EditExit();
}

// ---- Input

void TvgMemo::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  // The base call runs OnKeyDown first; a handler that zeroes both values stops the memo's own
  // handling.
  TvgScrollBox::KeyDown(AKey, AKeyChar, AShift);
  if (AKey == 0 && AKeyChar == 0) return;
  const bool shift = AShift & ssShift, ctrl = AShift & ssCtrl, alt = AShift & ssAlt;
  bool handled = true;
  // Taken before any move, from the line the caret is on when the key arrives.
  const size_t lineLength = Utf8Length(FLines[FCaret.Line]);
  // SetCaretPos clears FGoalX, so the lambda stores the goal again afterwards. This keeps the aim
  // across repeated Up/Down presses through shorter lines. The target line is clamped into the
  // text.
  auto vertical = [&](long ADelta) {
    const float goal = FGoalX >= 0 ? FGoalX : ColumnX(FCaret.Line, FCaret.Column);
    const long line = std::clamp<long>(static_cast<long>(FCaret.Line) + ADelta, 0, static_cast<long>(FLines.size()) - 1);
    SetCaretPos({static_cast<size_t>(line), ColumnAt(static_cast<size_t>(line), goal)}, shift);
    FGoalX = goal;
  };
  // AKey 0 means a character. If TypeCharacter refuses it, the method returns and leaves the
  // character for others.
  if (AKey == 0) {
    // Enter came as a key and was answered there; its character is the memo's too.
    if (AKeyChar == '\r' || AKeyChar == '\n') handled = !ReadOnly;
    else if (ReadOnly || !TypeCharacter(AKeyChar)) return;
  } else if (!ClipboardKey(AKey, AShift)) {
    switch (AKey) {
      case vgKeyLeft:
        // With a selection, Left collapses it to its start without moving any further.
        if (HasSelection() && !shift) SetCaretPos(SelStart());
        else if (FCaret.Column > 0) SetCaretPos({FCaret.Line, FCaret.Column - 1}, shift);
        else if (FCaret.Line > 0) SetCaretPos({FCaret.Line - 1, Utf8Length(FLines[FCaret.Line - 1])}, shift);
        break;
      case vgKeyRight:
        if (HasSelection() && !shift) SetCaretPos(SelEnd());
        else if (FCaret.Column < lineLength) SetCaretPos({FCaret.Line, FCaret.Column + 1}, shift);
        else if (FCaret.Line + 1 < FLines.size()) SetCaretPos({FCaret.Line + 1, 0}, shift);
        break;
      case vgKeyUp: vertical(-1); break;
      case vgKeyDown: vertical(1); break;
      case vgKeyPageUp:
      case vgKeyPageDown: {
        // A page is the number of visible lines minus one, but at least 1. For example, a viewport
        // of 170 with line height 16 gives 9.
        const long page = std::max(static_cast<long>(ViewportSize().Height / LineHeight()) - 1, 1L);
        vertical(AKey == vgKeyPageUp ? -page : page);
        break;
      }
      case vgKeyHome: SetCaretPos(ctrl ? TvgMemoPos{0, 0} : TvgMemoPos{FCaret.Line, 0}, shift); break;
      case vgKeyEnd:
        SetCaretPos(ctrl ? TvgMemoPos{FLines.size() - 1, Utf8Length(FLines.back())} : TvgMemoPos{FCaret.Line, lineLength},
                    shift);
        break;
      case vgKeyReturn:
        // Ctrl+Enter and Alt+Enter stay unhandled, so they remain available to others.
        if (ReadOnly || ctrl || alt) handled = false;
        else InsertText("\n");
        break;
      case vgKeyBack:
        if (ReadOnly) break;
        if (!HasSelection()) {
          // With no selection, the anchor is set one code point back, or to the end of the
          // previous line, so DeleteSelection removes that character or joins the lines. At (0,0)
          // the anchor equals the caret and nothing happens.
          if (FCaret.Column > 0) FAnchor = {FCaret.Line, FCaret.Column - 1};
          else if (FCaret.Line > 0) FAnchor = {FCaret.Line - 1, Utf8Length(FLines[FCaret.Line - 1])};
        }
        DeleteSelection();
        break;
      case vgKeyDelete:
        if (ReadOnly) break;
        if (!HasSelection()) {
          // Mirrors Backspace: the anchor is set one code point ahead, or to the start of the next
          // line.
          if (FCaret.Column < lineLength) FAnchor = {FCaret.Line, FCaret.Column + 1};
          else if (FCaret.Line + 1 < FLines.size()) FAnchor = {FCaret.Line + 1, 0};
        }
        DeleteSelection();
        break;
      default: handled = false;
    }
  }
  if (handled) {
    // Both values are zeroed so callers see the key as consumed.
    AKey = 0;
    AKeyChar = 0;
  }
}

void TvgMemo::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgScrollBox::MouseDown(AButton, AShift, AX, AY);
  if (AButton != mbLeft) return;
  // Shift extends the selection from the current anchor; a plain press collapses it at the point.
  SetCaretPos(PositionAt(AX, AY), (AShift & ssShift) != 0);
  FSelecting = true;
}

void TvgMemo::MouseMove(TvgShiftState AShift, float AX, float AY) {
  TvgScrollBox::MouseMove(AShift, AX, AY);
  // While a left-button drag is on, the caret follows the pointer and the anchor stays where the
  // press was.
  if (FSelecting) SetCaretPos(PositionAt(AX, AY), true);
}

void TvgMemo::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  // The drag flag is cleared before the base call, which may run Click.
  if (AButton == mbLeft) FSelecting = false;
  TvgScrollBox::MouseUp(AButton, AShift, AX, AY);
}

void TvgMemo::DblClick() {
  TvgScrollBox::DblClick();
  // Stops the drag so a move after the double click does not shrink the word selection.
  FSelecting = false;
  size_t start, end;
  // Uses the caret that the preceding MouseDown placed.
  WordAt(FLines[FCaret.Line], FCaret.Column, start, end);
  SetSelection({FCaret.Line, start}, {FCaret.Line, end});
}

void TvgMemo::CancelMode() {
  FSelecting = false;
  TvgScrollBox::CancelMode();
}

// ---- Painting

void TvgMemo::PaintLines(TvgCanvas& ACanvas, const TvgRect& AContentRect, float AOpacity) {
  const TvgRect box = AbsoluteRect();
  const float lh = LineHeight();
  const float pad = LeadingPad(Measure(), FFont);
  const float left = AContentRect.Left + TextPadding;
  const bool focused = IsFocused();
  const TvgMemoPos s = SelStart(), e = SelEnd();
  // This is the advance of one "|" (the width of "||" minus "|"), but never less than 3. It is the
  // room shown for a selected line break.
  const float space = std::max(Measure().MeasureText("||", FFont, 0, false).Width -
                                   Measure().MeasureText("|", FFont, 0, false).Width, 3.0f);
  for (size_t i = 0; i < FLines.size(); ++i) {
    const float top = AContentRect.Top + TextPadding + static_cast<float>(i) * lh;
    if (top + lh < box.Top) continue;
    if (top > box.Bottom) break;
    const std::string& line = FLines[i];
    const float width = LineWidth(i);
    const TvgRect textRect{left, top, left + width + 2 * pad + 4, top + lh};
    TvgRect selection;
    // A selection is painted only while the memo has focus.
    if (focused && HasSelection() && i >= s.Line && i <= e.Line) {
      const float from = i == s.Line ? ColumnX(i, s.Column) : 0;
      // The line break of a selected line shows as a little room after it.
      const float to = i == e.Line ? ColumnX(i, e.Column) : width + space;
      selection = {left + pad + from, top, left + pad + to, top + lh};
    }
    PaintTextLine(ACanvas, textRect, line, FFont, FontFill, vgTextAlignCenter, selection, AOpacity);
  }
  // CaretRect is local, so it is shifted by the box's absolute position.
  if (CaretShown()) PaintCaret(ACanvas, CaretRect().Offset(box.Left, box.Top), FontFill, AOpacity);
}

}  // namespace vg
