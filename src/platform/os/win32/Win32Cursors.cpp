#include <windows.h>

#include "platform/os/Cursors.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

// OCR_NORMAL without pulling in the OEM resource block of the headers.
constexpr DWORD OcrNormal = 32512;

class TWin32Cursors final : public ICursors {
 public:
  TCursorHandle LoadCursorFile(const std::string& APath) override {
    const std::wstring path = Widen(APath);
    return reinterpret_cast<TCursorHandle>(LoadCursorFromFileW(path.c_str()));
  }
  void DestroyCursor(TCursorHandle ACursor) override {
    if (ACursor) ::DestroyCursor(reinterpret_cast<HCURSOR>(ACursor));
  }
  bool SetSystemArrowCursor(TCursorHandle ACursor) override {
    return ACursor && SetSystemCursor(reinterpret_cast<HCURSOR>(ACursor), OcrNormal);
  }
  bool RestoreSystemCursors() override {
    return SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  }
};

}  // namespace

ICursors& Win32Cursors() {
  static TWin32Cursors instance;
  return instance;
}

}  // namespace os
