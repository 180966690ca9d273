#include "platform/vg/vgTextBox.h"

#include <cmath>

#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetSet.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgScrollBox.h"
#include "platform/vg/vgShapes.h"

namespace vg {

// ---------------------------------------------------------------------------------------------
// UTF-8

namespace {
// Bytes of the code point starting at AText[AAt]; a stray continuation byte or a truncated
// sequence is one byte.
size_t SequenceLength(const std::string& AText, size_t AAt) {
  const auto lead = static_cast<unsigned char>(AText[AAt]);
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (AAt + n > AText.size()) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(AText[AAt + i]) & 0xC0) != 0x80) return 1;
  return n;
}
}  // namespace

size_t Utf8Length(const std::string& AText) {
  size_t count = 0;
  for (size_t at = 0; at < AText.size(); at += SequenceLength(AText, at)) ++count;
  return count;
}

size_t Utf8Offset(const std::string& AText, size_t ACodePoint) {
  size_t at = 0;
  for (size_t i = 0; i < ACodePoint && at < AText.size(); ++i) at += SequenceLength(AText, at);
  return at;
}

std::string Utf8Sub(const std::string& AText, size_t AStart, size_t ACount) {
  const size_t from = Utf8Offset(AText, AStart);
  if (ACount == std::string::npos) return AText.substr(from);
  size_t to = from;
  for (size_t i = 0; i < ACount && to < AText.size(); ++i) to += SequenceLength(AText, to);
  return AText.substr(from, to - from);
}

std::string Utf8Encode(char32_t C) {
  std::string s;
  if (C < 0x80) {
    s += static_cast<char>(C);
  } else if (C < 0x800) {
    s += static_cast<char>(0xC0 | (C >> 6));
    s += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    if (C >= 0xD800 && C < 0xE000) return "\xEF\xBF\xBD";  // a lone surrogate is no character
    s += static_cast<char>(0xE0 | (C >> 12));
    s += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x110000) {
    s += static_cast<char>(0xF0 | (C >> 18));
    s += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    return "\xEF\xBF\xBD";
  }
  return s;
}

char32_t Utf8At(const std::string& AText, size_t AIndex) {
  const size_t at = Utf8Offset(AText, AIndex);
  if (at >= AText.size()) return 0;
  const size_t n = SequenceLength(AText, at);
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(AText[at + i])); };
  switch (n) {
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default: return b(0);
  }
}

namespace {
// Letters, digits and the underscore make words; so does every character beyond ASCII except
// the blanks and the full-width punctuation, so that a run of Chinese is chosen as one word.
int CharClass(char32_t C) {
  if (C == ' ' || C == '\t' || C == 0x3000 || C == 0xA0) return 0;
  if ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_') return 1;
  if (C < 0x80 || (C >= 0x3000 && C <= 0x303F) || (C >= 0xFF00 && C <= 0xFF0F) || (C >= 0xFF1A && C <= 0xFF20))
    return 2;
  return 1;
}
}  // namespace

void WordAt(const std::string& AText, size_t APosition, size_t& AStart, size_t& AEnd) {
  std::u32string cps;
  for (size_t i = 0, n = Utf8Length(AText); i < n; ++i) cps += Utf8At(AText, i);
  APosition = std::min(APosition, cps.size());
  AStart = AEnd = APosition;
  if (cps.empty()) return;
  // The character right of the position, or the last one at the end.
  const size_t at = APosition < cps.size() ? APosition : cps.size() - 1;
  const int cls = CharClass(cps[at]);
  AStart = at;
  AEnd = at + 1;
  while (AStart > 0 && CharClass(cps[AStart - 1]) == cls) --AStart;
  while (AEnd < cps.size() && CharClass(cps[AEnd]) == cls) ++AEnd;
}

// ---------------------------------------------------------------------------------------------
// The part of the box that writes the editable text: over the style, under nothing, taking no
// input of its own.

class TvgTextBoxEditor : public TvgVisualObject {
  VG_CLASS(TvgTextBoxEditor, TvgVisualObject)
  TvgTextBoxEditor() { HitTest = false; }
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override {
    if (auto* box = dynamic_cast<TvgTextBox*>(Parent())) box->PaintEditor(ACanvas, ARect.Offset(-X(), -Y()), AOpacity);
  }
};

