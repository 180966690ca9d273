// The controls the translation editor is built from: tool bar and speed button, string combo
// box, tab control, string grid and status bar, driven through the scene's own input routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../fakes/FakeSceneHost.h"
#include "../fakes/RecordingCanvas.h"
#include "platform/vg/vgComboBox.h"
#include "platform/vg/vgGrid.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgStatusBar.h"
#include "platform/vg/vgTabControl.h"
#include "platform/vg/vgTextBox.h"
#include "platform/vg/vgToolBar.h"

using namespace vg;

namespace {

constexpr uint16_t kReturn = 0x0D, kEscape = 0x1B, kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24,
                   kUp = 0x26, kDown = 0x28, kF2 = 0x71;

struct KitFixture : ::testing::Test {
  TvgScene Scene;
  fakes::TFakeSceneHost Host{&Scene};
  TvgBackground* Root = Scene.CreateRoot<TvgBackground>();
  KitFixture() { Scene.SetSize(930, 508); }

  void Key(uint16_t AKey, TvgShiftState AShift = 0) {
    char32_t ch = 0;
    Scene.KeyDown(AKey, ch, AShift);
  }
  void Type(char32_t AChar) {
    uint16_t key = 0;
    Scene.KeyDown(key, AChar, 0);
  }
  static void ClickIn(TvgScene& AScene, TvgPoint AAt, TvgShiftState AShift = 0) {
    AScene.MouseMove(0, AAt.X, AAt.Y);
    AScene.MouseDown(mbLeft, AShift | ssLeft, AAt.X, AAt.Y);
    AScene.MouseUp(mbLeft, AShift, AAt.X, AAt.Y);
  }
  static std::vector<std::string> PaintedTexts(TvgScene& AScene) {
    fakes::TRecordingCanvas canvas;
    AScene.InvalidateAll();
    AScene.Paint(canvas);
    return canvas.Texts();
  }
};

// ---------------------------------------------------------------------------------------------
// Tool bar, speed button, status bar

TEST_F(KitFixture, SpeedButtonClicksOnReleaseOverItAndShowsHoverAndPress) {
  Root->HitTest = false;
  auto* bar = Root->Add<TvgToolBar>();
  auto* button = bar->Add<TvgSpeedButton>();
  button->SetBounds(10, 5, 142, 25);
  button->SetText("Save to language file");
  int clicks = 0;
  button->OnClick = [&](TvgObject*) { ++clicks; };
  Scene.Layout();
  EXPECT_EQ(bar->BoundsRect(), (TvgRect{0, 0, 930, 35})) << "a tool bar sits along the top";

  const TvgPoint c = button->AbsoluteRect().Center();
  EXPECT_EQ(button->State(), vgStateNormal);
  Scene.MouseMove(0, c.X, c.Y);
  EXPECT_EQ(button->State(), vgStateHot);
  Scene.MouseDown(mbLeft, ssLeft, c.X, c.Y);
  EXPECT_EQ(button->State(), vgStateDown);
  Scene.MouseUp(mbLeft, 0, c.X, c.Y);
  EXPECT_EQ(clicks, 1);
  // Released off the button: no click. A press between the bar's controls moves the window.
  Scene.MouseDown(mbLeft, ssLeft, c.X, c.Y);
  Scene.MouseUp(mbLeft, 0, 600, 20);
  EXPECT_EQ(clicks, 1);
  Scene.MouseDown(mbLeft, ssLeft, 600, 20);
  Scene.MouseUp(mbLeft, 0, 600, 20);
  EXPECT_EQ(Host.DragCalls, 1);
}

TEST_F(KitFixture, StatusBarAlignsItsControlsLeftRightAndClient) {
  // The editor's status bar: a caption on the left, buttons on the right, the edit between.
  auto* status = Root->Add<TvgStatusBar>();
  status->SetHeight(40);
  auto* caption = status->Add<TvgLabel>();
  caption->SetWidth(127);
  caption->SetAlign(vaLeft);
  auto* far = status->Add<TvgSpeedButton>();
  far->SetBounds(800, 0, 142, 40);
  far->SetAlign(vaRight);
  auto* add = status->Add<TvgButton>();
  add->SetBounds(500, 0, 116, 24);
  add->SetPadding({0, 8, 4, 8});
  add->SetAlign(vaRight);
  auto* edit = status->Add<TvgTextBox>();
  edit->SetPadding({5, 8, 5, 8});
  edit->SetAlign(vaClient);
  Scene.Layout();
  EXPECT_EQ(status->BoundsRect(), (TvgRect{0, 468, 930, 508}));
  EXPECT_EQ(caption->BoundsRect(), (TvgRect{0, 0, 127, 40}));
  EXPECT_EQ(far->BoundsRect(), (TvgRect{788, 0, 930, 40}));
  EXPECT_EQ(add->BoundsRect(), (TvgRect{668, 8, 784, 32}));
  EXPECT_EQ(edit->BoundsRect(), (TvgRect{132, 8, 663, 32}));
  EXPECT_FALSE(status->ShowSizeGrip());
}

// ---------------------------------------------------------------------------------------------
// String combo box

struct ComboTest : KitFixture {
  TvgStringComboBox* Combo = nullptr;
  std::vector<int> Changes;
  ComboTest() {
    Combo = Root->Add<TvgStringComboBox>();
    Combo->SetBounds(77, 7, 195, 22);
    Combo->DropDownCount = 20;
    // 500 items in runs of 20 that start with the same letter: A-0 .. A-19, B-20 ..
    std::vector<std::string> items;
    for (int i = 0; i < 500; ++i) items.push_back(std::string(1, static_cast<char>('A' + (i / 20) % 26)) + "-" + std::to_string(i));
    Combo->SetItems(items);
    Combo->OnChange = [this](TvgObject*) { Changes.push_back(Combo->ItemIndex()); };
    Scene.Layout();
  }
  TvgScene& PopupScene() { return *Combo->Popup()->PopupScene(); }
};

TEST_F(ComboTest, DropsDownBelowDrawingOnlyTheRowsInView) {
  fakes::ClickAt(Scene, Combo);
  ASSERT_TRUE(Combo->IsDroppedDown());
  EXPECT_TRUE(Combo->IsFocused());
  const TvgRect shown = Host.Popups->back()->ScreenRect;
  EXPECT_EQ(shown, TvgRect::FromSize(100 + 77, 200 + 7 + 22, 195, 20 * 19 + 2));
  EXPECT_EQ(Combo->ListView()->VisibleRows(), 20);
  EXPECT_TRUE(Combo->ListView()->ScrollBar()->Visible());

  const std::vector<std::string> texts = PaintedTexts(PopupScene());
  EXPECT_LE(texts.size(), 21u);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "A-0");
  EXPECT_EQ(texts[19], "A-19");

