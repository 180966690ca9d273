#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../fakes/FakeSceneHost.h"
#include "components/kxFunctionManager.h"
#include "components/kxMenuEx.h"
#include "configurator/MouseSettingMenuSkin.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

using namespace vg;
using kovra::TkxMenuBox;
using kovra::TkxMenuBoxItem;
using kovra::TkxMenuEx;
using kovra::TkxMenuItemEx;
using kovra::TkxMenuItemsEx;

namespace {

struct TReport {
  std::string Name;
  uint32_t ID = 0;
  void* Buffer = nullptr;
  int32_t Size = 0;
};

const std::vector<std::string> kTop = {"Click",      "Right Click", "Middle Click", "Backward", "Forward",
                                       "Single Key", "Combo Key",   "Basic",        "Advanced", "Media",
                                       "Wheel Up",   "Wheel Down",  "Disable"};
const std::vector<std::string> kBasic = {"Cut", "Copy", "Paste", "Select All", "Find", "New", "Print", "Save"};
const std::vector<std::string> kAdvanced = {"Switch Window", "Close Window", "Open Explorer",
                                            "Run",           "Show Desktop", "Lock PC"};
const std::vector<std::string> kMedia = {"Play/Pause", "Stop",        "Previous", "Next",
                                         "Volume Up",  "Volume Down", "Mute"};

// The configurator's window with its "Button Setting" button and its function menu.
struct MenuFixture : ::testing::Test {
  TvgResources Styles;
  TvgScene Scene;
  fakes::TFakeSceneHost Host{&Scene, {100, 200}};
  TvgBackground* Root = Scene.CreateRoot<TvgBackground>();
  TvgButton* Target = nullptr;
  std::unique_ptr<TkxMenuEx> Menu = std::make_unique<TkxMenuEx>();
  std::vector<TReport> Reports;

  MenuFixture() {
    Scene.SetSize(695, 534);
    kovra::skin::BuildMenuStyles(Styles);
    Scene.SetStyle(&Styles);
    Target = Root->Add<TvgButton>();
    Target->SetBounds(48, 25, 176, 28);
    Scene.Layout();
    Menu->UseCustomMenuParams = true;
    kovra::skin::SetFunctionMenuParameters(Menu->Parameters());
    auto add = [](TkxMenuItemsEx& AItems, const std::vector<std::string>& ACaptions) {
      for (const auto& c : ACaptions) AItems.Add()->Caption = c;
    };
    add(Menu->Items(), kTop);
    add(Menu->Items().Items(7)->SubItems(), kBasic);
    add(Menu->Items().Items(8)->SubItems(), kAdvanced);
    add(Menu->Items().Items(9)->SubItems(), kMedia);
    Menu->OnItemsClick = [this](TkxMenuItemEx*, const std::string& AName, uint32_t AID, void* ABuffer, int32_t ASize) {
      Reports.push_back({AName, AID, ABuffer, ASize});
    };
    Host.Cursor = {300, 260};
  }
  ~MenuFixture() override { vcl::Application.ProcessMessages(); }

