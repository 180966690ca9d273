#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "components/kxMenuEx.h"
#include "configurator/MouseSettingMenuSkin.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"

using namespace vg;
using kovra::TkxMenuEx;
using kovra::TkxMenuItemEx;
using kovra::TkxMenuItemsEx;

namespace {

// Serves the thread's queue until ADone holds or the time is up.
bool PumpUntil(const std::function<bool()>& ADone, DWORD AMilliseconds) {
  const ULONGLONG end = GetTickCount64() + AMilliseconds;
  MSG msg;
  for (;;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (ADone()) return true;
    if (GetTickCount64() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// The pointer, moved through the system's input queue as a user's hand moves it.
void MoveTo(TvgPoint AScreen) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>(std::lround(AScreen.X * 65535.0 / (w - 1)));
  in.mi.dy = static_cast<LONG>(std::lround(AScreen.Y * 65535.0 / (h - 1)));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof(INPUT));
}

void LeftClick() {
  INPUT in[2]{};
  for (INPUT& i : in) i.type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

HWND WindowOf(TkxMenuItemsEx& AItems) {
  if (!AItems.Popup() || !AItems.Popup()->PopupScene()) return nullptr;
  return static_cast<TvgSceneWindow*>(AItems.Popup()->PopupScene()->Host())->Handle();
}

TvgPoint ScreenCentre(TkxMenuItemsEx& AItems, int ARow) {
  TvgScene* scene = AItems.Popup()->PopupScene();
  scene->Layout();
  return scene->Host()->ClientToScreen(AItems.Row(ARow)->AbsoluteRect().Center());
}

// A named callback, not a lambda: the 32-bit build needs the system's calling convention.
BOOL CALLBACK CountVisiblePopup(HWND AWnd, LPARAM AParam) {
  wchar_t name[64] = {};
  GetClassNameW(AWnd, name, 64);
  if (std::wstring(name) == L"TvgPopupWindow" && IsWindowVisible(AWnd)) ++*reinterpret_cast<int*>(AParam);
  return TRUE;
}

// Visible popup windows of this thread.
int VisiblePopupWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountVisiblePopup, reinterpret_cast<LPARAM>(&count));
  return count;
}

TEST(KxMenuExWinTest, TheRealPointerOpensASubMenuAndChoosesAnItem) {
  ASSERT_TRUE(InitGdiPlus());
  TvgResources styles;
  kovra::skin::BuildMenuStyles(styles);
  TvgScene scene;
  scene.SetSize(420, 300);
  scene.SetStyle(&styles);
  auto* root = scene.CreateRoot<TvgBackground>();
  root->Fill = TvgBrush::Solid(0xFF1C1F24);
  auto* target = root->Add<TvgButton>();
  target->SetBounds(48, 25, 176, 28);
  target->SetText("Button Setting");

  TvgWindowOptions options;
  options.ClassName = "TkxMenuExWinTestWindow";
  options.X = 60;
  options.Y = 60;
  options.Width = 420;
  options.Height = 300;
  TvgSceneWindow window(scene, options);
  window.Show();
  SetForegroundWindow(window.Handle());

  // The configurator's menu.
  TkxMenuEx menu;
  menu.UseCustomMenuParams = true;
  kovra::skin::SetFunctionMenuParameters(menu.Parameters());
  for (const char* c : {"Click", "Right Click", "Middle Click", "Backward", "Forward", "Single Key", "Combo Key",
                        "Basic", "Advanced", "Media", "Wheel Up", "Wheel Down", "Disable"})
    menu.Items().Add()->Caption = c;
  for (const char* c : {"Cut", "Copy", "Paste", "Select All", "Find", "New", "Print", "Save"})
    menu.Items().Items(7)->SubItems().Add()->Caption = c;
  for (const char* c : {"Switch Window", "Close Window", "Open Explorer", "Run", "Show Desktop", "Lock PC"})
    menu.Items().Items(8)->SubItems().Add()->Caption = c;
  for (const char* c : {"Play/Pause", "Stop", "Previous", "Next", "Volume Up", "Volume Down", "Mute"})
    menu.Items().Items(9)->SubItems().Add()->Caption = c;
  std::vector<uint32_t> reports;
  menu.OnItemsClick = [&](TkxMenuItemEx*, const std::string&, uint32_t AID, void*, int32_t) {
    reports.push_back(AID);
  };
  TkxMenuItemsEx& top = menu.Items();
  TkxMenuItemsEx& basic = menu.Items().Items(7)->SubItems();

  // Opened at the pointer, over the window.
  MoveTo({180, 110});
  PumpUntil([] { return false; }, 200);
  menu.ShowMainMenu(target, vgPlacementMouse);
  ASSERT_TRUE(top.IsOpen());
  const HWND topWindow = WindowOf(top);
  ASSERT_NE(topWindow, nullptr);
  // The window keeps the keyboard and passes it on: a menu window is never activated.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(GetForegroundWindow(), window.Handle());
  RECT wr{};
  GetWindowRect(topWindow, &wr);
  EXPECT_EQ(wr.bottom - wr.top, 13 * 25 + 5);

  // Over "Basic": its sub-menu opens at the right edge of the row.
  MoveTo(ScreenCentre(top, 7));
  ASSERT_TRUE(PumpUntil([&] { return basic.IsOpen(); }, 3000)) << "hovering Basic opened nothing";
  RECT sr{};
  GetWindowRect(WindowOf(basic), &sr);
  EXPECT_NEAR(sr.left, wr.right, 1);
  EXPECT_NEAR(sr.top, wr.top + 7 * 25, 1);

  // Over "Copy", and (for a look at it) held there a while when asked.
  MoveTo(ScreenCentre(basic, 1));
  EXPECT_TRUE(PumpUntil([&] { return basic.MenuBox()->HoveredRow() == basic.Row(1); }, 3000));
  if (const char* hold = std::getenv("KOVRA_MENU_HOLD_MS")) PumpUntil([] { return false; }, std::atoi(hold));

  // The report arrives from the message loop at once after the release, and the windows are gone
  // by then: hiding a menu window never waits (under Wine it would for an activated one).
  const ULONGLONG clicked = GetTickCount64();
  LeftClick();
  ASSERT_TRUE(PumpUntil([&] { return !reports.empty(); }, 2000))
      << "no report" << (menu.IsOpen() ? " (the menu is still open)" : " (the menu closed)");
  EXPECT_LT(GetTickCount64() - clicked, 1000u) << "the choice waited";
  EXPECT_EQ(VisiblePopupWindows(), 0);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(reports, std::vector<uint32_t>{802});
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(basic.ItemIndex(), 1);
  EXPECT_EQ(top.ItemIndex(), -1);

  // Escape from the keyboard closes an open menu without a report.
  menu.ShowMainMenu(target, vgPlacementMouse);
  ASSERT_TRUE(top.IsOpen());
  keybd_event(VK_ESCAPE, 0, 0, 0);
  keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
  EXPECT_TRUE(PumpUntil([&] { return !menu.IsOpen(); }, 3000));
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(VisiblePopupWindows(), 0);
}

// The window a menu test opens menus over: a scene window with "Button Setting" that opens the
// configurator's menu at the pointer when clicked, as the configurator does.
struct TMenuWindow {
  TvgResources Styles;
  TvgScene Scene;
  std::unique_ptr<TvgSceneWindow> Window;
  TkxMenuEx Menu;
  TvgButton* Target = nullptr;
  std::vector<uint32_t> Reports;