  // A second click on the box closes it again, choosing nothing.
  fakes::ClickAt(Scene, Combo);
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_TRUE(Changes.empty());
}

TEST_F(ComboTest, WheelKeysAndLettersScrollTheOpenListAndReturnChooses) {
  fakes::ClickAt(Scene, Combo);
  TvgComboListView* list = Combo->ListView();
  EXPECT_TRUE(PopupScene().MouseWheel(0, -120, 50, 50));
  EXPECT_EQ(list->TopIndex(), 3);

  struct Case {
    uint16_t Key;
    char32_t Char;
    int Hot, Top;
  } cases[] = {
      {kEnd, 0, 499, 480},  {kPageUp, 0, 480, 480}, {kUp, 0, 479, 479}, {kHome, 0, 0, 0},
      {kPageDown, 0, 19, 0}, {kDown, 0, 20, 1},     {0, U'c', 40, 21},   {0, U'C', 41, 22},
  };
  for (const Case& c : cases) {
    if (c.Key) Key(c.Key);
    else Type(c.Char);
    EXPECT_EQ(list->HotIndex(), c.Hot) << "key " << c.Key << " char " << static_cast<int>(c.Char);
    EXPECT_EQ(list->TopIndex(), c.Top) << "key " << c.Key << " char " << static_cast<int>(c.Char);
  }
  EXPECT_TRUE(Changes.empty()) << "moving in the open list chooses nothing yet";
  Key(kReturn);
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Changes, (std::vector<int>{41}));
  EXPECT_EQ(Combo->SelectedText(), "C-41");

  // Reopened, the choice is highlighted in the middle; Escape closes without a change.
  fakes::ClickAt(Scene, Combo);
  EXPECT_EQ(Combo->ListView()->HotIndex(), 41);
  EXPECT_EQ(Combo->ListView()->TopIndex(), 31);
  Key(kDown);
  Key(kEscape);
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Changes, (std::vector<int>{41}));
}

