#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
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
  EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == topWindow; }, 3000)) << "the menu has the keyboard";
  EXPECT_EQ(GetFocus(), topWindow);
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

  // The report arrives from the message loop, soon after the release.
  LeftClick();
  ASSERT_TRUE(PumpUntil([&] { return !reports.empty(); }, 2000))
      << "no report" << (menu.IsOpen() ? " (the menu is still open)" : " (the menu closed)");
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(reports, std::vector<uint32_t>{802});
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(VisiblePopupWindows(), 0);
  EXPECT_EQ(basic.ItemIndex(), 1);
  EXPECT_EQ(top.ItemIndex(), -1);

  // Escape from the keyboard closes an open menu without a report.
  menu.ShowMainMenu(target, vgPlacementMouse);
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == WindowOf(top); }, 3000));
  keybd_event(VK_ESCAPE, 0, 0, 0);
  keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
  EXPECT_TRUE(PumpUntil([&] { return !menu.IsOpen(); }, 3000));
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(VisiblePopupWindows(), 0);
}

}  // namespace