  TkxMenuItemsEx& Top() { return Menu->Items(); }
  TkxMenuItemsEx& Sub(int ATopIndex) { return Menu->Items().Items(ATopIndex)->SubItems(); }
  void Open() { Menu->ShowMainMenu(Target, vgPlacementMouse); }
  static TvgScene& SceneOf(TkxMenuItemsEx& AItems) { return *AItems.Popup()->PopupScene(); }
  static fakes::TFakeSceneHost& HostOf(TkxMenuItemsEx& AItems) {
    return *static_cast<fakes::TFakeSceneHost*>(SceneOf(AItems).Host());
  }
  static TvgPoint CentreOf(TkxMenuItemsEx& AItems, int ARow) { return AItems.Row(ARow)->AbsoluteRect().Center(); }
  static void Hover(TkxMenuItemsEx& AItems, int ARow) {
    const TvgPoint c = CentreOf(AItems, ARow);
    SceneOf(AItems).MouseMove(0, c.X, c.Y);
  }
  static void Press(TkxMenuItemsEx& AItems, int ARow) {
    const TvgPoint c = CentreOf(AItems, ARow);
    SceneOf(AItems).MouseMove(0, c.X, c.Y);
    SceneOf(AItems).MouseDown(mbLeft, ssLeft, c.X, c.Y);
  }
  static void Release(TkxMenuItemsEx& AItems, int ARow) {
    const TvgPoint c = CentreOf(AItems, ARow);
    TvgScene& scene = SceneOf(AItems);
    scene.MouseMove(ssLeft, c.X, c.Y);
    scene.MouseUp(mbLeft, 0, c.X, c.Y);
  }
  static void Click(TkxMenuItemsEx& AItems, int ARow) {
    Press(AItems, ARow);
    Release(AItems, ARow);
  }
  // A key typed while the menu is open: the window it was opened over has the keyboard and
  // passes the key on to the newest open level, which AItems names for the reader.
  void Key(TkxMenuItemsEx& AItems, uint16_t AKey, char32_t AChar = 0) {
    ASSERT_TRUE(AItems.IsOpen());
    Scene.KeyDown(AKey, AChar, 0);
  }
};

// ---------------------------------------------------------------------------------------------
// Names and IDs

TEST_F(MenuFixture, ItemsAreNamedAndNumberedByTheirPlaceInTheTree) {
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(Top().Items(i)->Name, "Item" + std::to_string(i + 1));
    EXPECT_EQ(Top().Items(i)->ItemID(), static_cast<uint32_t>(i + 1));
  }
  struct {
    int Top;
    size_t Count;
    uint32_t FirstID;
  } subs[] = {{7, kBasic.size(), 801}, {8, kAdvanced.size(), 901}, {9, kMedia.size(), 1001}};
  for (auto s : subs) {
    ASSERT_EQ(Sub(s.Top).Count(), static_cast<int>(s.Count));
    for (int i = 0; i < Sub(s.Top).Count(); ++i) {
      EXPECT_EQ(Sub(s.Top).Items(i)->Name, "Item" + std::to_string(i + 1));
      EXPECT_EQ(Sub(s.Top).Items(i)->ItemID(), s.FirstID + static_cast<uint32_t>(i));
      EXPECT_EQ(Sub(s.Top).Items(i)->GetRootMenu(), Menu.get());
    }
  }
  EXPECT_EQ(Menu->FindItemByID(1007)->Caption, "Mute");
  EXPECT_EQ(Menu->FindItemByID(100), nullptr);

  // A gap in the names is filled first, with the number that goes with the name.
  Sub(7).Delete(1);
  TkxMenuItemEx* again = Sub(7).Add();
  EXPECT_EQ(again->Name, "Item2");
  EXPECT_EQ(again->ItemID(), 802u);
  // Names are compared without regard to case.
  Top().Items(0)->Name = "ITEM14";
  EXPECT_EQ(Top().Add()->Name, "Item1");
  EXPECT_EQ(Top().Add()->Name, "Item15");
}

// ---------------------------------------------------------------------------------------------
// Opening, sizes and sub-menus