TEST_F(ComboTest, ClickOnARowChoosesItAndClosedKeysChangeTheChoice) {
  Combo->SetItemIndex(100);
  Changes.clear();
  fakes::ClickAt(Scene, Combo);
  TvgComboListView* list = Combo->ListView();
  ASSERT_EQ(list->TopIndex(), 90);
  // Row 4 of the list as shown (1 pixel of frame above the rows).
  const TvgPoint row4{40, 1 + 4 * 19 + 9};
  PopupScene().MouseMove(0, row4.X, row4.Y);
  EXPECT_EQ(list->HotIndex(), 94);
  ClickIn(PopupScene(), row4);
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Changes, (std::vector<int>{94}));

  // Closed, the keys move the choice itself; typing jumps to the next item with the letter.
  Key(kDown);
  Key(kEnd);
  Type(U'a');
  EXPECT_EQ(Changes, (std::vector<int>{94, 95, 499, 0}));
  // A click elsewhere in the window closes an open list.
  fakes::ClickAt(Scene, Combo);
  ClickIn(Scene, {600, 300});
  EXPECT_FALSE(Combo->IsDroppedDown());
  // No items: nothing opens, and keys are safe.
  Combo->Clear();
  fakes::ClickAt(Scene, Combo);
  Key(kDown);
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), -1);
}

// ---------------------------------------------------------------------------------------------
// Tab control

struct TabTest : KitFixture {
  TvgTabControl* Tabs = nullptr;
  std::vector<TvgRectangle*> Pages;
  std::vector<int> Changes;
  TabTest() {
    Tabs = Root->Add<TvgTabControl>();
    Tabs->SetBounds(0, 35, 930, 433);
    Tabs->OnChange = [this](TvgObject*) { Changes.push_back(Tabs->TabIndex()); };
    for (int i = 0; i < 11; ++i) AddPage("Language " + std::to_string(i));
    Scene.Layout();
  }
  // As the editor builds a language tab: a layout at (0, 20) holding what fills the page.
  void AddPage(const std::string& AText) {
    TvgTabItem* item = Tabs->AddTab(AText, 150);
    auto* layout = item->Add<TvgLayout>();
    layout->SetBounds(0, 20, 876, 411);
    auto* page = layout->Add<TvgRectangle>();
    page->SetAlign(vaClient);
    Pages.push_back(page);
  }
  TvgPoint PageCentre() { return {400, 35 + 200}; }
};

TEST_F(TabTest, TheSelectedTabAloneShowsItsPageAndAPressOnATabSelectsIt) {
  EXPECT_EQ(Tabs->TabCount(), 11);
  EXPECT_EQ(Tabs->TabIndex(), 0) << "the first tab added is selected";
  EXPECT_EQ(Scene.ObjectAtPoint(PageCentre()), Pages[0]);
  EXPECT_FALSE(Pages[1]->AbsoluteVisible());
  EXPECT_EQ(Tabs->Tab(2)->Tab()->AbsoluteRect(), TvgRect::FromSize(300, 35, 150, 20));

  fakes::ClickAt(Scene, Tabs->Tab(2)->Tab());
  EXPECT_EQ(Tabs->TabIndex(), 2);
  EXPECT_EQ(Scene.ObjectAtPoint(PageCentre()), Pages[2]);
  EXPECT_FALSE(Pages[0]->AbsoluteVisible());
  // The keys move to the neighbouring tab.
  Key(0x27);
  EXPECT_EQ(Tabs->TabIndex(), 3);
  Tabs->SetTabIndex(11);
  Tabs->SetTabIndex(-1);
  EXPECT_EQ(Tabs->TabIndex(), 3);
  EXPECT_EQ(Changes, (std::vector<int>{0, 2, 3})) << "the first tab added was selected with a change";

  // A tab without a width is as wide as its text.
  TvgTabItem* narrow = Tabs->AddTab("Chinese");
  Scene.Layout();
  EXPECT_EQ(narrow->Tab()->Width(), 47 + 2 * Tabs->TabTextPadding);  // 7 characters of 0.6 em at 11
}