  TMenuWindow() {
    kovra::skin::BuildMenuStyles(Styles);
    Scene.SetSize(420, 300);
    Scene.SetStyle(&Styles);
    auto* root = Scene.CreateRoot<TvgBackground>();
    root->Fill = TvgBrush::Solid(0xFF1C1F24);
    Target = root->Add<TvgButton>();
    Target->SetBounds(48, 25, 176, 28);
    Target->SetText("Button Setting");
    Target->OnClick = [this](TvgObject*) { Menu.ShowMainMenu(Target, vgPlacementMouse); };
    TvgWindowOptions options;
    options.ClassName = "TkxMenuExWinTestWindow";
    options.X = 60;
    options.Y = 60;
    options.Width = 420;
    options.Height = 300;
    Window = std::make_unique<TvgSceneWindow>(Scene, options);
    Window->Show();
    SetForegroundWindow(Window->Handle());
    Menu.UseCustomMenuParams = true;
    kovra::skin::SetFunctionMenuParameters(Menu.Parameters());
    for (const char* c : {"Click", "Right Click", "Middle Click", "Backward", "Forward", "Single Key", "Combo Key",
                          "Basic", "Advanced", "Media", "Wheel Up", "Wheel Down", "Disable"})
      Menu.Items().Add()->Caption = c;
    for (const char* c : {"Cut", "Copy", "Paste"}) Menu.Items().Items(7)->SubItems().Add()->Caption = c;
    Menu.OnItemsClick = [this](TkxMenuItemEx*, const std::string&, uint32_t AID, void*, int32_t) {
      Reports.push_back(AID);
    };
  }
  ~TMenuWindow() { Menu.CloseMenu(); }
  TvgPoint TargetCentre() {
    Scene.Layout();
    return Window->ClientToScreen(Target->AbsoluteRect().Center());
  }
};

// A double-click on "Button Setting": the first click opens the menu with "Click" under the
// pointer, the second press lands on it. It chooses nothing; the menu stays for the user.
TEST(KxMenuExWinTest, TheSecondPressOfTheDoubleClickThatOpenedTheMenuChoosesNothing) {
  ASSERT_TRUE(InitGdiPlus());
  TMenuWindow w;
  MoveTo(w.TargetCentre());
  PumpUntil([] { return false; }, 300);
  LeftClick();
  ASSERT_TRUE(PumpUntil([&] { return w.Menu.Items().IsOpen(); }, 2000)) << "the first click opened nothing";
  LeftClick();
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(w.Menu.Items().IsOpen());
  EXPECT_TRUE(w.Reports.empty());
  // A click of the user's own, later, chooses the row.
  PumpUntil([] { return false; }, GetDoubleClickTime() + 100);
  LeftClick();
  EXPECT_TRUE(PumpUntil([&] { return !w.Reports.empty(); }, 2000));
  EXPECT_EQ(w.Reports, std::vector<uint32_t>{1});
}

// Another program's window activated, the window moved or minimised: every level of the menu
// closes without a choice.
TEST(KxMenuExWinTest, TheMenuClosesWhenTheUserTurnsFromTheWindow) {
  ASSERT_TRUE(InitGdiPlus());
  TMenuWindow w;
  auto openBoth = [&] {
    w.Menu.ShowMainMenu(w.Target, vgPlacementMouse);
    w.Menu.Items().RowHovered(7);
    return w.Menu.Items().Items(7)->SubItems().IsOpen() && VisiblePopupWindows() == 2;
  };

  // Another thread's window stands for another program: activating it deactivates ours.
  ASSERT_TRUE(openBoth());
  HWND other = nullptr;
  std::thread thread([&] {
    other = CreateWindowExW(0, L"STATIC", L"other program", WS_POPUP | WS_VISIBLE, 500, 500, 80, 40, nullptr, nullptr,
                            nullptr, nullptr);
    SetForegroundWindow(other);
    MSG msg;
    const ULONGLONG end = GetTickCount64() + 1500;
    while (GetTickCount64() < end) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(10);
    }
    DestroyWindow(other);
  });
  EXPECT_TRUE(PumpUntil([&] { return !w.Menu.IsOpen(); }, 3000)) << "still open after another program was activated";
  thread.join();
  EXPECT_EQ(VisiblePopupWindows(), 0);

  ASSERT_TRUE(openBoth());
  SetWindowPos(w.Window->Handle(), nullptr, 90, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] { return !w.Menu.IsOpen(); }, 1000)) << "still open after the window moved";

  ASSERT_TRUE(openBoth());
  ShowWindow(w.Window->Handle(), SW_MINIMIZE);
  EXPECT_TRUE(PumpUntil([&] { return !w.Menu.IsOpen(); }, 1000)) << "still open after the window was minimised";
  EXPECT_EQ(VisiblePopupWindows(), 0);
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(w.Reports.empty());
}

}  // namespace
