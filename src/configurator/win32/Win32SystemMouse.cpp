#include "configurator/win32/Win32SystemMouse.h"

#include <windows.h>

namespace kovra {
namespace {

// Each value is written to the user's profile and broadcast to every top-level window, which
// is why the three of Apply run on a worker: a window that is slow to answer holds the call.
constexpr UINT SpiStoreAndTell = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;

class TWin32SystemMouse final : public ISystemMouse {
 public:
  void SetDoubleClickTime(uint32_t AMilliseconds) override { ::SetDoubleClickTime(AMilliseconds); }

  void SetMouseAcceleration(const int32_t (&AThresholdsAndAcceleration)[3]) override {
    int values[3] = {AThresholdsAndAcceleration[0], AThresholdsAndAcceleration[1], AThresholdsAndAcceleration[2]};
    SystemParametersInfoW(SPI_SETMOUSE, 0, values, SpiStoreAndTell);
  }

  void SetMouseSpeed(int32_t ASpeed) override {
    // Windows takes the speed from the pointer argument itself (the value, not an address);
    // Wine 8 reads it from the first argument instead. Passing it in both works on either.
    SystemParametersInfoW(SPI_SETMOUSESPEED, static_cast<UINT>(ASpeed),
                          reinterpret_cast<PVOID>(static_cast<INT_PTR>(ASpeed)), SpiStoreAndTell);
  }

  void SetWheelScrollLines(int32_t ALines) override {
    UINT lines = static_cast<UINT>(ALines);
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, lines, &lines, SpiStoreAndTell);
  }
};

}  // namespace

ISystemMouse& Win32SystemMouse() {
  static TWin32SystemMouse instance;
  return instance;
}

}  // namespace kovra
