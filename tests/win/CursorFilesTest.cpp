// The pointer styles' files as the build put them beside the programs, opened the way the
// programs open them: each cursor by the system's cursor loader, each picture by GDI+.
#include <gtest/gtest.h>
#include <windows.h>
// GDI+'s headers use min and max unqualified, which NOMINMAX takes away.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "shared/DMUnit.h"

namespace {

using kovra::CustomCursorCount;
using kovra::CustomCursors;

std::string CursorFolder() { return os::ProgramFolder() + "images\\cursors\\"; }

// Where the description puts the tip, in units of the 32-px cursor. The sources are read from
// the checkout this test was built from (the host's root is Wine's drive Z:).
bool TipOf(const std::string& AName, float& AX, float& AY) {
  std::string here = __FILE__;
  std::replace(here.begin(), here.end(), '\\', '/');
  const std::string root = here.substr(0, here.rfind("/tests/win/"));
  std::ifstream in((root[0] == '/' ? "Z:" : "") + root + "/data/cursors/pointers/" + AName + ".txt");
  if (!in) return false;
  AX = AY = 1.5f;  // the descriptions' default
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    if (words >> key && key == "tip") words >> AX >> AY;
  }
  return true;
}

struct TLoaded {
  int Size = 0;
  int HotspotX = -1, HotspotY = -1;
};

TLoaded Inspect(HCURSOR ACursor) {
  TLoaded r;
  ICONINFO info{};
  if (!GetIconInfo(ACursor, &info)) return r;
  BITMAP bm{};
  // A cursor with colour has both planes; the mask alone is twice as tall.
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) r.Size = bm.bmWidth;
  else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bm, &bm)) r.Size = bm.bmWidth;
  r.HotspotX = static_cast<int>(info.xHotspot);
  r.HotspotY = static_cast<int>(info.yHotspot);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return r;
}

TEST(CursorFilesTest, EveryStyleLoadsAsACursorWithItsHotspotOnTheTip) {
  for (int k = 1; k <= CustomCursorCount; ++k) {
    const std::string name = CustomCursors[k - 1].CursorName;
    SCOPED_TRACE(name);
    float tipX = 0, tipY = 0;
    ASSERT_TRUE(TipOf(name, tipX, tipY)) << "no description for " << name;
    const std::wstring file = os::Widen(CursorFolder() + name + ".cur");
    // As the data module loads it (the system's cursor size), and at the larger size it holds.
    HCURSOR standard = LoadCursorFromFileW(file.c_str());
    ASSERT_NE(standard, nullptr) << "error " << GetLastError();
    HCURSOR large = static_cast<HCURSOR>(LoadImageW(nullptr, file.c_str(), IMAGE_CURSOR, 48, 48, LR_LOADFROMFILE));
    ASSERT_NE(large, nullptr) << "error " << GetLastError();
    for (const TLoaded& c : {Inspect(standard), Inspect(large)}) {
      ASSERT_TRUE(c.Size == 32 || c.Size == 48) << c.Size;
      EXPECT_EQ(c.HotspotX, static_cast<int>(std::floor(tipX * c.Size / 32))) << "at " << c.Size;
      EXPECT_EQ(c.HotspotY, static_cast<int>(std::floor(tipY * c.Size / 32))) << "at " << c.Size;
    }
    EXPECT_EQ(Inspect(large).Size, 48);
    DestroyCursor(standard);
    DestroyCursor(large);
  }
}

TEST(CursorFilesTest, EveryStyleHasAPictureGdiPlusOpens) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  for (int k = 1; k <= CustomCursorCount; ++k) {
    const std::string name = CustomCursors[k - 1].CursorName;
    SCOPED_TRACE(name);
    const std::wstring file = os::Widen(CursorFolder() + "png\\" + name + ".png");
    {
      Gdiplus::Bitmap picture(file.c_str());
      ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok);
      EXPECT_EQ(picture.GetWidth(), 48u);
      EXPECT_EQ(picture.GetHeight(), 48u);
      // Fits the 50-px slot of the pointer strip, on a clear ground that lets the panel show.
      Gdiplus::Color corner, middle;
      ASSERT_EQ(picture.GetPixel(0, 0, &corner), Gdiplus::Ok);
      EXPECT_EQ(corner.GetA(), 0);
      int opaque = 0;
      for (UINT y = 0; y < 48; ++y)
        for (UINT x = 0; x < 48; ++x)
          if (picture.GetPixel(x, y, &middle) == Gdiplus::Ok && middle.GetA() == 255) ++opaque;
      EXPECT_GT(opaque, 40) << "hardly anything drawn";
    }
  }
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
