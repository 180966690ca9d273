/*
 * Walks UTF-8 text by code point, taking malformed or truncated bytes one at a time, and builds
 * word finding, line measuring and line painting on those walks. The word functions take and
 * return code point indices, while EdgeAt takes a byte offset; MeasureEdges converts each index to
 * bytes before it measures. TvgTextEditing turns clipboard commands, typed characters and focus
 * changes into calls on the control's selection methods. It keeps at most one blink timer, whose
 * id is cleared whenever the blink stops, the destructor included.
 */
#include "platform/vg/vgTextEdit.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetSet.h"

namespace vg {

// ---------------------------------------------------------------------------------------------
// UTF-8

namespace {
// Bytes of the code point starting at AText[AAt]; a stray continuation byte or a truncated
// sequence is one byte.
size_t SequenceLength(const std::string& AText, size_t AAt) {
  const auto lead = static_cast<unsigned char>(AText[AAt]);
  // The lead byte's high bits give the length: 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is 4,
  // while a continuation byte 10xxxxxx or a byte from 0xF8 up falls to 1.
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text counts as its lead byte alone, so a walk never steps
  // past size().
  if (AAt + n > AText.size()) return 1;
  // Every following byte must be 10xxxxxx: 0xC3 followed by 'A' gives 1, and 'A' is then read as a
  // code point of its own.
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(AText[AAt + i]) & 0xC0) != 0x80) return 1;
  return n;
}
}  // namespace

size_t Utf8Length(const std::string& AText) {
  size_t count = 0;
  // Each step moves at least one byte, so the loop ends on any input; the empty string gives 0.
  for (size_t at = 0; at < AText.size(); at += SequenceLength(AText, at)) ++count;
  return count;
}

size_t Utf8Offset(const std::string& AText, size_t ACodePoint) {
  size_t at = 0;
  // Stops at the text's size when ACodePoint is past the end, so the offset of code point 5 in
  // "ab" is 2.
  for (size_t i = 0; i < ACodePoint && at < AText.size(); ++i) at += SequenceLength(AText, at);
  return at;
}

std::string Utf8Sub(const std::string& AText, size_t AStart, size_t ACount) {
  const size_t from = Utf8Offset(AText, AStart);
  if (ACount == std::string::npos) return AText.substr(from);
  size_t to = from;
  // Counts forward from the start's byte offset instead of walking from the beginning again; a
  // count past the end is cut at the text's size.
  for (size_t i = 0; i < ACount && to < AText.size(); ++i) to += SequenceLength(AText, to);
  return AText.substr(from, to - from);
}

std::string Utf8Encode(char32_t C) {
  std::string s;
  if (C < 0x80) {
    s += static_cast<char>(C);
  } else if (C < 0x800) {
    // Two bytes carry 11 bits: U+00E9 gives 0xC3 0xA9, that is 0xC0 | 0x03 and 0x80 | 0x29.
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
    // Above U+10FFFF there is no code point, so the same three replacement bytes as for a
    // surrogate come back.
    return "\xEF\xBF\xBD";
  }
  return s;
}

char32_t Utf8At(const std::string& AText, size_t AIndex) {
  const size_t at = Utf8Offset(AText, AIndex);
  // Past the end gives 0, which CharClass puts in class 2, so the blank-skipping loops in
  // WordLeftOf and WordRightOf stop there.
  if (at >= AText.size()) return 0;
  // n comes from SequenceLength, so the bytes read below exist and are continuation bytes; a
  // malformed byte comes back as its own value, 0x80 to 0xFF, through the default case.
  const size_t n = SequenceLength(AText, at);
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(AText[at + i])); };
  switch (n) {
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default: return b(0);
  }
}

// ---------------------------------------------------------------------------------------------
// Words