namespace {
constexpr char kEditorName[] = "TextEditor";
constexpr TvgColor kSelectionColor = 0xFF3399FF;

TvgCanvas& FallbackCanvas() {
  static TvgNullCanvas canvas;
  return canvas;
}

TvgCanvas& MeasureOf(const TvgVisualObject& AObject) {
  if (TvgScene* scene = AObject.Scene()) return scene->MeasureCanvas();
  return FallbackCanvas();
}

// The blank a canvas leaves before the first character of a text (GDI+ pads both ends).
float LeadingPad(TvgCanvas& ACanvas, const TvgFont& AFont) {
  const float one = ACanvas.MeasureText("|", AFont, 0, false).Width;
  const float two = ACanvas.MeasureText("||", AFont, 0, false).Width;
  return std::max((2 * one - two) / 2, 0.0f);
}

// Left edges of every position of a line, as the canvas lays the whole line out. Each prefix is
// measured between two bars and followed by the whole line, so that blanks at its end count, the
// canvas's padding cancels out and the face chosen for the line is the face of every measure.
std::vector<float> MeasureEdges(TvgCanvas& ACanvas, const std::string& AText, const TvgFont& AFont) {
  const size_t n = Utf8Length(AText);
  std::vector<float> edges(n + 1, 0.0f);
  if (n == 0) return edges;
  const float base = ACanvas.MeasureText("||" + AText, AFont, 0, false).Width;
  size_t at = 0;
  for (size_t i = 1; i <= n; ++i) {
    at = Utf8Offset(AText, i);
    edges[i] = std::max(ACanvas.MeasureText("|" + AText.substr(0, at) + "|" + AText, AFont, 0, false).Width - base,
                        edges[i - 1]);
  }
  return edges;
}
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
  text->SetPadding({4, 0, 4, 0});
  text->HorzTextAlign = vgTextAlignNear;
  resources.AddStyle(std::move(root));
}

TvgTextBox::TvgTextBox() {
  RegisterTextBoxStyle();
  SetTextAlign(vgTextAlignNear);
  // What a box shows is data, not a text of the program's own.
  SetAutoTranslate(false);
  auto* editor = Add<TvgTextBoxEditor>();
  editor->Name = kEditorName;
  editor->SetAlign(vaClient);
}

TvgTextBox::TvgTextBox(const TvgTextBox& AOther)
    : TvgTextControl(AOther),
      ReadOnly(AOther.ReadOnly),
      MaxLength(AOther.MaxLength),
      CaretBlinkTime(AOther.CaretBlinkTime),
      OnChange(AOther.OnChange),
      FCaret(AOther.FCaret),
      FAnchor(AOther.FAnchor) {}

TvgTextBox::~TvgTextBox() { StopBlink(); }

void TvgTextBox::SetText(const std::string& AText) {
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
  FCaret = std::min(APosition, Utf8Length(Text()));
  if (!AExtend) FAnchor = FCaret;
  CaretMoved();
}

void TvgTextBox::SetSelection(size_t AStart, size_t ALength) {
  const size_t n = Utf8Length(Text());
  FAnchor = std::min(AStart, n);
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
    const size_t kept = length - SelLength();
    const size_t room = MaxLength > kept ? MaxLength - kept : 0;
    clean = Utf8Sub(clean, 0, room);
    // Nothing of it fits: the box stays as it is rather than losing the selection.
    if (clean.empty() && !AText.empty()) return;
  }
  const std::string& text = Text();
  const size_t from = Utf8Offset(text, SelStart()), to = Utf8Offset(text, SelStart() + SelLength());
  Edit(text.substr(0, from) + clean + text.substr(to), SelStart() + Utf8Length(clean));
}

void TvgTextBox::DeleteSelection() {
  if (ReadOnly || SelLength() == 0) return;
  const std::string& text = Text();
  const size_t from = Utf8Offset(text, SelStart()), to = Utf8Offset(text, SelStart() + SelLength());
  Edit(text.substr(0, from) + text.substr(to), SelStart());
}

void TvgTextBox::CopyToClipboard() {
  if (SelLength() == 0) return;
  if (os::IClipboard* clipboard = vcl::Application.Services().Clipboard) clipboard->SetText(SelText());
}

void TvgTextBox::CutToClipboard() {
  if (ReadOnly || SelLength() == 0) return;
  os::IClipboard* clipboard = vcl::Application.Services().Clipboard;
  // What could not be kept is not thrown away.
  if (!clipboard || !clipboard->SetText(SelText())) return;
  DeleteSelection();
}

void TvgTextBox::PasteFromClipboard() {
  if (ReadOnly) return;
  os::IClipboard* clipboard = vcl::Application.Services().Clipboard;
  std::string text;
  if (!clipboard || !clipboard->GetText(text) || text.empty()) return;
  InsertText(text);
}