TEST_F(MenuFixture, OpensAtThePointerSizedByTheLongestCaptionAndTakesTheKeyboard) {
  Open();
  ASSERT_TRUE(Top().IsOpen());
  EXPECT_TRUE(Menu->IsOpen());
  ASSERT_EQ(Top().RowCount(), 13);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(Top().Row(i)->Height(), 25) << i;
  // "Middle Click" has the most characters: measured in the 13-unit font, plus the margin.
  const float text = Top().Row(2)->TextWidth("Middle Click");
  EXPECT_GT(text, 0);
  EXPECT_FLOAT_EQ(Top().Popup()->Width(), text + 100);
  EXPECT_FLOAT_EQ(Top().Popup()->Height(), 13 * 25 + 5);
  const TvgRect r = Top().Popup()->ScreenRect();
  EXPECT_EQ(r.Left, 300);
  EXPECT_EQ(r.Top, 260);
  // The window it opened over keeps the keyboard (and stays the active one) and passes the keys on.
  EXPECT_FALSE(HostOf(Top()).FocusTaken);
  // Rows stack from the top of the box, one below the other.
  Scene.Layout();
  SceneOf(Top()).Layout();
  for (int i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(Top().Row(i)->AbsoluteRect().Top, 25.0f * static_cast<float>(i));
  // Rows with sub-items show the arrow; the others do not.
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(Top().Row(i)->ExtenderElement()->Visible(), i >= 7 && i <= 9) << i;
}

TEST_F(MenuFixture, HoveringARowWithSubItemsOpensThemToItsRightAndOthersCloseThem) {
  Open();
  SceneOf(Top()).Layout();
  Hover(Top(), 7);
  ASSERT_TRUE(Sub(7).IsOpen());
  const TvgRect top = Top().Popup()->ScreenRect();
  const TvgRect row = Top().Row(7)->AbsoluteRect();
  const TvgRect basic = Sub(7).Popup()->ScreenRect();
  EXPECT_NEAR(basic.Left, top.Left + row.Right, 0.5);
  EXPECT_NEAR(basic.Top, top.Top + row.Top, 0.5);
  EXPECT_FLOAT_EQ(Sub(7).Popup()->Height(), 8 * 25 + 5);
  EXPECT_FALSE(HostOf(Sub(7)).FocusTaken);

  Hover(Top(), 8);
  EXPECT_FALSE(Sub(7).IsOpen());
  EXPECT_TRUE(Sub(8).IsOpen());
  Hover(Top(), 2);
  EXPECT_FALSE(Sub(8).IsOpen());
  EXPECT_TRUE(Top().IsOpen());
  // The hovered row carries the hover highlight in the configurator's green.
  TkxMenuBox* box = Top().MenuBox();
  ASSERT_NE(box->OverShow(), nullptr);
  EXPECT_TRUE(box->OverShow()->Visible());
  EXPECT_EQ(box->OverShow()->AbsoluteRect(), Top().Row(2)->AbsoluteRect());
  auto* over = dynamic_cast<TvgShape*>(box->OverShow());
  ASSERT_NE(over, nullptr);
  ASSERT_EQ(over->Fill.Gradient.size(), 4u);
  EXPECT_EQ(over->Fill.Gradient[1].Color, 0xFF2EA60Du);
}

TEST_F(MenuFixture, ClickingAnItemClosesEveryPopupAndReportsItOnceFromTheMessageLoop) {
  struct {
    int Top;
    int Sub;  // -1: the top-level row itself
    uint32_t ID;
    const char* Name;
  } cases[] = {{0, -1, 1, "Item1"}, {12, -1, 13, "Item13"}, {7, 1, 802, "Item2"}, {9, 6, 1007, "Item7"}, {8, 5, 906, "Item6"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.ID);
    Reports.clear();
    Open();
    SceneOf(Top()).Layout();
    if (c.Sub < 0) {
      Click(Top(), c.Top);
    } else {
      Hover(Top(), c.Top);
      ASSERT_TRUE(Sub(c.Top).IsOpen());
      SceneOf(Sub(c.Top)).Layout();
      Click(Sub(c.Top), c.Sub);
    }
    // Closed at once; the report waits until the popup's own input handling is over.
    EXPECT_FALSE(Menu->IsOpen());
    EXPECT_TRUE(Reports.empty());
    vcl::Application.ProcessMessages();
    vcl::Application.ProcessMessages();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].ID, c.ID);
    EXPECT_EQ(Reports[0].Name, c.Name);
    EXPECT_EQ(Reports[0].Buffer, nullptr);
    EXPECT_EQ(Reports[0].Size, 0);
    // The clicked level keeps its index for the next show; the others forget theirs.
    if (c.Sub >= 0) {
      EXPECT_EQ(Top().ItemIndex(), -1);
      EXPECT_EQ(Sub(c.Top).ItemIndex(), c.Sub);
    } else {
      EXPECT_EQ(Top().ItemIndex(), c.Top);
    }
  }
}

