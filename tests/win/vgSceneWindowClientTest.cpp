// A scene shown in the client area of a window with a system frame (the monitor's about box):
// the window stays unlayered, WM_PAINT puts the scene on the screen and the scene follows the
// client size.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"

using namespace vg;

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

COLORREF ClientPixel(HWND AWnd, int AX, int AY) {
  HDC dc = GetDC(AWnd);
  COLORREF c = GetPixel(dc, AX, AY);
  ReleaseDC(AWnd, dc);
  return c;
}

// A framed, captioned window whose class would erase to white: any white seen in the client
// area is the system's, not the scene's.
HWND FramedWindow(int AClientWidth, int AClientHeight) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"TvgClientTestForm";
  RegisterClassW(&wc);
  const DWORD style = WS_CAPTION | WS_BORDER | WS_MINIMIZEBOX;
  RECT r{0, 0, AClientWidth, AClientHeight};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  return CreateWindowExW(0, L"TvgClientTestForm", L"client", style, 40, 40, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TEST(VgSceneWindowClientTest, PaintsTheClientAreaAndFollowsItsSize) {
  ASSERT_TRUE(InitGdiPlus());
  HWND form = FramedWindow(120, 90);
  ASSERT_NE(form, nullptr);
  {
    TvgScene scene;
    scene.Fill = TvgBrush::Solid(0xFF2040C0);
    auto* root = scene.CreateRoot<TvgBackground>();
    auto* corner = root->Add<TvgRectangle>();
    corner->SetBounds(0, 0, 40, 30);
    corner->Fill = TvgBrush::Solid(0xFFFF0000);
    corner->Stroke = TvgBrush::None();
    auto* button = root->Add<TvgButton>();
    button->SetBounds(60, 50, 50, 30);
    int clicks = 0;
    button->OnClick = [&](TvgObject*) { ++clicks; };

    TvgSceneWindow window(scene, form, TvgAttachMode::Client);
    EXPECT_FALSE(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_LAYERED) << "the frame must stay the system's";
    EXPECT_EQ(scene.Width(), 120);
    EXPECT_EQ(scene.Height(), 90);

    ShowWindow(form, SW_SHOWNA);
    scene.InvalidateAll();
    Pump();
    UpdateWindow(form);
    EXPECT_EQ(ClientPixel(form, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(form, 50, 80), RGB(0x20, 0x40, 0xC0));

    HDC dc = GetDC(form);
    EXPECT_EQ(SendMessageW(form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1)
        << "the scene covers the client area; erasing would flicker";
    ReleaseDC(form, dc);

    // Input arrives in client coordinates.
    SendMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, 60));
    SendMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(80, 60));
    EXPECT_EQ(clicks, 1);
    // Hidden under the pointer and shown again: nothing is hovered until the pointer moves.
    SendMessageW(form, WM_MOUSEMOVE, 0, MAKELPARAM(80, 60));
    EXPECT_EQ(scene.Hovered(), button);
    ShowWindow(form, SW_HIDE);
    ShowWindow(form, SW_SHOWNA);
    EXPECT_EQ(scene.Hovered(), nullptr);

    // A wider window: the scene takes the new client size and fills it.
    RECT wr{};
    GetWindowRect(form, &wr);
    SetWindowPos(form, nullptr, 0, 0, wr.right - wr.left + 80, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(scene.Width(), 200);
    EXPECT_EQ(scene.Height(), 90);
    Pump();
    UpdateWindow(form);
    EXPECT_EQ(ClientPixel(form, 180, 45), RGB(0x20, 0x40, 0xC0));

    // Minimising leaves the scene as it was.
    ShowWindow(form, SW_MINIMIZE);
    EXPECT_EQ(scene.Width(), 200);
  }
  EXPECT_TRUE(IsWindow(form)) << "the window outlives the scene";
  DestroyWindow(form);
}
