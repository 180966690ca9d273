// Text editing in a real window: a scene filling a bordered, resizable form takes characters
// (surrogate pairs included) and the input method's result strings into its focused text box,
// puts the input method's window at the caret, uses the system clipboard, and lays itself out
// again when the window is resized.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <imm.h>

#include <cmath>
#include <string>

#include "platform/os/win32/Win32Services.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgMemo.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgTextBox.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "WinTestWindow.h"

using namespace vg;

namespace {

using kovra::test::Pump;

// What the system clipboard holds as Unicode text, read without the service under test.
std::wstring SystemClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool PutOnSystemClipboard(const std::wstring& AText) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const SIZE_T bytes = (AText.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(memory), AText.c_str(), bytes);
  GlobalUnlock(memory);
  const bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  return ok;
}

class VgTextEditWinTest : public kovra::test::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenForm("TKovraEditProbeForm", vcl::TBorderStyle::Sizeable, 60, 60, 420, 260));
    Form->SetCaption("Edit probe");
    Root = Scene.CreateRoot<TvgBackground>();
    Back = Root->Add<TvgRectangle>();
    Back->SetAlign(vaClient);
    Back->Fill = TvgBrush::Solid(0xFFE0E4E8);
    Box = Back->Add<TvgTextBox>();
    Box->SetAlign(vaTop);
    Box->SetHeight(24);
    Box->ReadOnly = false;
    Memo = Back->Add<TvgMemo>();
    Memo->SetAlign(vaClient);
    ShowScene();
    Box->SetFocus();
  }
  RECT Client() {
    RECT r{};
    GetClientRect(Handle(), &r);
    return r;
  }

  TvgRectangle* Back = nullptr;
  TvgTextBox* Box = nullptr;
  TvgMemo* Memo = nullptr;
};

TEST_F(VgTextEditWinTest, CharactersIncludingSurrogatePairsReachTheFocusedBox) {
  for (WPARAM unit : {WPARAM{'a'}, WPARAM{0xD83D}, WPARAM{0xDE00}, WPARAM{0x4E2D}, WPARAM{0xDE00}, WPARAM{'\r'}})
    SendMessageW(Handle(), WM_CHAR, unit, 1);
  // A lone second half is dropped; Enter is no text.
  EXPECT_EQ(Box->Text(), "a\U0001F600\u4E2D");
  Memo->SetFocus();
  SendMessageW(Handle(), WM_CHAR, 0x6587, 1);
  EXPECT_EQ(Memo->Text(), "\u6587");
}

TEST_F(VgTextEditWinTest, InputMethodResultIsTypedAndItsWindowSitsAtTheCaret) {
  Box->SetText("ab");
  Box->SetCaretPosition(2);
  HIMC context = ImmGetContext(Handle());
  ASSERT_NE(context, nullptr);
  SendMessageW(Handle(), WM_IME_STARTCOMPOSITION, 0, 0);
  COMPOSITIONFORM placed{};
  ASSERT_TRUE(ImmGetCompositionWindow(context, &placed));
  TvgRect caret;
  ASSERT_TRUE(Scene.FocusedCaret(caret));
  EXPECT_EQ(placed.dwStyle, static_cast<DWORD>(CFS_POINT));
  EXPECT_EQ(placed.ptCurrentPos.x, static_cast<LONG>(std::lround(caret.Left)));
  EXPECT_EQ(placed.ptCurrentPos.y, static_cast<LONG>(std::lround(caret.Top)));
  // The input method finishes "中文": the window is told of a result string.
  const std::wstring chinese = L"\u4E2D\u6587";
  ASSERT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(chinese.c_str()),
                                       static_cast<DWORD>(chinese.size() * sizeof(wchar_t)), nullptr, 0));
  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  ImmReleaseContext(Handle(), context);
  Pump();
  EXPECT_EQ(Box->Text(), "ab\u4E2D\u6587");
  EXPECT_EQ(Box->CaretPosition(), 4u);
}