// Apply carries out a choice whose message has not come yet before it looks at the page;
// Discard and closing drop it. The message, when it comes, brings nothing twice.
TEST_F(MenuFixture, AChoiceStillOnItsWayIsCarriedOutOrDroppedOnDemand) {
  Open();
  SceneOf(Top()).Layout();
  Hover(Top(), 7);
  SceneOf(Sub(7)).Layout();
  Click(Sub(7), 1);
  ASSERT_TRUE(Menu->ClickPending());
  Menu->CarryOutPendingClick();
  EXPECT_FALSE(Menu->ClickPending());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].ID, 802u);
  // A click made before the first message came goes with its own message, once.
  Open();
  SceneOf(Top()).Layout();
  Click(Top(), 0);
  vcl::Application.ProcessMessages();
  ASSERT_EQ(Reports.size(), 2u);
  EXPECT_EQ(Reports[1].ID, 1u);

  Open();
  SceneOf(Top()).Layout();
  Click(Top(), 2);
  ASSERT_TRUE(Menu->ClickPending());
  Menu->DropPendingClick();
  EXPECT_FALSE(Menu->ClickPending());
  vcl::Application.ProcessMessages();
  EXPECT_EQ(Reports.size(), 2u);
  // Nothing waiting: both do nothing.
  Menu->CarryOutPendingClick();
  Menu->DropPendingClick();
  EXPECT_EQ(Reports.size(), 2u);
}

// Double-clicking "Button Setting" opens the menu at the pointer on the first click; the second
// press lands on the row under it. That press and its release choose nothing: the menu stays
// for the user to see and choose from.
TEST_F(MenuFixture, ThePressEndingTheDoubleClickThatOpenedTheMenuChoosesNothing) {
  Open();
  SceneOf(Top()).Layout();
  TvgScene& scene = SceneOf(Top());
  const TvgPoint c = CentreOf(Top(), 0);
  scene.MouseMove(0, c.X, c.Y);
  scene.MouseDown(mbLeft, ssLeft | ssDouble, c.X, c.Y);
  EXPECT_EQ(Top().MenuBox()->PressedRow(), nullptr);
  scene.MouseUp(mbLeft, 0, c.X, c.Y);
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(Top().IsOpen());
  EXPECT_TRUE(Reports.empty());
  Click(Top(), 0);
  vcl::Application.ProcessMessages();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].ID, 1u);
}

// The user turned from the window (another program activated, the window moved or minimised):
// every level closes and nothing is chosen.
TEST_F(MenuFixture, TurningFromTheWindowClosesEveryLevelWithoutAChoice) {
  Open();
  SceneOf(Top()).Layout();
  Hover(Top(), 7);
  ASSERT_TRUE(Sub(7).IsOpen());
  SceneOf(Sub(7)).Layout();
  Press(Sub(7), 1);
  Scene.DismissPopups();
  EXPECT_FALSE(Menu->IsOpen());
  EXPECT_FALSE(Sub(7).IsOpen());
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(Reports.empty());
  EXPECT_FALSE(Menu->ClickPending());
}

TEST_F(MenuFixture, ReleasingOnAnotherRowClosesWithoutAReportAndRowsWithSubItemsAreNeverChosen) {
  Open();
  SceneOf(Top()).Layout();
  Press(Top(), 1);
  Release(Top(), 3);
  EXPECT_FALSE(Menu->IsOpen());
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(Reports.empty());

  Open();
  Click(Top(), 8);
  EXPECT_TRUE(Top().IsOpen());
  EXPECT_EQ(Top().MenuBox()->ItemIndex(), -1);
  EXPECT_EQ(Top().ItemIndex(), -1);
  vcl::Application.ProcessMessages();
  EXPECT_TRUE(Reports.empty());
}

