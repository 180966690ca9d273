// The translation editor's controls in a real window under real input: a language list of 500
// names dropped down and chosen from with the pointer, language tabs, and grids of Chinese
// text edited in place. With KOVRA_CAPTURE_SHOTS set to a folder, the window stays up with the
// list dropped down until "<folder>/editor-kit.done" appears (a screen shot taken from
// outside), announced by "<folder>/editor-kit.ready".
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "WinInput.h"
#include "WinTestWindow.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgComboBox.h"
#include "platform/vg/vgGrid.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgStatusBar.h"
#include "platform/vg/vgTabControl.h"
#include "platform/vg/vgTextBox.h"
#include "platform/vg/vgToolBar.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"

using namespace vg;

namespace {

using kovra::test::Pump;
using kovra::test::PumpUntil;

class VgEditorKitWinTest : public kovra::test::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenForm("TKovraEditorKitProbeForm", vcl::TBorderStyle::Sizeable, 40, 40, 930, 508));
    Form->SetCaption("Editor kit probe");
    Root = Scene.CreateRoot<TvgBackground>();
    Root->Fill = TvgBrush::Solid(0xFFF4F5F7);

    auto* bar = Root->Add<TvgToolBar>();
    auto* label = bar->Add<TvgLabel>();
    label->SetBounds(1, 6, 76, 25);
    label->SetText("Langs List\xEF\xBC\x9A");
    Combo = bar->Add<TvgStringComboBox>();
    Combo->SetBounds(77, 7, 195, 22);
    // Twenty visible rows sets the list height checked by the first test: 20 rows of 19 px plus 2,
    // which is 382.
    Combo->DropDownCount = 20;
    std::vector<std::string> names = {"English (United States)", "\xE4\xB8\xAD\xE6\x96\x87(\xE7\xAE\x80\xE4\xBD\x93)",
                                      "\xE4\xB8\xAD\xE6\x96\x87(\xE7\xB9\x81\xE9\xAB\x94)"};
    // Starting at the three fixed names, this adds "Language 3" to "Language 499", so the list
    // holds exactly 500 names.
    for (int i = static_cast<int>(names.size()); i < 500; ++i) names.push_back("Language " + std::to_string(i));
    Combo->SetItems(names);
    for (auto [x, w, text] : {std::tuple{287.f, 105.f, "Add Language"}, std::tuple{398.f, 105.f, "Delete Language"}}) {
      auto* b = bar->Add<TvgButton>();
      b->SetBounds(x, 7, w, 22);
      b->SetText(text);
    }

    auto* status = Root->Add<TvgStatusBar>();
    status->SetHeight(40);
    auto* caption = status->Add<TvgLabel>();
    caption->SetWidth(127);
    caption->SetAlign(vaLeft);
    caption->SetText("Type Text to translate:");
    for (auto [x, text] : {std::pair{800.f, "Get/Set Text List"}, std::pair{600.f, "Save to language file"}}) {
      auto* b = status->Add<TvgSpeedButton>();
      b->SetBounds(x, 0, 142, 40);
      b->SetAlign(vaRight);
      b->SetText(text);
    }
    auto* edit = status->Add<TvgTextBox>();
    edit->ReadOnly = false;
    edit->SetPadding({5, 8, 5, 8});
    edit->SetAlign(vaClient);

    Tabs = Root->Add<TvgTabControl>();
    Tabs->SetAlign(vaClient);
    const char* translations[] = {"\xE7\xA1\xAE\xE5\xAE\x9A", "\xE5\x8F\x96\xE6\xB6\x88",
                                  "\xE5\xBA\x94\xE7\x94\xA8", "\xE9\x80\x9F\xE5\xBA\xA6"};
    const char* originals[] = {"OK", "Cancel", "Apply", "Speed"};
    // One tab per fixed name, in list order. Each grid has 300 rows, but only rows 0 to 199 are
    // filled. On tab 0 the second column repeats the original; on the other tabs it uses
    // translations[r % 4], so row 5 pairs "Cancel 5" with translations[1] plus " 5".
    for (int l = 0; l < 3; ++l) {
      TvgTabItem* item = Tabs->AddTab(names[static_cast<size_t>(l)], 150);
      auto* layout = item->Add<TvgLayout>();
      layout->SetBounds(0, 20, 876, 411);
      auto* grid = layout->Add<TvgStringGrid>();
      grid->SetAlign(vaClient);
      grid->AddColumn("Original", 380, true);
      grid->AddColumn("Translation", 440);
      grid->SetRowCount(300);
      for (int r = 0; r < 200; ++r) {
        grid->SetCells(0, r, std::string(originals[r % 4]) + " " + std::to_string(r));
        grid->SetCells(1, r, l == 0 ? std::string(originals[r % 4]) + " " + std::to_string(r)
                                    : std::string(translations[r % 4]) + " " + std::to_string(r));
      }
      Grids.push_back(grid);
    }
    // The second tab starts in front, so Grids[1] is the visible grid that the editing test clicks
    // into.
    Tabs->SetTabIndex(1);
    ShowScene();
  }
  // The screen-shot test leaves the list dropped down, so it is closed before the base class takes
  // the window away.
  void TearDown() override {
    Combo->CloseUp();
    SceneWindowTest::TearDown();
  }
  TvgPoint ScreenCentre(TvgVisualObject* AObject) {
    const TvgPoint c = AObject->AbsoluteRect().Center();
    return Window->ClientToScreen(c);
  }
  // CellRect is relative to the grid, so the grid's absolute position is added first to get client
  // coordinates, which are then turned into screen coordinates.
  TvgPoint ScreenOfCell(TvgStringGrid* AGrid, int ACol, int ARow) {
    const TvgPoint at = AGrid->AbsolutePosition();
    const TvgPoint c = AGrid->CellRect(ACol, ARow).Center();
    return Window->ClientToScreen({at.X + c.X, at.Y + c.Y});
  }
  // Posts straight to the window, bypassing the input queue. The down message has a repeat count
  // of 1. The up message's lParam also sets the previous-state and transition bits, as a real
  // release does.
  void SendKey(WORD AKey) {
    SendMessageW(Handle(), WM_KEYDOWN, AKey, 1);
    SendMessageW(Handle(), WM_KEYUP, AKey, 0xC0000001);
  }

  TvgStringComboBox* Combo = nullptr;
  TvgTabControl* Tabs = nullptr;
  // Holds the grids in tab order, index 0 to 2, one per tab page.
  std::vector<TvgStringGrid*> Grids;
};

