/*
 * Edits one line of text whose caret and anchor count code points. Every change of the text from
 * typing, pasting or deleting goes through Edit, which sets the text, places and clamps the caret
 * and fires OnChange. Each caret move goes through CaretMoved, which scrolls the caret into view
 * and repaints. Geometry rests on Edges, a cache of measured x offsets per position kept until the
 * text, font or canvas changes; PositionX, PositionAt, CaretRect, ScrollToCaret and painting all
 * combine it with TextArea, the leading pad and FScroll. A child TvgTextBoxEditor, which takes no
 * clicks, calls PaintEditor to draw the editable text, selection and caret over the style.
 */
#include "platform/vg/vgTextBox.h"

#include <cmath>

#include "platform/vg/vgScene.h"
#include "platform/vg/vgScrollBox.h"
#include "platform/vg/vgShapes.h"

namespace vg {

// ---------------------------------------------------------------------------------------------
// The part of the box that writes the editable text: over the style, under nothing, taking no
// input of its own.

class TvgTextBoxEditor : public TvgVisualObject {
  VG_CLASS(TvgTextBoxEditor, TvgVisualObject)
  TvgTextBoxEditor() { HitTest = false; }
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override {
    // Subtracting the editor's own position turns its rectangle into the box's origin, the frame
    // TextArea is given in.
    if (auto* box = dynamic_cast<TvgTextBox*>(Parent())) box->PaintEditor(ACanvas, ARect.Offset(-X(), -Y()), AOpacity);
  }
};

namespace {
constexpr char kEditorName[] = "TextEditor";
}  // namespace

// ---------------------------------------------------------------------------------------------
// TvgTextBox

void RegisterTextBoxStyle() {
  TvgResources& resources = TvgResources::Default();
  if (resources.FindStyle("textboxstyle")) return;
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = "textboxstyle";
  auto* bg = root->Add<TvgRectangle>();
  bg->StyleName = "background";
  bg->SetAlign(vaClient);
  bg->HitTest = false;
  bg->Fill = TvgBrush::Solid(vgColorWhite);
  bg->Stroke = TvgBrush::Solid(0xFF8A8A8A);
  bg->XRadius = bg->YRadius = 2;
  auto* text = root->Add<TvgText>();
  text->StyleName = "text";
  text->SetAlign(vaClient);
  // These 4 pixels match the inset TextArea falls back to when there is no text element.
  text->SetPadding({4, 0, 4, 0});
  text->HorzTextAlign = vgTextAlignNear;
  resources.AddStyle(std::move(root));
}

TvgTextBox::TvgTextBox() : TvgTextEditing(*this, true) {
  RegisterTextBoxStyle();
  SetTextAlign(vgTextAlignNear);
  // What a box shows is data, not a text of the program's own.
  SetAutoTranslate(false);
  // The editor fills the box and takes no clicks itself.
  auto* editor = Add<TvgTextBoxEditor>();
  editor->Name = kEditorName;
  editor->SetAlign(vaClient);
}

// Caret, anchor, MaxLength and OnChange are copied; the scroll and the edge cache start over.
TvgTextBox::TvgTextBox(const TvgTextBox& AOther)
    : TvgTextControl(AOther),
      TvgTextEditing(*this, AOther),
      MaxLength(AOther.MaxLength),
      OnChange(AOther.OnChange),
      FCaret(AOther.FCaret),
      FAnchor(AOther.FAnchor) {}

TvgTextBox::~TvgTextBox() = default;

void TvgTextBox::SetText(const std::string& AText) {
  // The same text changes nothing and fires nothing. Otherwise caret and anchor are clamped: a
  // caret at 10 in a new 4-code-point text goes to 4.
  if (AText == Text()) return;
  TvgTextControl::SetText(AText);
  const size_t n = Utf8Length(AText);
  FCaret = std::min(FCaret, n);
  FAnchor = std::min(FAnchor, n);
  ScrollToCaret();
  Repaint();
  if (OnChange) OnChange(this);
}

void TvgTextBox::Edit(const std::string& AText, size_t ACaret) {
  // The caret is set before the comparison, so an unchanged text still moves it; a changed text
  // clamps it to the new length and fires OnChange.
  FCaret = FAnchor = ACaret;
  if (AText != Text()) {
    TvgTextControl::SetText(AText);
    FCaret = FAnchor = std::min(ACaret, Utf8Length(AText));
    CaretMoved();
    if (OnChange) OnChange(this);
    return;
  }
  CaretMoved();
}

void TvgTextBox::SetCaretPosition(size_t APosition, bool AExtend) {
  // Clamped to the text's length; without AExtend the anchor follows and the selection collapses.
  FCaret = std::min(APosition, Utf8Length(Text()));
  if (!AExtend) FAnchor = FCaret;
  CaretMoved();
}

void TvgTextBox::SetSelection(size_t AStart, size_t ALength) {
  const size_t n = Utf8Length(Text());
  FAnchor = std::min(AStart, n);
  // Example: text of 5, SetSelection(3, 10) gives anchor 3 and caret min(3 + 5, 5) = 5, two code
  // points selected.
  FCaret = std::min(AStart + std::min(ALength, n), n);
  CaretMoved();
}

std::string TvgTextBox::SelText() const { return Utf8Sub(Text(), SelStart(), SelLength()); }

void TvgTextBox::SelectAll() { SetSelection(0, Utf8Length(Text())); }

void TvgTextBox::InsertText(const std::string& AText) {
  if (ReadOnly) return;
  // One line: a pasted text ends at its first line break.
  std::string piece = AText.substr(0, AText.find_first_of("\r\n"));
  // Other control characters have no glyph to show.
  std::string clean;
  for (char c : piece)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  const size_t length = Utf8Length(Text());
  if (MaxLength > 0) {
    // Example: MaxLength 10, text of 8 with 3 selected leaves 5 kept and room for 5, so at most 5
    // code points of the insert survive.
    const size_t kept = length - SelLength();
    const size_t room = MaxLength > kept ? MaxLength - kept : 0;
    clean = Utf8Sub(clean, 0, room);
    // Nothing of it fits: the box stays as it is rather than losing the selection.
    if (clean.empty() && !AText.empty()) return;
  }
  const std::string& text = Text();
  // Code point positions become byte offsets for substr; the caret goes right after the inserted
  // text.
  const size_t from = Utf8Offset(text, SelStart()), to = Utf8Offset(text, SelStart() + SelLength());
  Edit(text.substr(0, from) + clean + text.substr(to), SelStart() + Utf8Length(clean));
}

void TvgTextBox::DeleteSelection() {
  if (ReadOnly || SelLength() == 0) return;
  const std::string& text = Text();
  const size_t from = Utf8Offset(text, SelStart()), to = Utf8Offset(text, SelStart() + SelLength());
  // The caret lands where the selection started.
  Edit(text.substr(0, from) + text.substr(to), SelStart());
}

// ---- Geometry

TvgRect TvgTextBox::TextArea() const {
  // With the style's text element, the area is that element's rectangle moved into the box's
  // coordinates; otherwise a 4-pixel inset on each side.
  if (FTextObject) {
    const TvgPoint own = AbsolutePosition(), at = FTextObject->AbsolutePosition();
    return TvgRect::FromSize(at.X - own.X, at.Y - own.Y, FTextObject->Width(), FTextObject->Height());
  }
  return {4, 0, std::max(Width() - 4, 4.0f), Height()};
}

const std::vector<float>& TvgTextBox::Edges() const {
  TvgCanvas& canvas = MeasureCanvasOf(*this);
  // Measured again only when canvas, text or font changed, or nothing was measured; the fields are
  // mutable so const geometry methods can fill them.
  if (FEdgesCanvas != &canvas || FEdgesText != Text() || !(FEdgesFont == Font()) || FEdges.empty()) {
    FEdges = MeasureEdges(canvas, Text(), Font());
    FEdgesText = Text();
    FEdgesFont = Font();
    FEdgesCanvas = &canvas;
  }
  return FEdges;
}

float TvgTextBox::LineHeight() const {
  return TextLineHeight(MeasureCanvasOf(*this), Font());
}

float TvgTextBox::PositionX(size_t APosition) const {
  const auto& edges = Edges();
  // A position past the end clamps to the last edge, the end of the text.
  APosition = std::min(APosition, edges.size() - 1);
  return TextArea().Left + LeadingPad(MeasureCanvasOf(*this), Font()) + edges[APosition] - FScroll;
}

size_t TvgTextBox::PositionAt(float AX) const {
  const auto& edges = Edges();
  // AX is moved into the edges' frame: minus the area's left, the leading pad, and plus the
  // scroll.
  const float x = AX - (TextArea().Left + LeadingPad(MeasureCanvasOf(*this), Font()) - FScroll);
  // The nearer edge of the character the point is over.
  size_t best = 0;
  // The nearest edge wins and ties keep the earlier: edges 0, 8, 15 and x 11 give distances 11, 3,
  // 4, so position 1.
  for (size_t i = 1; i < edges.size(); ++i)
    if (std::fabs(edges[i] - x) < std::fabs(edges[best] - x)) best = i;
  return best;
}

TvgRect TvgTextBox::CaretRect() const {
  const TvgRect area = TextArea();
  // The bar is one line high, capped at the area's height, centred vertically, at x rounded to a
  // whole pixel.
  const float h = std::min(LineHeight(), area.Height());
  const float top = area.Top + (area.Height() - h) / 2;
  const float x = std::round(PositionX(FCaret));
  return {x, top, x + 1, top + h};
}

void TvgTextBox::ScrollToCaret() {
  const TvgRect area = TextArea();
  // An area 2 pixels wide or less leaves the scroll as it is.
  if (area.Width() <= 2) return;
  const auto& edges = Edges();
  const float pad = LeadingPad(MeasureCanvasOf(*this), Font());
  const float caret = pad + edges[std::min(FCaret, edges.size() - 1)];
  const float room = area.Width() - 1;
  float scroll = FScroll;
  // Example: width 100 gives room 99; with pad 2, a caret at 150 and scroll 0, scroll becomes 51
  // and the caret shows at 99.
  if (caret - scroll > room) scroll = caret - room;
  // A caret left of the visible start scrolls back until it sits at the pad.
  if (caret - scroll < pad) scroll = caret - pad;
  // No blank is left on the right while text is hidden on the left.
  const float end = pad + edges.back();
  if (end - scroll < room) scroll = end - room;
  // Never negative, so a short text starts at the left.
  scroll = std::max(scroll, 0.0f);
  if (scroll != FScroll) {
    FScroll = scroll;
    Repaint();
  }
}

void TvgTextBox::CaretMoved() {
  ScrollToCaret();
  RestartBlink();
  Repaint();
}

// ---- Focus

void TvgTextBox::DoEnter() {
  TvgTextControl::DoEnter();
  EditEnter();
}

void TvgTextBox::DoExit() {
  TvgTextControl::DoExit();
  EditExit();
}

// ---- Input

void TvgTextBox::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  // The owner hears every key first (Enter and Escape are its to answer).
  TvgTextControl::KeyDown(AKey, AKeyChar, AShift);
  // A read-only box leaves the keys untouched after the owner has seen them, as it does keys the
  // owner already cleared.
  if (ReadOnly || (AKey == 0 && AKeyChar == 0)) return;
  const bool shift = AShift & ssShift, ctrl = AShift & ssCtrl;
  const size_t n = Utf8Length(Text());
  bool handled = true;
  if (AKey == 0) {
    // A typed character. Control characters (Backspace, Enter, Escape, Ctrl+letters) come as
    // keys as well and were answered there, or are the owner's.
    if (!TypeCharacter(AKeyChar)) return;
  } else if (!ClipboardKey(AKey, AShift)) {
    switch (AKey) {
      case vgKeyLeft:
        // With a selection and no Shift, Left goes to the selection's start and Right to its end,
        // without another step.
        if (SelLength() && !shift) {
          SetCaretPosition(SelStart());
        } else if (ctrl) {
          SetCaretPosition(WordLeftOf(Text(), FCaret), shift);
        } else {
          SetCaretPosition(FCaret > 0 ? FCaret - 1 : 0, shift);
        }
        break;
      case vgKeyRight:
        if (SelLength() && !shift) {
          SetCaretPosition(SelStart() + SelLength());
        } else if (ctrl) {
          SetCaretPosition(WordRightOf(Text(), FCaret), shift);
        } else {
          SetCaretPosition(FCaret + 1, shift);
        }
        break;
      case vgKeyHome: SetCaretPosition(0, shift); break;
      case vgKeyEnd: SetCaretPosition(n, shift); break;
      case vgKeyBack:
        // Without a selection the anchor moves one code point back, so DeleteSelection removes
        // that character; at caret 0 nothing is selected and nothing goes. Delete below does the
        // same forward.
        if (SelLength() == 0 && FCaret > 0) FAnchor = FCaret - 1;
        DeleteSelection();
        break;
      case vgKeyDelete:
        if (SelLength() == 0 && FCaret < n) FAnchor = FCaret + 1;
        DeleteSelection();
        break;
      // Keys not handled stay set for whoever gets them next.
      default: handled = false;
    }
  }
  if (handled) {
    AKey = 0;
    AKeyChar = 0;
  }
}