TEST_F(MenuFixture, AnItemsOwnHandlerTakesTheClickWithTheFunctionBuffer) {
  kovra::TkxFunctionManager functions;
  const uint8_t bytes[] = {1, 2, 3};
  functions.Items().Add()->SetBuffer(bytes, sizeof bytes);
  Menu->FunctionManager = &functions;
  std::vector<TReport> own;
  Top().Items(4)->OnClick = [&](TkxMenuItemEx* ASender, void* ABuffer, int32_t ASize) {
    own.push_back({ASender->Name, ASender->ItemID(), ABuffer, ASize});
  };
  Open();
  SceneOf(Top()).Layout();
  Click(Top(), 4);
  vcl::Application.ProcessMessages();
  ASSERT_EQ(own.size(), 1u);
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(own[0].Buffer, functions.Items().Items(0)->BufferPointer());
  EXPECT_EQ(own[0].Size, 3);
  // Every other item reports through the menu, with the same buffer.
  Open();
  Click(Top(), 0);
  vcl::Application.ProcessMessages();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Buffer, functions.Items().Items(0)->BufferPointer());
  Menu->FunctionManager = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The selected-ID mark

TEST_F(MenuFixture, TheSelectedIDMarkSelectsItsRowAndIsSharedUntilAMenuIsCreated) {
  struct {
    int64_t Mark;
    int Selected;
  } cases[] = {{5, 4}, {13, 12}, {(int64_t{1} << 32) + 5, -1}, {-5, -1}, {8, -1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.Mark);
    Menu->CloseMenu();
    Top().SetItemIndex(-1);
    Menu->ShowMainMenu(c.Mark, Target, vgPlacementMouse);
    EXPECT_EQ(TkxMenuEx::SelectedIDMark(), c.Mark);
    EXPECT_EQ(Top().MenuBox()->ItemIndex(), c.Selected);
    for (int i = 0; i < Top().RowCount(); ++i) {
      EXPECT_EQ(Top().Row(i)->IsSelected(), i == c.Selected) << i;
      // The selected row shows the check mark, since the menu asks for it.
      EXPECT_EQ(Top().Row(i)->CheckMark()->Visible(), i == c.Selected) << i;
    }
  }
  // The mark reaches sub-menus too: the Copy row of Basic.
  Menu->ShowMainMenu(802, Target, vgPlacementMouse);
  SceneOf(Top()).Layout();
  Hover(Top(), 7);
  EXPECT_EQ(Sub(7).MenuBox()->ItemIndex(), 1);
  SceneOf(Sub(7)).Layout();
  EXPECT_EQ(Sub(7).MenuBox()->DownShow()->AbsoluteRect(), Sub(7).Row(1)->AbsoluteRect());
  // Any new menu starts the mark over.
  TkxMenuEx other;
  EXPECT_EQ(TkxMenuEx::SelectedIDMark(), 0);
}

// ---------------------------------------------------------------------------------------------
// Width and height rules

TEST_F(MenuFixture, PopupSizesFollowTheParameterMode) {
  TkxMenuItemsEx& basic = Sub(7);
  Open();
  SceneOf(Top()).Layout();
  Hover(Top(), 7);
  const float firstWidth = basic.Popup()->Width();
  Menu->CloseMenu();

  // Rows never lower than 20 when they follow the menu; exactly the set's height in own mode.
  Menu->Parameters().ItemHeight = 12;
  TkxMenuItemsEx& media = Sub(9);
  media.Parameters().ItemHeight = 12;
  media.UseParentParameter = false;
  media.Parameters().ItemAutoSize = false;
  media.Parameters().ItemWidth = 140;
  media.Parameters().BGMargins = {3, 4, 5, 6};
  Open();
  SceneOf(Top()).Layout();
  Hover(Top(), 9);
  ASSERT_TRUE(media.IsOpen());
  EXPECT_FLOAT_EQ(media.Row(0)->Height(), 12);
  EXPECT_FLOAT_EQ(media.Popup()->Height(), 7 * 12 + 5 + 4 + 6);
  EXPECT_FLOAT_EQ(media.Popup()->Width(), 140 + 3 + 5);
  Menu->CloseMenu();

  // Rows made earlier keep their heights; rows added later take the new one; surplus goes.
  basic.Add()->Caption = "Undo";
  Open();
  SceneOf(Top()).Layout();
  Hover(Top(), 7);
  ASSERT_EQ(basic.RowCount(), 9);
  EXPECT_FLOAT_EQ(basic.Row(0)->Height(), 25);
  EXPECT_FLOAT_EQ(basic.Row(8)->Height(), 20);
  EXPECT_EQ(basic.Row(8)->Text(), "Undo");
  EXPECT_FLOAT_EQ(basic.Popup()->Height(), 8 * 25 + 20 + 5);
  // "Select All" is still the longest.
  EXPECT_FLOAT_EQ(basic.Popup()->Width(), firstWidth);
  Menu->CloseMenu();
  basic.Delete(8);
  basic.Delete(7);
  Open();
  SceneOf(Top()).Layout();
  Hover(Top(), 7);
  ASSERT_EQ(basic.RowCount(), 7);
  EXPECT_EQ(basic.Row(6)->Text(), "Print");
  EXPECT_FLOAT_EQ(basic.Popup()->Height(), 7 * 25 + 5);
  Menu->CloseMenu();

  // Fixed sizes win.
  Menu->Parameters().CustomWidth = 222;
  Menu->Parameters().CustomHeight = 111;
  Open();
  EXPECT_FLOAT_EQ(Top().Popup()->Width(), 222);
  EXPECT_FLOAT_EQ(Top().Popup()->Height(), 111);
}