namespace {
// Letters, digits and the underscore make words; so does every character beyond ASCII except
// the blanks and the full-width punctuation, so that a run of Chinese is chosen as one word.
int CharClass(char32_t C) {
  // Class 0 is blanks (space, tab, ideographic space, no-break space), 1 is word characters and 2
  // is punctuation; a run of one class is one word.
  if (C == ' ' || C == '\t' || C == 0x3000 || C == 0xA0) return 0;
  if ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_') return 1;
  // The rest of ASCII, the CJK symbols block and the full-width punctuation on either side of the
  // full-width digits are punctuation, so the full-width digits FF10 to FF19 stay in class 1.
  if (C < 0x80 || (C >= 0x3000 && C <= 0x303F) || (C >= 0xFF00 && C <= 0xFF0F) || (C >= 0xFF1A && C <= 0xFF20))
    return 2;
  return 1;
}
}  // namespace

void WordAt(const std::string& AText, size_t APosition, size_t& AStart, size_t& AEnd) {
  std::u32string cps;
  // Decodes the text into code points first; each Utf8At call walks from the start of the text, so
  // building this array takes time that grows with the square of the text's length.
  for (size_t i = 0, n = Utf8Length(AText); i < n; ++i) cps += Utf8At(AText, i);
  // A position past the end is taken as the end.
  APosition = std::min(APosition, cps.size());
  AStart = AEnd = APosition;
  // On an empty text both ends stay at 0.
  if (cps.empty()) return;
  // The character right of the position, or the last one at the end.
  const size_t at = APosition < cps.size() ? APosition : cps.size() - 1;
  // In "ab  cd" position 2 is a blank, so the result is 2..4; at position 6, the end, the last
  // character 'd' is used instead and the result is 4..6.
  const int cls = CharClass(cps[at]);
  AStart = at;
  AEnd = at + 1;
  while (AStart > 0 && CharClass(cps[AStart - 1]) == cls) --AStart;
  while (AEnd < cps.size() && CharClass(cps[AEnd]) == cls) ++AEnd;
}

size_t WordLeftOf(const std::string& AText, size_t APosition) {
  // Steps back over blanks, then takes the start of the word holding the character before that
  // point: in "ab  cd" from 4 it skips to 2 and returns 0.
  size_t s, e, p = APosition;
  while (p > 0 && CharClass(Utf8At(AText, p - 1)) == 0) --p;
  WordAt(AText, p > 0 ? p - 1 : 0, s, e);
  return s;
}

size_t WordRightOf(const std::string& AText, size_t APosition) {
  const size_t n = Utf8Length(AText);
  // At or past the end the result is the length itself.
  if (APosition >= n) return n;
  size_t s, e;
  // From the end of the word at APosition, the blanks after it are skipped: in "ab  cd" from 0 the
  // word ends at 2 and 4 comes back, and from 2 the run of blanks already ends at 4.
  WordAt(AText, APosition, s, e);
  while (e < n && CharClass(Utf8At(AText, e)) == 0) ++e;
  return e;
}

// ---------------------------------------------------------------------------------------------
// Measuring and painting a line

namespace {
constexpr TvgColor kSelectionColor = 0xFF3399FF;

// Each prefix is measured between two bars and followed by the whole line, so that blanks at
// its end count, the canvas's padding cancels out and the face chosen for the line is the face
// of every measure. ABase is the line measured after two bars.
float LineBase(TvgCanvas& ACanvas, const std::string& ALine, const TvgFont& AFont) {
  return ACanvas.MeasureText("||" + ALine, AFont, 0, false).Width;
}

float PrefixWidth(TvgCanvas& ACanvas, const std::string& ALine, const TvgFont& AFont, size_t AOffset, float ABase) {
  // The prefix's width is this measure less the base: if "||ab" measures 30 and "|a|ab" measures
  // 37, the prefix "a" is 7 wide.
  return ACanvas.MeasureText("|" + ALine.substr(0, AOffset) + "|" + ALine, AFont, 0, false).Width - ABase;
}
}  // namespace