// ---- Geometry

TvgRect TvgTextBox::TextArea() const {
  if (FTextObject) {
    const TvgPoint own = AbsolutePosition(), at = FTextObject->AbsolutePosition();
    return TvgRect::FromSize(at.X - own.X, at.Y - own.Y, FTextObject->Width(), FTextObject->Height());
  }
  return {4, 0, std::max(Width() - 4, 4.0f), Height()};
}

const std::vector<float>& TvgTextBox::Edges() const {
  TvgCanvas& canvas = MeasureOf(*this);
  if (FEdgesCanvas != &canvas || FEdgesText != Text() || !(FEdgesFont == Font()) || FEdges.empty()) {
    FEdges = MeasureEdges(canvas, Text(), Font());
    FEdgesText = Text();
    FEdgesFont = Font();
    FEdgesCanvas = &canvas;
  }
  return FEdges;
}

float TvgTextBox::LineHeight() const {
  TvgCanvas& canvas = MeasureOf(*this);
  return std::max(canvas.MeasureText("Ag", Font(), 0, false).Height, 1.0f);
}

float TvgTextBox::PositionX(size_t APosition) const {
  const auto& edges = Edges();
  APosition = std::min(APosition, edges.size() - 1);
  return TextArea().Left + LeadingPad(MeasureOf(*this), Font()) + edges[APosition] - FScroll;
}

size_t TvgTextBox::PositionAt(float AX) const {
  const auto& edges = Edges();
  const float x = AX - (TextArea().Left + LeadingPad(MeasureOf(*this), Font()) - FScroll);
  // The nearer edge of the character the point is over.
  size_t best = 0;
  for (size_t i = 1; i < edges.size(); ++i)
    if (std::fabs(edges[i] - x) < std::fabs(edges[best] - x)) best = i;
  return best;
}

TvgRect TvgTextBox::CaretRect() const {
  const TvgRect area = TextArea();
  const float h = std::min(LineHeight(), area.Height());
  const float top = area.Top + (area.Height() - h) / 2;
  const float x = std::round(PositionX(FCaret));
  return {x, top, x + 1, top + h};
}

bool TvgTextBox::CaretShown() const { return !ReadOnly && FCaretOn && IsFocused(); }