TEST_F(MenuFixture, CaptionLengthsAndEmptyCollections) {
  TkxMenuEx menu;
  menu.UseCustomMenuParams = true;
  menu.Parameters().BGMargins = {0, 2, 0, 3};
  // Without captions of two characters or more the width stays as it was.
  menu.Items().Add()->Caption = "A";
  menu.ShowMainMenu(Target, vgPlacementBottom);
  EXPECT_FLOAT_EQ(menu.Items().Popup()->Width(), 100);
  EXPECT_FLOAT_EQ(menu.Items().Popup()->Height(), 30 + 5 + 2 + 3);
  menu.CloseMenu();
  // The longest caption is the one with the most characters, not bytes.
  menu.Items().Delete(0);
  menu.Items().Add()->Caption = "\xC3\x84\xC3\x84\xC3\x84";
  menu.Items().Add()->Caption = "abcd";
  menu.ShowMainMenu(Target, vgPlacementBottom);
  const float width = menu.Items().Popup()->Width();
  EXPECT_FLOAT_EQ(width, menu.Items().Row(1)->TextWidth("abcd") + 100);
  menu.CloseMenu();
  // An empty collection: height 5 and the margins; the width it had.
  menu.Items().Clear();
  menu.ShowMainMenu(Target, vgPlacementBottom);
  EXPECT_FLOAT_EQ(menu.Items().Popup()->Height(), 5 + 2 + 3);
  EXPECT_FLOAT_EQ(menu.Items().Popup()->Width(), width);
  EXPECT_EQ(menu.Items().RowCount(), 0);
  menu.CloseMenu();
}

// ---------------------------------------------------------------------------------------------
// Keys