TvgCanvas& MeasureCanvasOf(const TvgVisualObject& AObject) {
  // Every object outside a scene gets the same function-static TvgNullCanvas.
  if (TvgScene* scene = AObject.Scene()) return scene->MeasureCanvas();
  static TvgNullCanvas fallback;
  return fallback;
}

float LeadingPad(TvgCanvas& ACanvas, const TvgFont& AFont) {
  const float one = ACanvas.MeasureText("|", AFont, 0, false).Width;
  const float two = ACanvas.MeasureText("||", AFont, 0, false).Width;
  // One bar measures pad, bar and pad, two bars pad, two bars and pad, so twice the first less the
  // second is the two pads together: 12 and 18 give (24 - 18) / 2 = 3. A result below zero is
  // taken as 0.
  return std::max((2 * one - two) / 2, 0.0f);
}

float TextLineHeight(TvgCanvas& ACanvas, const TvgFont& AFont) {
  return std::max(ACanvas.MeasureText("Ag", AFont, 0, false).Height, 1.0f);
}

float EdgeAt(TvgCanvas& ACanvas, const std::string& ALine, const TvgFont& AFont, size_t AOffset) {
  // Offset 0 is the left edge without any measuring; a negative measure is taken as 0.
  if (AOffset == 0) return 0;
  return std::max(PrefixWidth(ACanvas, ALine, AFont, AOffset, LineBase(ACanvas, ALine, AFont)), 0.0f);
}

std::vector<float> MeasureEdges(TvgCanvas& ACanvas, const std::string& AText, const TvgFont& AFont) {
  const size_t n = Utf8Length(AText);
  std::vector<float> edges(n + 1, 0.0f);
  if (n == 0) return edges;
  // The base is measured once for the whole line, and each edge is kept at least the one before
  // it, so the n + 1 edges never decrease and edges[0] stays 0.
  const float base = LineBase(ACanvas, AText, AFont);
  for (size_t i = 1; i <= n; ++i)
    edges[i] = std::max(PrefixWidth(ACanvas, AText, AFont, Utf8Offset(AText, i), base), edges[i - 1]);
  return edges;
}

void PaintTextLine(TvgCanvas& ACanvas, const TvgRect& ATextRect, const std::string& AText, const TvgFont& AFont,
                   const TvgBrush& AFill, TvgTextAlign AVertAlign, const TvgRect& ASelection, float AOpacity) {
  const bool selected = !ASelection.IsEmpty();
  // The highlight goes first so that the text lies on top of it.
  if (selected) ACanvas.FillRect(ASelection, 0, 0, TvgBrush::Solid(kSelectionColor), AOpacity);
  ACanvas.FillText(ATextRect, AText, AFont, AFill, vgTextAlignNear, AVertAlign, false, AOpacity);
  if (!selected) return;
  // The second pass is clipped to the selection, so a character that is only partly inside it is
  // white only inside the highlight.
  ACanvas.PushClip(ASelection);
  ACanvas.FillText(ATextRect, AText, AFont, TvgBrush::Solid(vgColorWhite), vgTextAlignNear, AVertAlign, false, AOpacity);
  ACanvas.PopClip();
}

void PaintCaret(TvgCanvas& ACanvas, const TvgRect& ACaret, const TvgBrush& ATextFill, float AOpacity) {
  ACanvas.FillRect(ACaret, 0, 0, ATextFill.Style == vgBrushSolid ? ATextFill : TvgBrush::Solid(vgColorBlack), AOpacity);
}

// ---------------------------------------------------------------------------------------------
// TvgTextEditing

TvgTextEditing::~TvgTextEditing() { StopBlink(); }

void TvgTextEditing::CopyToClipboard() {
  if (!HasSelection()) return;
  // Without a clipboard service the copy is dropped with no error.
  if (os::IClipboard* clipboard = vcl::Application.Services().Clipboard) clipboard->SetText(SelText());
}