TEST_F(VgTextEditWinTest, CopyAndPasteGoThroughTheSystemClipboard) {
  ASSERT_NE(vcl::Application.Services().Clipboard, nullptr);
  Box->SetText("copy \u4E2D\u6587 \U0001F600");
  Box->SelectAll();
  Box->CopyToClipboard();
  EXPECT_EQ(SystemClipboardText(), L"copy \u4E2D\u6587 \U0001F600");
  ASSERT_TRUE(PutOnSystemClipboard(L"one=\u4E00\r\ntwo=\u4E8C"));
  Memo->SetFocus();
  Memo->PasteFromClipboard();
  EXPECT_EQ(Memo->Lines(), (std::vector<std::string>{"one=\u4E00", "two=\u4E8C"}));
  Box->SetText("");
  Box->PasteFromClipboard();
  EXPECT_EQ(Box->Text(), "one=\u4E00");
  // Cut leaves the text on the clipboard and takes it from the memo.
  Memo->SelectAll();
  Memo->CutToClipboard();
  EXPECT_EQ(SystemClipboardText(), L"one=\u4E00\r\ntwo=\u4E8C");
  EXPECT_EQ(Memo->Text(), "");
  std::string back;
  EXPECT_TRUE(os::Win32Clipboard().GetText(back));
  EXPECT_EQ(back, "one=\u4E00\r\ntwo=\u4E8C");
}

TEST_F(VgTextEditWinTest, ResizingTheBorderedWindowLaysTheSceneOutAgain) {
  // Framed and sizeable, not layered.
  EXPECT_TRUE(GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_THICKFRAME);
  EXPECT_FALSE(GetWindowLongPtrW(Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  RECT client = Client();
  Scene.Layout();
  EXPECT_EQ(Back->Width(), static_cast<float>(client.right));
  SetWindowPos(Handle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  client = Client();
  ASSERT_GT(client.right, 420);
  Scene.Layout();
  EXPECT_EQ(Scene.Width(), static_cast<float>(client.right));
  EXPECT_EQ(Scene.Height(), static_cast<float>(client.bottom));
  EXPECT_EQ(Back->Width(), static_cast<float>(client.right));
  EXPECT_EQ(Back->Height(), static_cast<float>(client.bottom));
  EXPECT_EQ(Box->Width(), static_cast<float>(client.right));
  EXPECT_EQ(Memo->Height(), static_cast<float>(client.bottom) - 24);
}

TEST_F(VgTextEditWinTest, CaretPositionsFollowTheGlyphsAsDrawn) {
  // Blanks inside and at the end count, Chinese in its own face included.
  Box->SetText("ab \u4E2D\u6587  x ");
  Box->SetCaretPosition(0);
  Scene.Layout();
  const size_t n = Utf8Length(Box->Text());
  for (size_t i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(Box->PositionX(i), Box->PositionX(i - 1));
    EXPECT_EQ(Box->PositionAt(Box->PositionX(i)), i);
  }
  // The ink of "ab" lies between the edges of positions 0 and 2, that of the Chinese between
  // 3 and 5: the caret stands where the characters are drawn, not where a measure guessed.
  Scene.SetFocused(nullptr);  // no caret among the ink
  Scene.InvalidateAll();
  Window->PaintNow();
  const TvgPoint at = Box->AbsolutePosition();
  const int y0 = static_cast<int>(at.Y) + 4, y1 = static_cast<int>(at.Y + Box->Height()) - 4;
  auto inkIn = [&](float AFrom, float ATo) {
    int first = -1, last = -1;
    for (int x = static_cast<int>(at.X + AFrom); x < static_cast<int>(std::ceil(at.X + ATo)); ++x)
      for (int y = y0; y < y1; ++y)
        if ((Window->Canvas().Pixel(x, y) & 0xFF) < 0x80) {
          if (first < 0) first = x;
          last = x;
        }
    return std::pair{first, last};
  };
  const auto latin = inkIn(Box->PositionX(0) - 3, Box->PositionX(2) + 3);
  ASSERT_GE(latin.first, 0);
  EXPECT_GE(latin.first, static_cast<int>(at.X + Box->PositionX(0)) - 1);
  EXPECT_LE(latin.second, static_cast<int>(at.X + Box->PositionX(2)) + 1);
  const auto chinese = inkIn(Box->PositionX(3) - 3, Box->PositionX(5) + 3);
  ASSERT_GE(chinese.first, 0);
  EXPECT_GE(chinese.first, static_cast<int>(at.X + Box->PositionX(3)) - 1);
  EXPECT_LE(chinese.second, static_cast<int>(at.X + Box->PositionX(5)) + 1);
}

}  // namespace
