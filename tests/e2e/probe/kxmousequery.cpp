// The end-to-end reader of the system's pointer settings, as another program sees them.
// Console program:
//
//   kxmousequery                          print "dblclick N", "speed N", "wheel N",
//                                         "mouse T1 T2 A" and "style N" (the pointer style of
//                                         the stored profile), one a line
//   kxmousequery wait MS NAME VALUE...    wait until every NAME (dblclick, speed, wheel, style)
//                                         reads VALUE; exit 0 then, 1 at the time-out; prints
//                                         the values last read
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "shared/pubunit_kovra.h"

namespace {

std::map<std::wstring, long> Read() {
  std::map<std::wstring, long> values;
  values[L"dblclick"] = static_cast<long>(GetDoubleClickTime());
  int speed = 0;
  SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0);
  values[L"speed"] = speed;
  UINT lines = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  values[L"wheel"] = static_cast<long>(lines);
  int mouse[3] = {0, 0, 0};
  SystemParametersInfoW(SPI_GETMOUSE, 0, mouse, 0);
  values[L"mouse1"] = mouse[0];
  values[L"mouse2"] = mouse[1];
  values[L"mouse3"] = mouse[2];
  values[L"style"] = -1;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\KovraAdvMouseDriverNL", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    std::vector<BYTE> image(sizeof(kovra::TMouseProfileInfoEx));
    DWORD size = static_cast<DWORD>(image.size());
    if (RegQueryValueExW(key, L"KovraMultiTouchMouseProfile1.PFX", nullptr, nullptr, image.data(), &size) ==
            ERROR_SUCCESS &&
        size == image.size()) {
      const auto* profile = reinterpret_cast<const kovra::TMouseProfileInfoEx*>(image.data());
      values[L"style"] = profile->ReservedData.IntegerData[0];
    }
    RegCloseKey(key);
  }
  return values;
}

void Print(const std::map<std::wstring, long>& AValues) {
  std::printf("dblclick %ld\nspeed %ld\nwheel %ld\nmouse %ld %ld %ld\nstyle %ld\n", AValues.at(L"dblclick"),
              AValues.at(L"speed"), AValues.at(L"wheel"), AValues.at(L"mouse1"), AValues.at(L"mouse2"),
              AValues.at(L"mouse3"), AValues.at(L"style"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    Print(Read());
    return 0;
  }
  if (std::wstring(argv[1]) != L"wait" || argc < 5 || (argc - 3) % 2 != 0) {
    std::fprintf(stderr, "usage: kxmousequery [wait MS NAME VALUE...]\n");
    return 2;
  }
  const DWORD limit = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const DWORD start = GetTickCount();
  for (;;) {
    const std::map<std::wstring, long> values = Read();
    bool all = true;
    for (int i = 3; i + 1 < argc; i += 2) {
      const auto found = values.find(argv[i]);
      if (found == values.end() || found->second != std::wcstol(argv[i + 1], nullptr, 10)) all = false;
    }
    if (all || GetTickCount() - start >= limit) {
      Print(values);
      return all ? 0 : 1;
    }
    Sleep(50);
  }
}