TEST_F(VgEditorKitWinTest, TheListDropsDownAndAClickOnARowChoosesIt) {
  kovra::test::ClickScreen(ScreenCentre(Combo));
  ASSERT_TRUE(PumpUntil([&] { return Combo->IsDroppedDown(); }));
  const TvgRect list = Combo->Popup()->ScreenRect();
  const TvgPoint below = Window->ClientToScreen({Combo->AbsoluteRect().Left, Combo->AbsoluteRect().Bottom});
  EXPECT_EQ(list.Left, below.X);
  EXPECT_EQ(list.Top, below.Y);
  // The list must sit flush under the box's left and bottom edges and be exactly twenty rows tall.
  EXPECT_EQ(list.Height(), 20 * 19 + 2);
  // The third row: the traditional Chinese name.
  kovra::test::ClickScreen({list.Left + 40, list.Top + 1 + 2 * 19 + 9});
  ASSERT_TRUE(PumpUntil([&] { return !Combo->IsDroppedDown(); }));
  EXPECT_EQ(Combo->ItemIndex(), 2);
}

TEST_F(VgEditorKitWinTest, ACellIsEditedInPlaceWithTypedChineseAndTabsSwitchPages) {
  TvgStringGrid* grid = Grids[1];
  const TvgPoint cell = ScreenOfCell(grid, 1, 4);
  kovra::test::ClickScreen(cell);
  // The click only selects the cell; F2 below is what opens the editor.
  ASSERT_TRUE(PumpUntil([&] { return grid->Row() == 4 && grid->Col() == 1; }));
  SendKey(VK_F2);
  ASSERT_TRUE(grid->EditorMode());
  // End puts the caret after the existing text, so the typed units are appended rather than
  // inserted.
  SendKey(VK_END);
  for (WPARAM unit : {WPARAM{0x4E2D}, WPARAM{0x6587}}) SendMessageW(Handle(), WM_CHAR, unit, 1);
  SendKey(VK_RETURN);
  EXPECT_FALSE(grid->EditorMode());
  // Row 4 began as translations[4 % 4] + " 4", and Return committed the two typed characters after
  // it.
  EXPECT_EQ(grid->Cells(1, 4), "\xE7\xA1\xAE\xE5\xAE\x9A 4\xE4\xB8\xAD\xE6\x96\x87");

  // The third tab's page replaces the second's.
  kovra::test::ClickScreen(ScreenCentre(Tabs->Tab(2)->Tab()));
  ASSERT_TRUE(PumpUntil([&] { return Tabs->TabIndex() == 2; }));
  // The page of the tab that was left is hidden, not just covered.
  EXPECT_FALSE(grid->AbsoluteVisible());
  EXPECT_TRUE(Grids[2]->AbsoluteVisible());
}

TEST_F(VgEditorKitWinTest, StaysUpForScreenShots) {
  const std::string name = kovra::test::ScreenShotName("editor-kit");
  if (name.empty()) GTEST_SKIP() << "KOVRA_CAPTURE_SHOTS not set";
  // A selected cell and a chosen item make the held window show both states.
  Grids[1]->SelectCell(1, 2);
  Combo->SetItemIndex(1);
  kovra::test::ClickScreen(ScreenCentre(Combo));
  ASSERT_TRUE(PumpUntil([&] { return Combo->IsDroppedDown(); }));
  // A predicate that is never true makes this pump until its limit of 500 runs out, so the dropped
  // list is fully drawn before the hold.
  PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(kovra::test::HoldForScreenShot(name));
}

}  // namespace