void TvgTextEditing::CutToClipboard() {
  if (ReadOnly || !HasSelection()) return;
  os::IClipboard* clipboard = vcl::Application.Services().Clipboard;
  // What could not be kept is not thrown away.
  if (!clipboard || !clipboard->SetText(SelText())) return;
  DeleteSelection();
}

void TvgTextEditing::PasteFromClipboard() {
  if (ReadOnly) return;
  os::IClipboard* clipboard = vcl::Application.Services().Clipboard;
  std::string text;
  // A missing clipboard, a failed read or an empty text leaves the text and the selection as they
  // were.
  if (!clipboard || !clipboard->GetText(text) || text.empty()) return;
  InsertText(text);
}

bool TvgTextEditing::CaretShown() const { return !ReadOnly && FCaretOn && FControl.IsFocused(); }

void TvgTextEditing::RestartBlink() {
  // Any running timer is stopped first, so at most one blink timer runs.
  StopBlink();
  if (ReadOnly || !FControl.IsFocused()) {
    FCaretOn = false;
    return;
  }
  FCaretOn = true;
  // A blink time of 0 keeps the caret shown without a timer.
  if (CaretBlinkTime == 0) return;
  // The callback captures this; the destructor calls StopBlink, which hands the id to StopTimer.
  FBlinkTimer = vcl::WidgetSet().StartTimer(CaretBlinkTime, [this] {
    // Focus can go without a word to the control (its scene lost it); the blink ends then.
    if (!FControl.IsFocused() || ReadOnly) {
      FCaretOn = false;
      StopBlink();
    } else {
      FCaretOn = !FCaretOn;
    }
    // Repaints on every tick, whether the caret just showed or hid.
    FControl.Repaint();
  });
}

void TvgTextEditing::StopBlink() {
  // 0 stands for no timer; clearing the id after stopping keeps a second StopBlink from passing
  // the same id again.
  if (FBlinkTimer) vcl::WidgetSet().StopTimer(FBlinkTimer);
  FBlinkTimer = 0;
}

void TvgTextEditing::EditEnter() {
  RestartBlink();
  FControl.Repaint();
}

void TvgTextEditing::EditExit() {
  StopBlink();
  FCaretOn = false;
  // Losing focus ends any left-button selecting drag.
  FSelecting = false;
  FControl.Repaint();
}

bool TvgTextEditing::ClipboardKey(uint16_t AKey, TvgShiftState AShift) {
  const bool shift = AShift & ssShift, ctrl = AShift & ssCtrl, alt = AShift & ssAlt;
  if (AKey == vgKeyInsert) {
    // Ctrl+Insert copies and Shift+Insert pastes; Insert with both keys or with neither is left to
    // the control.
    if (ctrl && !shift) CopyToClipboard();
    else if (shift && !ctrl) PasteFromClipboard();
    else return false;
    return true;
  }
  if (AKey == vgKeyDelete) {
    // Only Shift+Delete without Ctrl cuts; a plain Delete goes back to the control.
    if (!shift || ctrl) return false;
    CutToClipboard();
    return true;
  }
  // Anything with Alt is passed on, and AKey is compared with the upper-case letters.
  if (!ctrl || alt) return false;
  switch (AKey) {
    // A command that does nothing, such as a cut or paste while read-only or a copy with no
    // selection, still counts as handled.
    case 'A': SelectAll(); return true;
    case 'C': CopyToClipboard(); return true;
    case 'X': CutToClipboard(); return true;
    case 'V': PasteFromClipboard(); return true;
    default: return false;
  }
}

bool TvgTextEditing::TypeCharacter(char32_t AKeyChar) {
  // Below space, and DEL, are control characters: Enter (0x0D) and Backspace (0x08) return false
  // for the control to handle.
  if (AKeyChar < 0x20 || AKeyChar == 0x7F) return false;
  InsertText(Utf8Encode(AKeyChar));
  return true;
}

}  // namespace vg