TEST_F(TabTest, HiddenTabsLeaveTheStripAndTheOthersMoveUp) {
  // The editor's paging: tabs 3..10 shown.
  for (int i = 0; i < 3; ++i) Tabs->Tab(i)->SetVisible(false);
  Tabs->SetTabIndex(4);
  Scene.Layout();
  EXPECT_EQ(Tabs->Tab(3)->Tab()->AbsoluteRect().Left, 0);
  EXPECT_EQ(Tabs->Tab(10)->Tab()->AbsoluteRect().Left, 7 * 150);
  EXPECT_EQ(Scene.ObjectAtPoint({75, 35 + 10}), Tabs->Tab(3)->Tab());
  EXPECT_EQ(Scene.ObjectAtPoint(PageCentre()), Pages[4]);
  // Left stops at the first tab shown.
  Tabs->SetTabIndex(3);
  Tabs->SetFocus();
  Key(0x25);
  EXPECT_EQ(Tabs->TabIndex(), 3);
}

TEST_F(TabTest, DeletingTheSelectedTabSelectsAnotherSafely) {
  struct Case {
    int Selected, Deleted, Expected;
  } cases[] = {{4, 4, 4}, {9, 9, 8}, {0, 0, 0}, {3, 1, 2}};
  int count = 11;
  for (const Case& c : cases) {
    Tabs->SetTabIndex(c.Selected);
    TvgTabItem* gone = Tabs->Tab(c.Deleted);
    Tabs->RemoveObject(gone);
    --count;
    EXPECT_EQ(Tabs->TabCount(), count);
    EXPECT_EQ(Tabs->TabIndex(), c.Expected) << "deleted " << c.Deleted << " of " << c.Selected;
    ASSERT_NE(Tabs->Selected(), nullptr);
    Scene.Layout();
    EXPECT_TRUE(Tabs->Selected()->Child(1)->AsVisual()->Visible()) << "the new selection shows its page";
  }
  while (Tabs->TabCount() > 0) Tabs->RemoveObject(Tabs->Tab(0));
  EXPECT_EQ(Tabs->TabIndex(), -1);
  EXPECT_EQ(Tabs->Selected(), nullptr);
  Key(0x27);
  Scene.Layout();
  PaintedTexts(Scene);
}

// ---------------------------------------------------------------------------------------------
// String grid

struct GridTest : KitFixture {
  TvgStringGrid* Grid = nullptr;
  std::vector<std::string> Events;
  GridTest() {
    Grid = Root->Add<TvgStringGrid>();
    Grid->SetBounds(10, 10, 876, 411);
    Grid->AddColumn("Original", 380, true);
    Grid->AddColumn("Translation", 440);
    Grid->SetRowCount(300);
    for (int r = 0; r < 300; ++r) {
      Grid->SetCells(0, r, "Text " + std::to_string(r));
      Grid->SetCells(1, r, "译文 " + std::to_string(r));
    }
    Grid->OnSetEditText = [this](TvgObject*, int c, int r, const std::string& v) {
      Events.push_back("set " + std::to_string(c) + "," + std::to_string(r) + "=" + v);
    };
    Grid->OnEditingDone = [this](TvgObject*, int c, int r) {
      Events.push_back("done " + std::to_string(c) + "," + std::to_string(r));
    };
    Scene.Layout();
  }
  TvgPoint CellCentre(int ACol, int ARow) {
    const TvgPoint at = Grid->AbsolutePosition();
    const TvgPoint c = Grid->CellRect(ACol, ARow).Center();
    return {at.X + c.X, at.Y + c.Y};
  }
};