void TvgTextBox::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgTextControl::MouseDown(AButton, AShift, AX, AY);
  if (ReadOnly || AButton != mbLeft) return;
  // Shift+click extends from the anchor; FSelecting then lets MouseMove drag the caret until
  // MouseUp or CancelMode.
  SetCaretPosition(PositionAt(AX), (AShift & ssShift) != 0);
  FSelecting = true;
}

void TvgTextBox::MouseMove(TvgShiftState AShift, float AX, float AY) {
  TvgTextControl::MouseMove(AShift, AX, AY);
  if (FSelecting) SetCaretPosition(PositionAt(AX), true);
}

void TvgTextBox::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  if (AButton == mbLeft) FSelecting = false;
  TvgTextControl::MouseUp(AButton, AShift, AX, AY);
}

void TvgTextBox::DblClick() {
  TvgTextControl::DblClick();
  if (ReadOnly) return;
  FSelecting = false;
  size_t start, end;
  // The first click has already placed the caret, so the word around it is selected.
  WordAt(Text(), FCaret, start, end);
  SetSelection(start, end - start);
}

void TvgTextBox::CancelMode() {
  FSelecting = false;
  TvgTextControl::CancelMode();
}

// ---- Painting

void TvgTextBox::PaintEditor(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  if (FShowsReadOnly != ReadOnly) {
    // Switched since the style last took the text: it shows it, or leaves it to the editor.
    FShowsReadOnly = ReadOnly;
    UpdateTextObject();
  }
  // Read-only, the style's text element shows the text and the editor draws nothing.
  if (ReadOnly) return;
  const TvgRect area = TextArea().Offset(ARect.Left, ARect.Top);
  if (area.IsEmpty()) return;
  const auto& edges = Edges();
  const float pad = LeadingPad(MeasureCanvasOf(*this), Font());
  const float origin = area.Left - FScroll;
  const float lineHeight = std::min(LineHeight(), area.Height());
  const float top = area.Top + (area.Height() - lineHeight) / 2;
  // The text takes the style text element's fill, black without one.
  const TvgBrush fill = FTextObject ? FTextObject->Fill : TvgBrush::Solid(vgColorBlack);
  // Laid out wide enough for the whole text, at its start; the area clips it.
  const TvgRect textRect{origin, area.Top, origin + edges.back() + 2 * pad + 4, area.Bottom};
  ACanvas.PushClip(area);
  const bool focused = IsFocused();
  TvgRect selection;
  // The selection is drawn only while the box has the focus; without it the rectangle stays empty.
  if (SelLength() && focused)
    selection = {origin + pad + edges[SelStart()], top, origin + pad + edges[SelStart() + SelLength()], top + lineHeight};
  PaintTextLine(ACanvas, textRect, Text(), Font(), fill, VertTextAlign(), selection, AOpacity);
  // The caret rectangle is moved into canvas coordinates the same way the area was.
  if (CaretShown()) PaintCaret(ACanvas, CaretRect().Offset(ARect.Left, ARect.Top), fill, AOpacity);
  ACanvas.PopClip();
}

}  // namespace vg