void TvgTextBox::ScrollToCaret() {
  const TvgRect area = TextArea();
  if (area.Width() <= 2) return;
  const auto& edges = Edges();
  const float pad = LeadingPad(MeasureOf(*this), Font());
  const float caret = pad + edges[std::min(FCaret, edges.size() - 1)];
  const float room = area.Width() - 1;
  float scroll = FScroll;
  if (caret - scroll > room) scroll = caret - room;
  if (caret - scroll < pad) scroll = caret - pad;
  // No blank is left on the right while text is hidden on the left.
  const float end = pad + edges.back();
  if (end - scroll < room) scroll = end - room;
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

// ---- Caret blink

void TvgTextBox::RestartBlink() {
  StopBlink();
  if (ReadOnly || !IsFocused()) {
    FCaretOn = false;
    return;
  }
  FCaretOn = true;
  if (CaretBlinkTime == 0) return;
  FBlinkTimer = vcl::WidgetSet().StartTimer(CaretBlinkTime, [this] {
    // Focus can go without a word to the box (its scene lost it); the blink ends then.
    if (!IsFocused() || ReadOnly) {
      FCaretOn = false;
      StopBlink();
    } else {
      FCaretOn = !FCaretOn;
    }
    Repaint();
  });
}

void TvgTextBox::StopBlink() {
  if (FBlinkTimer) vcl::WidgetSet().StopTimer(FBlinkTimer);
  FBlinkTimer = 0;
}

void TvgTextBox::DoEnter() {
  TvgTextControl::DoEnter();
  RestartBlink();
  Repaint();
}

void TvgTextBox::DoExit() {
  TvgTextControl::DoExit();
  StopBlink();
  FCaretOn = false;
  FSelecting = false;
  Repaint();
}

// ---- Input

void TvgTextBox::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  // The owner hears every key first (Enter and Escape are its to answer).
  TvgTextControl::KeyDown(AKey, AKeyChar, AShift);
  if (ReadOnly || (AKey == 0 && AKeyChar == 0)) return;
  const bool shift = AShift & ssShift, ctrl = AShift & ssCtrl, alt = AShift & ssAlt;
  const size_t n = Utf8Length(Text());
  bool handled = true;
  if (AKey != 0) {
    switch (AKey) {
      case vgKeyLeft:
        if (SelLength() && !shift) {
          SetCaretPosition(SelStart());
        } else if (ctrl) {
          size_t s, e, p = FCaret;
          while (p > 0 && CharClass(Utf8At(Text(), p - 1)) == 0) --p;
          WordAt(Text(), p > 0 ? p - 1 : 0, s, e);
          SetCaretPosition(s, shift);
        } else {
          SetCaretPosition(FCaret > 0 ? FCaret - 1 : 0, shift);
        }
        break;
      case vgKeyRight:
        if (SelLength() && !shift) {
          SetCaretPosition(SelStart() + SelLength());
        } else if (ctrl) {
          size_t s, e;
          WordAt(Text(), FCaret, s, e);
          while (e < n && CharClass(Utf8At(Text(), e)) == 0) ++e;
          SetCaretPosition(FCaret < n ? e : n, shift);
        } else {
          SetCaretPosition(FCaret + 1, shift);
        }
        break;
      case vgKeyHome: SetCaretPosition(0, shift); break;
      case vgKeyEnd: SetCaretPosition(n, shift); break;
      case vgKeyBack:
        if (SelLength() == 0 && FCaret > 0) FAnchor = FCaret - 1;
        DeleteSelection();
        break;
      case vgKeyDelete:
        if (shift && !ctrl) {
          CutToClipboard();
          break;
        }
        if (SelLength() == 0 && FCaret < n) FAnchor = FCaret + 1;
        DeleteSelection();
        break;
      case vgKeyInsert:
        if (ctrl && !shift) CopyToClipboard();
        else if (shift && !ctrl) PasteFromClipboard();
        else handled = false;
        break;
      default:
        handled = false;
        if (ctrl && !alt) {
          handled = true;
          switch (AKey) {
            case 'A': SelectAll(); break;
            case 'C': CopyToClipboard(); break;
            case 'X': CutToClipboard(); break;
            case 'V': PasteFromClipboard(); break;
            default: handled = false;
          }
        }
    }
  } else {
    // A typed character. Control characters (Backspace, Enter, Escape, Ctrl+letters) come as
    // keys as well and were answered there, or are the owner's.
    if (AKeyChar < 0x20 || AKeyChar == 0x7F) return;
    InsertText(Utf8Encode(AKeyChar));
  }
  if (handled) {
    AKey = 0;
    AKeyChar = 0;
  }
}

void TvgTextBox::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgTextControl::MouseDown(AButton, AShift, AX, AY);
  if (ReadOnly || AButton != mbLeft) return;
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
  if (ReadOnly) return;
  const TvgRect area = TextArea().Offset(ARect.Left, ARect.Top);
  if (area.IsEmpty()) return;
  const auto& edges = Edges();
  const float pad = LeadingPad(MeasureOf(*this), Font());
  const float origin = area.Left - FScroll;
  const float lineHeight = std::min(LineHeight(), area.Height());
  const float top = area.Top + (area.Height() - lineHeight) / 2;
  const TvgBrush fill = FTextObject ? FTextObject->Fill : TvgBrush::Solid(vgColorBlack);
  // Laid out wide enough for the whole text, at its start; the area clips it.
  const TvgRect textRect{origin, area.Top, origin + edges.back() + 2 * pad + 4, area.Bottom};
  ACanvas.PushClip(area);
  const bool focused = IsFocused();
  TvgRect selection;
  if (SelLength() && focused) {
    selection = {origin + pad + edges[SelStart()], top, origin + pad + edges[SelStart() + SelLength()], top + lineHeight};
    ACanvas.FillRect(selection, 0, 0, TvgBrush::Solid(kSelectionColor), AOpacity);
  }
  ACanvas.FillText(textRect, Text(), Font(), fill, vgTextAlignNear, VertTextAlign(), false, AOpacity);
  if (!selection.IsEmpty()) {
    // The selected characters in white over the highlight.
    ACanvas.PushClip(selection);
    ACanvas.FillText(textRect, Text(), Font(), TvgBrush::Solid(vgColorWhite), vgTextAlignNear, VertTextAlign(), false,
                     AOpacity);
    ACanvas.PopClip();
  }
  if (CaretShown()) {
    const TvgRect caret = CaretRect().Offset(ARect.Left, ARect.Top);
    ACanvas.FillRect(caret, 0, 0, fill.Style == vgBrushSolid ? fill : TvgBrush::Solid(vgColorBlack), AOpacity);
  }
  ACanvas.PopClip();
}

}  // namespace vg