TEST_F(GridTest, EditingCommitsOnReturnOrLeavingAndCancelsOnEscape) {
  ClickIn(Scene, CellCentre(1, 2));
  EXPECT_EQ(Grid->Col(), 1);
  EXPECT_EQ(Grid->Row(), 2);
  EXPECT_TRUE(Grid->IsFocused());

  Key(kF2);
  ASSERT_TRUE(Grid->EditorMode());
  TvgTextBox* editor = Grid->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsFocused());
  EXPECT_EQ(editor->Text(), "译文 2");
  EXPECT_EQ(editor->AbsoluteRect().Left, CellCentre(1, 2).X - 220);
  editor->SetText("新");
  editor->SetCaretPosition(1);
  Type(U'的');
  Key(kReturn);
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Grid->Cells(1, 2), "新的");
  EXPECT_TRUE(Grid->IsFocused());

  // Escape throws the edit away.
  Key(kF2);
  Grid->Editor()->SetText("discarded");
  Key(kEscape);
  EXPECT_EQ(Grid->Cells(1, 2), "新的");

  // A double click edits; a click on another cell commits before it moves.
  const TvgPoint c5 = CellCentre(1, 5);
  Scene.MouseDown(mbLeft, ssLeft, c5.X, c5.Y);
  Scene.MouseUp(mbLeft, 0, c5.X, c5.Y);
  Scene.MouseDown(mbLeft, ssLeft | ssDouble, c5.X, c5.Y);
  Scene.MouseUp(mbLeft, 0, c5.X, c5.Y);
  ASSERT_TRUE(Grid->EditorMode());
  Grid->Editor()->SetText("five");
  ClickIn(Scene, CellCentre(1, 7));
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Grid->Cells(1, 5), "five");
  EXPECT_EQ(Grid->Row(), 7);

  // Typing over a cell starts an edit with what was typed.
  Type(U'x');
  ASSERT_TRUE(Grid->EditorMode());
  Type(U'y');
  EXPECT_EQ(Grid->Editor()->Text(), "xy");
  Key(kDown);
  EXPECT_EQ(Grid->Cells(1, 7), "xy");
  EXPECT_EQ(Grid->Row(), 8);
  EXPECT_EQ(Events, (std::vector<std::string>{"set 1,2=新的", "done 1,2", "set 1,5=five", "done 1,5", "set 1,7=xy",
                                              "done 1,7"}));
}

// A filled grid has no selected cell until the user picks one: keys that edit find none, and
// rows coming and going do not pick one either.
TEST_F(GridTest, NoCellIsSelectedUntilOneIsPicked) {
  EXPECT_EQ(Grid->Row(), -1);
  EXPECT_EQ(Grid->Col(), -1);
  Grid->SetFocus();
  Key(kF2);
  Type(U'x');
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Grid->Cells(1, 0), "译文 0");
  Grid->SetRowCount(310);
  Grid->InsertRow(0);
  Grid->DeleteRow(0);
  Grid->AddColumn("More", 50);
  EXPECT_EQ(Grid->Row(), -1);
  EXPECT_EQ(Grid->Offset().Y, 0);
  ClickIn(Scene, CellCentre(1, 4));
  EXPECT_EQ(Grid->Row(), 4);
  EXPECT_EQ(Grid->Col(), 1);
  EXPECT_TRUE(Events.empty());
}

TEST_F(GridTest, ReadOnlyCellsRefuseEveryWayOfEditing) {
  // A double click on the header edits nothing, not even the editable cell selected.
  Grid->SelectCell(1, 3);
  const TvgPoint header{10 + 600, 10 + 10};
  Scene.MouseDown(mbLeft, ssLeft | ssDouble, header.X, header.Y);
  Scene.MouseUp(mbLeft, 0, header.X, header.Y);
  EXPECT_FALSE(Grid->EditorMode());
  ClickIn(Scene, CellCentre(0, 3));
  const TvgPoint c = CellCentre(0, 3);
  Scene.MouseDown(mbLeft, ssLeft | ssDouble, c.X, c.Y);
  Scene.MouseUp(mbLeft, 0, c.X, c.Y);
  Key(kF2);
  Key(kReturn);
  Type(U'q');
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Grid->Cells(0, 3), "Text 3");
  // A read-only grid refuses its editable column too; the program may still set any cell.
  Grid->ReadOnly = true;
  Grid->SelectCell(1, 3);
  EXPECT_FALSE(Grid->BeginEdit());
  Grid->SetCells(0, 3, "set by the program");
  EXPECT_EQ(Grid->Cells(0, 3), "set by the program");
  EXPECT_TRUE(Events.empty());
}

