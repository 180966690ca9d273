// Editing text in a scene: the text box and the memo driven through the scene's own key and
// mouse dispatch, the clipboard they share, and the caret the window asks for. Text is measured
// by the scene's own canvas: every code point 0.6 em wide (6.6 pixels at the default 11).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fakes/FakeClipboard.h"
#include "../fakes/FakeSceneHost.h"
#include "../fakes/RecordingCanvas.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgMemo.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgTextBox.h"

using namespace vg;

namespace {

constexpr float kEm = 6.6f;
constexpr uint16_t kA = 'A', kC = 'C', kV = 'V', kX = 'X';

struct TStep {
  uint16_t Key = 0;
  char32_t Char = 0;
  TvgShiftState Shift = 0;
};
using TSteps = std::vector<TStep>;

TSteps K(uint16_t AKey, TvgShiftState AShift = 0, int ATimes = 1) { return TSteps(ATimes, TStep{AKey, 0, AShift}); }
TSteps T(const std::u32string& AText) {
  TSteps s;
  for (char32_t c : AText) s.push_back({0, c, 0});
  return s;
}
TSteps operator+(TSteps A, const TSteps& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

struct EditFixture : ::testing::Test {
  // Members are built in declaration order, so Scene must come first: the host is given its
  // address, and the root and the box are created from it.
  TvgScene Scene;
  fakes::TFakeSceneHost Host{&Scene};
  TvgBackground* Root = Scene.CreateRoot<TvgBackground>();
  TvgTextBox* Box = Root->Add<TvgTextBox>();
  // The clipboard is reached through a function rather than owned by the fixture. The constructor
  // clears and unlocks it, and the destructor clears it again, so text or a lock left by one test
  // never reaches the next.
  fakes::TFakeClipboard& Clipboard = fakes::HeadlessClipboard();
  // What reached the root: keys the box left to its owner.
  std::vector<TStep> Passed;

  EditFixture() {
    Scene.SetSize(400, 300);
    Box->SetBounds(10, 10, 200, 24);
    Box->ReadOnly = false;
    // Every key is recorded as it reaches the root, so Passed holds only what the focused control
    // left for its owner.
    Root->OnKeyDown = [this](TvgObject*, uint16_t& k, char32_t& c, TvgShiftState s) { Passed.push_back({k, c, s}); };
    Clipboard.Clear();
    Clipboard.Locked = false;
    Scene.Layout();
    // Keys sent by Run go to the focused object. The memo fixture later moves focus to its memo.
    Box->SetFocus();
  }
  ~EditFixture() override { Clipboard.Clear(); }

  // KeyDown is given local copies because handlers take the key and character by reference and may
  // clear them, as the Enter handler in the owner test does. Each step is sent as its own KeyDown
  // call.
  void Run(const TSteps& ASteps) {
    for (const TStep& s : ASteps) {
      uint16_t key = s.Key;
      char32_t ch = s.Char;
      Scene.KeyDown(key, ch, s.Shift);
    }
  }
  // A press and release at a point inside AObject (local coordinates).
  void Click(TvgVisualObject* AObject, float AX, float AY, TvgShiftState AShift = 0) {
    // Both events use the same scene point, so no movement happens between press and release and
    // the click places the caret without dragging.
    const TvgPoint at = AObject->AbsolutePosition();
    Scene.MouseDown(mbLeft, AShift, at.X + AX, at.Y + AY);
    Scene.MouseUp(mbLeft, AShift, at.X + AX, at.Y + AY);
  }
  // The local x of the boundary before code point APosition of an unscrolled box.
  static float BoxX(size_t APosition) { return 4 + kEm * static_cast<float>(APosition); }
};

// ---- The text box ---------------------------------------------------------------------------

using TextBoxEditTest = EditFixture;

TEST_F(TextBoxEditTest, KeySequencesGiveTextCaretAndSelection) {
  struct TCase {
    const char* Name;
    std::string Start;
    TSteps Steps;
    std::string Text;
    size_t Caret, SelStart, SelLength;
  };
  // Each case starts with the caret at the end of Start and checks the caret, SelStart and
  // SelLength. In "shift+home", End puts the caret at 5 and Left at 4, then Shift+Home selects
  // 0..4: SelStart 0, SelLength 4, and the caret at 0. In "beyond the basic plane", typing gives
  // caret 3, two Lefts give 1, and Shift+End selects 1..3, so the emoji counts as one position.
  const std::vector<TCase> cases = {
      {"typing", "", T(U"abc"), "abc", 3, 3, 0},
      {"backspace inside", "abc", K(vgKeyEnd) + K(vgKeyLeft) + K(vgKeyBack), "ac", 1, 1, 0},
      {"delete at start", "abc", K(vgKeyHome) + K(vgKeyDelete), "bc", 0, 0, 0},
      {"backspace at start and delete at end do nothing", "ab",
       K(vgKeyHome) + K(vgKeyBack) + K(vgKeyEnd) + K(vgKeyDelete), "ab", 2, 2, 0},
      {"shift selection replaced by typing", "hello", K(vgKeyHome) + K(vgKeyRight, ssShift, 2) + T(U"J"), "Jllo", 1, 1,
       0},
      {"shift+home selects back to the start", "hello", K(vgKeyEnd) + K(vgKeyLeft) + K(vgKeyHome, ssShift), "hello", 0, 0,
       4},
      {"left collapses a selection to its start", "hello", K(vgKeyEnd) + K(vgKeyLeft, ssShift, 3) + K(vgKeyLeft),
       "hello", 2, 2, 0},
      {"backspace removes the selection only", "hello", K(vgKeyEnd) + K(vgKeyLeft, ssShift, 2) + K(vgKeyBack), "hel",
       3, 3, 0},
      {"ctrl+a then typing replaces all", "hello", K(kA, ssCtrl) + T(U"z"), "z", 1, 1, 0},
      {"ctrl+left goes to the word start", "one two", K(vgKeyEnd) + K(vgKeyLeft, ssCtrl), "one two", 4, 4, 0},
      {"ctrl+right goes past the word and its blanks", "one two", K(vgKeyHome) + K(vgKeyRight, ssCtrl), "one two", 4,
       4, 0},
      {"chinese moves by character", "", T(U"\u4E2D\u6587") + K(vgKeyLeft) + T(U"x"), "\u4E2Dx\u6587", 2, 2, 0},
      {"chinese selection", "\u4E2D\u6587\u5B57", K(vgKeyHome) + K(vgKeyRight) + K(vgKeyRight, ssShift) + K(vgKeyDelete),
       "\u4E2D\u5B57", 1, 1, 0},
      {"beyond the basic plane is one position", "", T(U"a\U0001F600b") + K(vgKeyLeft, 0, 2) + K(vgKeyEnd, ssShift),
       "a\U0001F600b", 3, 1, 2},
      {"backspace removes a whole astral character", "", T(U"a\U0001F600") + K(vgKeyBack), "a", 1, 1, 0},
      {"control characters are not text", "ab", T(U"\r\x01\x1B\t\x7F"), "ab", 2, 2, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Box->SetText(c.Start);
    Box->SetCaretPosition(Utf8Length(c.Start));
    Run(c.Steps);
    EXPECT_EQ(Box->Text(), c.Text);
    EXPECT_EQ(Box->CaretPosition(), c.Caret);
    EXPECT_EQ(Box->SelStart(), c.SelStart);
    EXPECT_EQ(Box->SelLength(), c.SelLength);
  }
}

TEST_F(TextBoxEditTest, EnterAndEscapeGoToTheOwnerAndOnwardEditingKeysDoNot) {
  std::vector<uint16_t> heard;
  Box->OnKeyDown = [&](TvgObject*, uint16_t& k, char32_t&, TvgShiftState) { heard.push_back(k); };
  Run(K(vgKeyReturn) + K(vgKeyEscape) + K(vgKeyLeft) + K(vgKeyBack) + T(U"q"));
  // The box's own handler hears every key first, and typed characters arrive with key 0. After
  // that, only Enter and Escape travel on to the root, while Left, Backspace and the character are
  // used by the box.
  EXPECT_EQ(heard, (std::vector<uint16_t>{vgKeyReturn, vgKeyEscape, vgKeyLeft, vgKeyBack, 0}));
  ASSERT_EQ(Passed.size(), 2u);
  EXPECT_EQ(Passed[0].Key, vgKeyReturn);
  EXPECT_EQ(Passed[1].Key, vgKeyEscape);
  EXPECT_EQ(Box->Text(), "q");
  // An owner that takes Enter keeps it from the root.
  Passed.clear();
  Box->OnKeyDown = [](TvgObject*, uint16_t& k, char32_t& c, TvgShiftState) {
    // Clearing both the key and the character in the owner's handler stops Enter from going any
    // further.
    if (k == vgKeyReturn) k = 0, c = 0;
  };
  Run(K(vgKeyReturn));
  EXPECT_TRUE(Passed.empty());
}

TEST_F(TextBoxEditTest, MaxLengthStopsTypingAndPastingInCodePoints) {
  Box->MaxLength = 4;
  Run(T(U"ab\u4E2D\U0001F600xyz"));
  EXPECT_EQ(Box->Text(), "ab\u4E2D\U0001F600");
  // Full: typing over nothing changes nothing; over a selection it replaces what fits.
  Run(K(vgKeyHome) + K(vgKeyRight, ssShift, 2));
  Clipboard.SetText("123");
  Run(K(kV, ssCtrl));
  EXPECT_EQ(Box->Text(), "12\u4E2D\U0001F600");
  EXPECT_EQ(Box->CaretPosition(), 2u);
  Run(T(U"z"));
  EXPECT_EQ(Box->Text(), "12\u4E2D\U0001F600");
  // A longer text given by the program stays whole.
  Box->SetText("abcdefgh");
  EXPECT_EQ(Box->Text(), "abcdefgh");
}

TEST_F(TextBoxEditTest, ClipboardRoundTripsBetweenBoxes) {
  auto* other = Root->Add<TvgTextBox>();
  other->ReadOnly = false;
  other->SetBounds(10, 50, 200, 24);
  Box->SetText("copy \u4E2D\u6587 me");
  // Right 5 goes past "copy ", and Shift+Right 2 selects the two Chinese characters. Ctrl+C copies
  // them and leaves the text unchanged.
  Run(K(vgKeyHome) + K(vgKeyRight, 0, 5) + K(vgKeyRight, ssShift, 2) + K(kC, ssCtrl));
  EXPECT_EQ(Clipboard.Text, "\u4E2D\u6587");
  EXPECT_EQ(Box->Text(), "copy \u4E2D\u6587 me");
  other->SetFocus();
  // Typing "[]" then Left puts the caret between the brackets, so the paste lands inside them.
  Run(T(U"[]") + K(vgKeyLeft) + K(kV, ssCtrl));
  EXPECT_EQ(other->Text(), "[\u4E2D\u6587]");
  // Cut takes the text away; the other keys of the system do the same.
  Run(K(kA, ssCtrl) + K(kX, ssCtrl));
  EXPECT_EQ(other->Text(), "");
  EXPECT_EQ(Clipboard.Text, "[\u4E2D\u6587]");
  // Shift+Insert pastes just like Ctrl+V, and twice in a row appends the clipboard text twice.
  Run(K(vgKeyInsert, ssShift) + K(vgKeyInsert, ssShift));
  EXPECT_EQ(other->Text(), "[\u4E2D\u6587][\u4E2D\u6587]");
  // Several lines pasted into one line: the first of them.
  Clipboard.SetText("first\r\nsecond");
  Run(K(kA, ssCtrl) + K(kV, ssCtrl));
  EXPECT_EQ(other->Text(), "first");
  // A clipboard someone else holds: cut keeps the text, paste brings nothing.
  Clipboard.Locked = true;
  // Had the locked cut removed the selection, End plus paste would leave an empty box. "first"
  // staying whole shows that both the cut and the paste did nothing.
  Run(K(kA, ssCtrl) + K(kX, ssCtrl) + K(vgKeyEnd) + K(kV, ssCtrl));
  EXPECT_EQ(other->Text(), "first");
}

TEST_F(TextBoxEditTest, ReadOnlyBoxTakesNoEditsButCanBeCopiedFrom) {
  Box->SetText("fixed");
  Box->ReadOnly = true;
  Run(T(U"x") + K(vgKeyBack) + K(kV, ssCtrl));
  EXPECT_EQ(Box->Text(), "fixed");
  // The box still has focus from the fixture, yet being read-only hides its caret.
  EXPECT_FALSE(Box->CaretShown());
  Box->SelectAll();
  Box->CopyToClipboard();
  EXPECT_EQ(Clipboard.Text, "fixed");
  // Cut on a read-only box must not remove the text, even though copy from it works.
  Box->CutToClipboard();
  EXPECT_EQ(Box->Text(), "fixed");
}

TEST_F(TextBoxEditTest, MousePlacesTheCaretDragsASelectionAndDoubleClickTakesAWord) {
  Box->SetText("one two three");
  Click(Box, BoxX(5) + 1, 12);
  EXPECT_EQ(Box->CaretPosition(), 5u);
  EXPECT_EQ(Box->SelLength(), 0u);
  // Past the end: the end.
  Click(Box, 195, 12);
  EXPECT_EQ(Box->CaretPosition(), 13u);
  // Shift extends from where the caret was.
  Click(Box, BoxX(8), 12, ssShift);
  EXPECT_EQ(Box->SelStart(), 8u);
  EXPECT_EQ(Box->SelLength(), 5u);
  // A drag, ending outside the box (the box holds the capture).
  const TvgPoint at = Box->AbsolutePosition();
  Scene.MouseDown(mbLeft, 0, at.X + BoxX(1), at.Y + 12);
  Scene.MouseMove(ssLeft, at.X + BoxX(3), at.Y + 12);
  // Y + 40 is below the 24-px box, yet the move still extends the selection because the box keeps
  // the mouse after the press. The drag covers positions 1..6, which is "ne tw".
  Scene.MouseMove(ssLeft, at.X + BoxX(6), at.Y + 40);
  Scene.MouseUp(mbLeft, 0, at.X + BoxX(6), at.Y + 40);
  EXPECT_EQ(Box->SelText(), "ne tw");
  // A move with no button down after release must not change the selection.
  Scene.MouseMove(0, at.X + BoxX(12), at.Y + 12);
  EXPECT_EQ(Box->SelText(), "ne tw");
  // The second press of a double click on "two".
  Scene.MouseDown(mbLeft, 0, at.X + BoxX(5), at.Y + 12);
  Scene.MouseUp(mbLeft, 0, at.X + BoxX(5), at.Y + 12);
  // The press flagged ssDouble selects the word around the point. BoxX(5) is the boundary between
  // 't' and 'w', inside "two".
  Scene.MouseDown(mbLeft, ssDouble, at.X + BoxX(5), at.Y + 12);
  Scene.MouseUp(mbLeft, 0, at.X + BoxX(5), at.Y + 12);
  EXPECT_EQ(Box->SelText(), "two");
  // Chinese runs make one word; the full-width colon ends it.
  Box->SetText("\u8BED\u8A00\uFF1A\u4E2D\u6587");
  // Position 1 lies between the first two characters. The selection stops at U+FF1A and does not
  // include the characters after it.
  Scene.MouseDown(mbLeft, ssDouble, at.X + BoxX(1), at.Y + 12);
  Scene.MouseUp(mbLeft, 0, at.X + BoxX(1), at.Y + 12);
  EXPECT_EQ(Box->SelText(), "\u8BED\u8A00");
}

TEST_F(TextBoxEditTest, LongTextScrollsToKeepTheCaretInView) {
  const TvgRect area = Box->TextArea();
  // 60 'w's take 60 × 6.6 = 396 px, far wider than the 200-px box, so typing to the end must
  // scroll.
  Run(T(std::u32string(60, U'w')));
  EXPECT_GT(Box->ScrollOffset(), 0.0f);
  TvgRect caret = Box->CaretRect();
  EXPECT_GE(caret.Left, area.Left);
  EXPECT_LE(caret.Right, area.Right);
  // A click now lands on the scrolled text.
  Click(Box, BoxX(0) + kEm * 2, 12);
  // Two em past the text start, the click maps to the scrolled text: round((offset + 13.2) / 6.6).
  EXPECT_EQ(Box->CaretPosition(), static_cast<size_t>(std::lround((Box->ScrollOffset() + kEm * 2) / kEm)));
  Run(K(vgKeyHome));
  EXPECT_EQ(Box->ScrollOffset(), 0.0f);
  EXPECT_EQ(Box->CaretRect().Left, area.Left);
  // Deleting from the end brings the hidden start back rather than leaving a blank.
  Run(K(vgKeyEnd) + K(vgKeyBack, 0, 40));
  EXPECT_EQ(Box->ScrollOffset(), 0.0f);
}

TEST_F(TextBoxEditTest, CaretBlinksOnlyWhileFocused) {
  auto& widgets = fakes::HeadlessWidgetSet();
  Box->SetFocus();
  EXPECT_TRUE(Box->CaretShown());
  widgets.AdvanceTime(Box->CaretBlinkTime);
  // Advancing the fake clock alone is not enough: the blink timer only fires once messages are
  // processed.
  vcl::Application.ProcessMessages();
  EXPECT_FALSE(Box->CaretShown());
  // Typing shows it again at once.
  Run(T(U"a"));
  EXPECT_TRUE(Box->CaretShown());
  // The count is taken while Box blinks. After focus moves, it stays equal, so a focus change does
  // not leave an extra timer running.
  const size_t timers = widgets.ActiveTimers();
  auto* other = Root->Add<TvgTextBox>();
  other->ReadOnly = false;
  other->SetFocus();
  EXPECT_FALSE(Box->CaretShown());
  EXPECT_TRUE(other->CaretShown());
  EXPECT_EQ(widgets.ActiveTimers(), timers);
  // Gone while focused: its timer goes with it.
  Root->RemoveObject(other).reset();
  EXPECT_EQ(widgets.ActiveTimers(), timers - 1);
}

TEST_F(TextBoxEditTest, OnChangeFiresForEveryChangeOfTextAndNoOther) {
  std::vector<std::string> seen;
  Box->OnChange = [&](TvgObject*) { seen.push_back(Box->Text()); };
  Run(T(U"ab") + K(vgKeyLeft) + K(vgKeyHome, ssShift) + K(vgKeyDelete) + K(vgKeyDelete) + K(vgKeyBack));
  Box->SetText("set");
  Box->SetText("set");
  // Tracing the steps: "a" and "ab" come from typing, and Left changes nothing. Shift+Home selects
  // "a", the first Delete gives "b" and the second gives "". Backspace on an empty box fires
  // nothing. The second SetText with the same text fires nothing either.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "b", "", "set"}));
}

TEST_F(TextBoxEditTest, PaintsTheTextOnceWithSelectionAndCaret) {
  Box->SetText("hello");
  // End then Shift+Left twice selects "lo", positions 3..5, and leaves the caret at 3.
  Run(K(vgKeyEnd) + K(vgKeyLeft, ssShift, 2));
  fakes::TRecordingCanvas canvas;
  Scene.InvalidateAll();
  Scene.Paint(canvas);
  std::vector<fakes::TRecordingCanvas::TOp> texts, highlights, carets;
  for (auto& op : canvas.Ops) {
    if (op.Kind == "text" && op.Text == "hello") texts.push_back(op);
    if (op.Kind == "fill" && op.Color == 0xFF3399FF) highlights.push_back(op);
    // Caret fills are recognised by their 1-px width, and the highlight by its colour.
    if (op.Kind == "fill" && op.Rect.Width() == 1) carets.push_back(op);
  }
  // Once in the text colour and once, clipped to the highlight, in white: never also by the style.
  EXPECT_EQ(texts.size(), 2u);
  ASSERT_EQ(highlights.size(), 1u);
  const float left = Box->AbsolutePosition().X;
  EXPECT_FLOAT_EQ(highlights[0].Rect.Left, left + BoxX(3));
  // The highlight spans BoxX(3) = 23.8 to BoxX(5) = 37, measured from the box's left edge in scene
  // coordinates.
  EXPECT_FLOAT_EQ(highlights[0].Rect.Right, left + BoxX(5));
  ASSERT_EQ(carets.size(), 1u);
  // The caret sits at the selection start and is drawn at a whole pixel.
  EXPECT_FLOAT_EQ(carets[0].Rect.Left, std::round(left + BoxX(3)));
  // The scene tells the window where the caret is, for the input method.
  TvgRect caret;
  ASSERT_TRUE(Scene.FocusedCaret(caret));
  EXPECT_FLOAT_EQ(caret.Left, carets[0].Rect.Left);
  Root->SetFocus();
  // With the root focused there is no editing control, so FocusedCaret reports no caret.
  EXPECT_FALSE(Scene.FocusedCaret(caret));
}

TEST(TextBoxUtf8Test, MalformedBytesStayInsideTheText) {
  const std::string bad = "a\xE4\xB8" "b\xFF";  // a truncated sequence, a stray byte
  // Each malformed byte counts as its own code point: 'a', two bytes of the truncated sequence,
  // 'b' and the stray byte make 5.
  EXPECT_EQ(Utf8Length(bad), 5u);
  EXPECT_EQ(Utf8Offset(bad, 5), bad.size());
  // Offsets past the end are clamped to the byte size rather than running off the string.
  EXPECT_EQ(Utf8Offset(bad, 99), bad.size());
  EXPECT_EQ(Utf8Sub(bad, 3), "b\xFF");
  // A lone surrogate is encoded as U+FFFD instead of as its own bytes.
  EXPECT_EQ(Utf8Encode(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8At("\U0001F600", 0), U'\U0001F600');
}

// ---- The memo ------------------------------------------------------------------------------

struct MemoFixture : EditFixture {
  // The memo sits below the box at y 50, 300 × 120 px. The constructor then moves focus to it, so
  // keys from Run edit the memo.
  TvgMemo* Memo = Root->Add<TvgMemo>();
  MemoFixture() {
    Memo->SetBounds(10, 50, 300, 120);
    Scene.Layout();
    Memo->SetFocus();
  }
  // L builds the vector<string> form that Lines() returns, so expected lines compare directly.
  std::vector<std::string> L(std::initializer_list<const char*> ALines) { return {ALines.begin(), ALines.end()}; }
};

using MemoEditTest = MemoFixture;

TEST_F(MemoEditTest, LineEditingAcrossLines) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Start;
    TSteps Steps;
    std::vector<std::string> Lines;
    TvgMemoPos Caret;
  };
  // Positions are {line, column}. In "down keeps the column", the caret starts at column 4, the
  // short line "a" clamps it to 1, and the next Down returns to column 4, so '|' lands there and
  // the caret becomes {2, 5}. In "shift+down", the selection runs from {0,1} to {2,1}, so typing X
  // replaces it and leaves "aXhi".
  const std::vector<TCase> cases = {
      {"enter breaks the line", {"abcd"}, K(vgKeyHome) + K(vgKeyRight, 0, 2) + K(vgKeyReturn), {"ab", "cd"}, {1, 0}},
      {"typing on two lines", {""}, T(U"ab") + K(vgKeyReturn) + T(U"\u4E2D"), {"ab", "\u4E2D"}, {1, 1}},
      {"backspace at a line start joins", {"ab", "cd"}, K(vgKeyHome, ssCtrl) + K(vgKeyDown) + K(vgKeyBack), {"abcd"},
       {0, 2}},
      {"delete at a line end joins", {"ab", "cd"}, K(vgKeyHome, ssCtrl) + K(vgKeyEnd) + K(vgKeyDelete), {"abcd"}, {0, 2}},
      {"right at a line end goes to the next", {"ab", "cd"}, K(vgKeyHome, ssCtrl) + K(vgKeyRight, 0, 3) + T(U"x"),
       {"ab", "xcd"}, {1, 1}},
      {"down keeps the column through a short line", {"abcdef", "a", "abcdef"},
       K(vgKeyHome, ssCtrl) + K(vgKeyRight, 0, 4) + K(vgKeyDown, 0, 2) + T(U"|"), {"abcdef", "a", "abcd|ef"}, {2, 5}},
      {"shift+down selects across lines", {"abc", "def", "ghi"},
       K(vgKeyHome, ssCtrl) + K(vgKeyRight) + K(vgKeyDown, ssShift, 2) + T(U"X"), {"aXhi"}, {0, 2}},
      {"ctrl+end then backspace", {"ab", "cd"}, K(vgKeyEnd, ssCtrl) + K(vgKeyBack), {"ab", "c"}, {1, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // SetLines does not place the caret, so each case's steps start with Ctrl+Home or Ctrl+End
    // unless the memo is empty.
    Memo->SetLines(c.Start);
    Run(c.Steps);
    EXPECT_EQ(Memo->Lines(), c.Lines);
    EXPECT_EQ(Memo->CaretPos(), c.Caret);
  }
}

TEST_F(MemoEditTest, LinesAndTextAndTheClipboard) {
  // Both CRLF and bare LF split lines on input, but Text() always joins with CRLF.
  Memo->SetText("one=1\r\ntwo=2\nthree=3");
  EXPECT_EQ(Memo->Lines(), L({"one=1", "two=2", "three=3"}));
  EXPECT_EQ(Memo->Text(), "one=1\r\ntwo=2\r\nthree=3");
  // An empty list still leaves one empty line, so the memo is never without a line.
  Memo->SetLines({});
  EXPECT_EQ(Memo->Lines(), L({""}));
  Memo->SetLines(L({"a=b", "c=d"}));
  Run(K(kA, ssCtrl) + K(kC, ssCtrl));
  EXPECT_EQ(Clipboard.Text, "a=b\r\nc=d");
  Run(K(kX, ssCtrl));
  EXPECT_EQ(Memo->Lines(), L({""}));
  // The first paste leaves the caret at {1,3}. The second inserts "a=b" there and opens a new line
  // "c=d", so the caret ends at {2,3}.
  Run(K(kV, ssCtrl) + K(kV, ssCtrl));
  EXPECT_EQ(Memo->Lines(), L({"a=b", "c=da=b", "c=d"}));
  EXPECT_EQ(Memo->CaretPos(), (TvgMemoPos{2, 3}));
  // A selection within a line, then one across two.
  Memo->SetSelection({1, 1}, {1, 3});
  EXPECT_EQ(Memo->SelText(), "=d");
  // The two ends may be given in either order; the selection runs from {1,3} to {2,1}.
  Memo->SetSelection({2, 1}, {1, 3});
  EXPECT_EQ(Memo->SelText(), "a=b\r\nc");
}

TEST_F(MemoEditTest, EnterIsTheMemosOwnAndOnChangeFollowsEdits) {
  int changes = 0;
  Memo->OnChange = [&](TvgObject*) { ++changes; };
  // The memo keeps Enter for itself and makes one line break. The typed "\r" is a control
  // character and adds nothing, so only one change is counted.
  Run(K(vgKeyReturn) + T(U"\r") + K(vgKeyLeft));
  EXPECT_TRUE(Passed.empty());
  EXPECT_EQ(Memo->Lines(), L({"", ""}));
  EXPECT_EQ(changes, 1);
  // Read-only: no edits, and Enter goes on.
  Memo->ReadOnly = true;
  // Read-only blocks all edits, and Enter then goes on to the root.
  Run(K(vgKeyReturn) + T(U"x") + K(vgKeyBack));
  EXPECT_EQ(Memo->Lines(), L({"", ""}));
  EXPECT_EQ(changes, 1);
  ASSERT_FALSE(Passed.empty());
  EXPECT_EQ(Passed[0].Key, vgKeyReturn);
}

TEST_F(MemoEditTest, ScrollBarsAppearAsNeededAndFollowTheCaret) {
  EXPECT_FALSE(Memo->VScrollBar()->Visible());
  EXPECT_FALSE(Memo->HScrollBar()->Visible());
  std::vector<std::string> many(30, "line");
  Memo->SetLines(many);
  // Scrollbar visibility is only checked after Layout, which follows the new content.
  Scene.Layout();
  EXPECT_TRUE(Memo->VScrollBar()->Visible());
  EXPECT_FALSE(Memo->HScrollBar()->Visible());
  Run(K(vgKeyEnd, ssCtrl));
  Scene.Layout();
  EXPECT_GT(Memo->Offset().Y, 0.0f);
  TvgRect caret = Memo->CaretRect();
  // The caret rect is in viewport coordinates, so it must lie between 0 and the viewport height.
  EXPECT_LE(caret.Bottom, Memo->ViewportSize().Height);
  EXPECT_GE(caret.Top, 0.0f);
  // A line wider than the box: the horizontal bar, scrolled to the caret at its end.
  Memo->SetLines(L({std::string(80, 'w').c_str()}));
  Run(K(vgKeyEnd));
  Scene.Layout();
  EXPECT_TRUE(Memo->HScrollBar()->Visible());
  EXPECT_GT(Memo->Offset().X, 0.0f);
  caret = Memo->CaretRect();
  EXPECT_LE(caret.Right, Memo->ViewportSize().Width);
  Run(K(vgKeyHome));
  // Home alone, with no Layout, brings the horizontal offset back to 0.
  EXPECT_EQ(Memo->Offset().X, 0.0f);
}

TEST_F(MemoEditTest, MouseChoosesLineAndColumn) {
  Memo->SetLines(L({"first line", "second line", "third"}));
  Scene.Layout();
  const float lh = Memo->LineHeight();
  const float x0 = Memo->TextPadding;
  Click(Memo, x0 + kEm * 3 + 1, Memo->TextPadding + lh * 1.5f);
  EXPECT_EQ(Memo->CaretPos(), (TvgMemoPos{1, 3}));
  // Below the last line: the last line.
  Click(Memo, x0 + kEm * 2, 110);
  EXPECT_EQ(Memo->CaretPos(), (TvgMemoPos{2, 2}));
  const TvgPoint at = Memo->AbsolutePosition();
  // Column 8 of "first line" lies inside "line", so the double click selects that word.
  Scene.MouseDown(mbLeft, ssDouble, at.X + x0 + kEm * 8, at.Y + Memo->TextPadding + lh * 0.5f);
  Scene.MouseUp(mbLeft, 0, at.X + x0 + kEm * 8, at.Y + Memo->TextPadding + lh * 0.5f);
  EXPECT_EQ(Memo->SelText(), "line");
}

}  // namespace