TEST_F(MenuFixture, KeysMoveTheSelectionAndReturnAndEscapeEndTheMenu) {
  Open();
  TkxMenuBox* box = Top().MenuBox();
  struct {
    uint16_t Key;
    char32_t Char;
    int Expected;
  } steps[] = {
      {vgKeyDown, 0, 0},  {vgKeyDown, 0, 1},    {vgKeyUp, 0, 0},       {vgKeyUp, 0, 0},
      {vgKeyEnd, 0, 12},  {vgKeyDown, 0, 12},   {vgKeyHome, 0, 0},     {vgKeyRight, 0, 1},
      {vgKeyLeft, 0, 0},  {0, U'w', 10},        {0, U'D', 12},         {0, U'z', 12},
      {0, U'b', 3},  // "Backward" comes before "Basic"
      {vgKeyDown, 0, 4},  {vgKeyDown, 0, 5},    {vgKeyDown, 0, 6},
      {vgKeyDown, 0, -1},  // "Basic" opens a sub-menu: never left selected
  };
  for (auto s : steps) {
    uint16_t key = s.Key;
    char32_t ch = s.Char;
    Scene.KeyDown(key, ch, 0);
    EXPECT_EQ(box->ItemIndex(), s.Expected) << s.Key << " " << static_cast<int>(s.Char);
    EXPECT_EQ(key, 0) << "the box takes the key";
  }
  Key(Top(), vgKeyHome);
  Key(Top(), vgKeyDown);
  Key(Top(), vgKeyReturn);
  EXPECT_FALSE(Menu->IsOpen());
  vcl::Application.ProcessMessages();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].ID, 2u);

  // Escape closes the newest level; the keys go on to the level below.
  Open();
  SceneOf(Top()).Layout();
  Hover(Top(), 9);
  ASSERT_TRUE(Sub(9).IsOpen());
  Key(Sub(9), vgKeyEscape);
  EXPECT_FALSE(Sub(9).IsOpen());
  EXPECT_TRUE(Top().IsOpen());
  Key(Top(), vgKeyHome);
  EXPECT_EQ(Top().MenuBox()->ItemIndex(), 0);
  Key(Top(), vgKeyEscape);
  EXPECT_FALSE(Menu->IsOpen());
  vcl::Application.ProcessMessages();
  EXPECT_EQ(Reports.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Highlights and the box on its own

TEST_F(MenuFixture, HighlightsFollowPointerPressAndSelection) {
  Open();
  SceneOf(Top()).Layout();
  TkxMenuBox* box = Top().MenuBox();
  Hover(Top(), 3);
  EXPECT_EQ(box->OverShow()->AbsoluteRect(), Top().Row(3)->AbsoluteRect());
  EXPECT_FALSE(box->DownShow()->Visible());
  // Every other row carries a plain highlight.
  size_t shown = 0;
  for (auto* copy : box->NormalShows()) shown += copy->Visible();
  EXPECT_EQ(shown, 12u);
  Press(Top(), 3);
  EXPECT_FALSE(box->OverShow()->Visible());
  EXPECT_EQ(box->DownShow()->AbsoluteRect(), Top().Row(3)->AbsoluteRect());
  // With several rows selected only the last carries the down highlight.
  SceneOf(Top()).CancelMode();
  box->ForgetPointer();
  box->SelectAll();
  EXPECT_EQ(box->DownShow()->AbsoluteRect(), Top().Row(12)->AbsoluteRect());
  shown = 0;
  for (auto* copy : box->NormalShows()) shown += copy->Visible();
  EXPECT_EQ(shown, 12u);
}

TEST_F(MenuFixture, MenuBoxOnItsOwn) {
  auto* box = Root->Add<TkxMenuBox>();
  box->SetBounds(0, 0, 200, 300);
  Scene.Layout();
  // No rows: keys change nothing and pass on, the data value is empty and writing it does nothing.
  uint16_t key = vgKeyDown;
  char32_t ch = 0;
  box->KeyDown(key, ch, 0);
  EXPECT_EQ(key, vgKeyDown);
  EXPECT_EQ(box->ItemIndex(), -1);
  box->SetData("lost");
  EXPECT_EQ(box->Data(), "");
  // Rows of 25 and 40 without padding: 65 of content, stacked.
  TkxMenuBoxItem* a = box->AddRow();
  TkxMenuBoxItem* b = box->AddRow();
  a->SetText("First");
  b->SetText("Second");
  a->SetHeight(25);
  b->SetHeight(40);
  Scene.Layout();
  box->LayoutRows();
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 65);
  EXPECT_FLOAT_EQ(b->Y(), 25);
  EXPECT_FLOAT_EQ(a->Width(), 200);
  // With no row selected the data value stays unwritten; with one it is that row's text.
  box->SetData("lost");
  EXPECT_EQ(a->Text(), "First");
  EXPECT_EQ(b->Text(), "Second");
  box->SetItemIndex(1);
  EXPECT_TRUE(b->IsSelected());
  box->SetData("Other");
  EXPECT_EQ(b->Text(), "Other");
  EXPECT_EQ(box->Data(), "Other");
  // Unselecting the selected row clears the index; a row removed above it moves it up.
  b->SetIsSelected(false);
  EXPECT_EQ(box->ItemIndex(), -1);
  box->SetItemIndex(1);
  box->RemoveRow(a);
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_TRUE(box->Selected() == b);
  box->SetItemWidth(90);
  EXPECT_FLOAT_EQ(b->Width(), 90);
}