TEST_F(GridTest, KeysAndScrollingKeepTheSelectedCellInView) {
  const float view = Grid->CellArea().Height();
  EXPECT_TRUE(Grid->VScrollBar()->Visible());
  EXPECT_FALSE(Grid->HScrollBar()->Visible()) << "380 + 440 columns fit beside the bar";
  Grid->SetFocus();
  auto inView = [&] {
    const TvgRect cell = Grid->CellRect(Grid->Col(), Grid->Row());
    const TvgRect area = Grid->CellArea();
    return cell.Top >= area.Top && cell.Bottom <= area.Bottom && cell.Left >= area.Left && cell.Right <= area.Right;
  };
  struct Case {
    uint16_t Key;
    TvgShiftState Shift;
    int Col, Row;
  } cases[] = {{kDown, 0, 0, 0},  // nothing was selected: the first key picks the first cell
               {kDown, 0, 0, 1},      {kPageDown, 0, 0, 1 + Grid->VisibleRowCount() - 1},
               {kEnd, ssCtrl, 0, 299}, {kEnd, 0, 1, 299},
               {kUp, 0, 1, 298},      {kHome, ssCtrl, 1, 0},
               {kHome, 0, 0, 0},      {kPageUp, 0, 0, 0}};
  for (const Case& c : cases) {
    Key(c.Key, c.Shift);
    EXPECT_EQ(Grid->Col(), c.Col) << "key " << c.Key;
    EXPECT_EQ(Grid->Row(), c.Row) << "key " << c.Key;
    EXPECT_TRUE(inView()) << "key " << c.Key;
    if (c.Row == 299) {
      EXPECT_EQ(Grid->Offset().Y, 300 * 19 - view);
    }
  }
  // The wheel scrolls the rows under a fixed header; a click lands on the cell shown there.
  EXPECT_TRUE(Scene.MouseWheel(0, -120, 100, 100));
  EXPECT_EQ(Grid->Offset().Y, 3 * 19);
  EXPECT_EQ(Grid->TopRow(), 3);
  ClickIn(Scene, {20, 10 + Grid->HeaderHeight + 2});
  EXPECT_EQ(Grid->Row(), 3);
  // Only what is in view is drawn: some 20 rows of two cells, not 600 cells.
  const std::vector<std::string> texts = PaintedTexts(Scene);
  EXPECT_LE(texts.size(), 2u * (Grid->VisibleRowCount() + 2) + 2);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Text 3"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Text 2"), texts.end());

  // Narrower than its columns, the grid scrolls sideways to the selected cell.
  Grid->SetWidth(600);
  Scene.Layout();
  EXPECT_TRUE(Grid->HScrollBar()->Visible());
  Key(kEnd);
  EXPECT_EQ(Grid->Col(), 1);
  EXPECT_EQ(Grid->Offset().X, 820 - (600 - Grid->ScrollBarSize));
  EXPECT_TRUE(inView());
}

TEST_F(GridTest, CellsBeyondTheGridAreSafeAndRowsMoveWithInsertAndDelete) {
  EXPECT_EQ(Grid->Cells(1, 300), "");
  EXPECT_EQ(Grid->Cells(-1, 0), "");
  EXPECT_EQ(Grid->Cells(2, 0), "");
  Grid->SetCells(1, 300, "x");
  Grid->SetCells(5, 5, "x");
  Grid->SelectCell(1, 300);
  EXPECT_EQ(Grid->RowCount(), 300);
  EXPECT_EQ(Grid->Row(), -1);

  // Shrinking while editing a row that goes away cancels the edit; the selection follows.
  Grid->SelectCell(1, 250);
  ASSERT_TRUE(Grid->BeginEdit());
  Grid->SetRowCount(200);
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Grid->Row(), 199);
  EXPECT_EQ(Grid->Cells(1, 250), "");
  EXPECT_EQ(Grid->Offset().Y, 200 * 19 - Grid->CellArea().Height());
  Grid->SetRowCount(230);
  EXPECT_EQ(Grid->Cells(0, 220), "") << "rows added again come back empty";

  Grid->DeleteRow(0);
  EXPECT_EQ(Grid->Cells(0, 0), "Text 1");
  Grid->InsertRow(0);
  EXPECT_EQ(Grid->Cells(0, 0), "");
  EXPECT_EQ(Grid->Cells(0, 1), "Text 1");
  Grid->DeleteRow(230);
  Grid->InsertRow(-1);
  EXPECT_EQ(Grid->RowCount(), 230);
  Grid->SetRowCount(0);
  EXPECT_EQ(Grid->Row(), -1);
  EXPECT_FALSE(Grid->BeginEdit());
  Key(kDown);
  Type(U'z');
  PaintedTexts(Scene);
}

}  // namespace