// ---------------------------------------------------------------------------------------------
// What the menu survives

TEST_F(MenuFixture, BadArgumentsAndHandlersThatEndTheMenuRaiseNoFault) {
  // No target, or a target outside any scene: nothing opens.
  Menu->ShowMainMenu(nullptr, vgPlacementMouse);
  Menu->ShowMainMenu(7, nullptr, vgPlacementMouse);
  TvgButton loose;
  Menu->ShowMainMenu(&loose, vgPlacementMouse);
  EXPECT_FALSE(Menu->IsOpen());

  // A function index past the manager's functions: the click is reported without a buffer.
  kovra::TkxFunctionManager functions;
  Menu->FunctionManager = &functions;
  Menu->FunctionItemIndex = 3;
  Open();
  SceneOf(Top()).Layout();
  Click(Top(), 0);
  vcl::Application.ProcessMessages();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Buffer, nullptr);
  EXPECT_EQ(Reports[0].Size, 0);
  Menu->FunctionManager = nullptr;
  // A buffer size a signed 32-bit count cannot hold is not passed on as a negative size.
  EXPECT_EQ(kovra::ClickBufferSize(0x7FFFFFFFu), 0x7FFFFFFF);
  EXPECT_EQ(kovra::ClickBufferSize(0x80000000u), -1);
  EXPECT_EQ(kovra::ClickBufferSize(0xFFFFFFFFu), -1);

  // A language change between the release and the report finds the menu closed; the report
  // follows it.
  vcl::TFormPtr<vcl::TForm> form = vcl::MakeForm<vcl::TForm>();
  constexpr uint32_t kLanguageChanged = 7037;
  std::vector<std::string> order;
  form->SetMessageHandler(kLanguageChanged, [&](vcl::TMessage&) {
    order.push_back(Menu->IsOpen() ? "language, menu open" : "language");
    SetSceneTranslator([](const std::string& AText) { return AText; });
  });
  auto reportAll = Menu->OnItemsClick;
  Menu->OnItemsClick = [&](TkxMenuItemEx*, const std::string&, uint32_t, void*, int32_t) { order.push_back("report"); };
  Open();
  SceneOf(Top()).Layout();
  Press(Top(), 2);
  form->PostMessage(kLanguageChanged);
  Release(Top(), 2);
  vcl::Application.ProcessMessages();
  SetSceneTranslator(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"language", "report"}));
  Menu->OnItemsClick = reportAll;

  // The program is told to close between the click and the report: the menu goes first, the
  // report with it, and nothing runs on a menu that is gone.
  constexpr uint32_t kConfigClose = 7036;
  form->SetMessageHandler(kConfigClose, [this](vcl::TMessage&) { Menu.reset(); });
  Reports.clear();
  Open();
  SceneOf(Top()).Layout();
  Press(Top(), 2);
  form->PostMessage(kConfigClose);
  Release(Top(), 2);
  vcl::Application.ProcessMessages();
  vcl::Application.ProcessMessages();
  EXPECT_EQ(Menu, nullptr);
  EXPECT_TRUE(Reports.empty());
}

TEST_F(MenuFixture, AHandlerThatRunsAModalLoopOrDestroysTheMenuRunsOutsideThePopup) {
  // The report comes after the popup's mouse-up has returned: a handler may pump messages, open
  // the menu again or free it.
  int reports = 0;
  Menu->OnItemsClick = [&](TkxMenuItemEx*, const std::string&, uint32_t AID, void*, int32_t) {
    ++reports;
    EXPECT_FALSE(Menu->IsOpen());
    vcl::Application.ProcessMessages();
    if (AID == 1) Open();
    else Menu.reset();
  };
  Open();
  SceneOf(Top()).Layout();
  Click(Top(), 0);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(reports, 1);
  ASSERT_TRUE(Menu);
  EXPECT_TRUE(Top().IsOpen());
  SceneOf(Top()).Layout();
  Click(Top(), 1);
  vcl::Application.ProcessMessages();
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(Menu, nullptr);
}

}  // namespace
