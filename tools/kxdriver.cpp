// kxdriver install|uninstall [--result FILE]: puts the mouse's filter driver onto the supported
// devices that are plugged in, or takes it off, with the package and "config.ini" beside this
// program. Prints one line and ends with 0 when done (or nothing was needed), 1 when something
// failed, 2 for a wrong command line and 3 when no supported device is present. Needs the
// rights of an administrator to change anything.
//
// With --result the exit code and the line also go to FILE (UTF-16LE without a byte-order mark,
// one per line): a program that starts this one elevated sees neither its output nor its exit
// code.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/kxStdCmd.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32DriverSetup.h"

namespace {

// The tool only installs: it opens no device, listens for no arrivals and keeps no window.
class TNoDeviceIo final : public os::IDeviceIo {
 public:
  os::TDeviceHandle Open(const std::string&, bool) override { return os::InvalidDeviceHandle; }
  void Close(os::TDeviceHandle) override {}
  uint32_t Control(os::TDeviceHandle, uint32_t, void*, uint32_t) override { return os::DeviceError::NotReady; }
  os::TOverlappedOutcome OverlappedControl(os::TDeviceHandle, uint32_t, void*, uint32_t, void*, uint32_t) override {
    return {false, 0, os::DeviceError::NotReady};
  }
  void CancelPending(os::TDeviceHandle) override {}
};

class TNoDeviceSetup final : public os::IDeviceSetup {
 public:
  bool Bind() override { return false; }
  void Release() override {}
  std::string HidGuid() override { return {}; }
  std::optional<std::vector<os::TDeviceNodeInfo>> PresentDevices(const std::string&) override { return std::nullopt; }
};

class TNoNotifications final : public os::IDeviceNotifications {
 public:
  uintptr_t RegisterInterfaceClass(uintptr_t, const std::string&) override { return 0; }
  void Unregister(uintptr_t) override {}
};

class TNoHost final : public kovra::IDeviceEventHost {
 public:
  uintptr_t AllocateHWnd(TWindowProc) override { return 0; }
  void DeallocateHWnd(uintptr_t) override {}
  void PostMessage(uintptr_t, uint32_t, uintptr_t, intptr_t) override {}
  uintptr_t StartTimer(uint32_t, std::function<void()>) override { return 0; }
  void StopTimer(uintptr_t) override {}
  void HandleException(const std::string&) override {}
};

int Usage() {
  std::fputs("usage: kxdriver install|uninstall [--result FILE]\n", stderr);
  return 2;
}

bool WriteResult(const std::string& AFile, int ACode, const std::string& ALine) {
  const std::wstring text = std::to_wstring(ACode) + L"\r\n" + os::Widen(ALine) + L"\r\n";
  std::vector<uint8_t> bytes;
  for (const wchar_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
  }
  return os::WriteWholeFile(AFile, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--result") == 0)) return Usage();
  const bool install = std::strcmp(argv[1], "install") == 0;
  if (!install && std::strcmp(argv[1], "uninstall") != 0) return Usage();
  const std::string resultFile = argc == 4 ? argv[3] : "";

  TNoDeviceIo io;
  TNoDeviceSetup setup;
  TNoNotifications notifications;
  TNoHost host;
  const kovra::TDriverInstallServices driver{os::Win32DeviceInstallSetup(), os::Win32ServiceControl(),
                                             os::Win32InstallFiles(), os::Win32ProcessRunner(),
                                             os::Win32SystemKind()};
  kovra::TDriverInstallResult result;
  try {
    kovra::TkxSTDCommand command(nullptr, kovra::TDeviceServices{io, setup, notifications, host, nullptr, &driver},
                                 os::ProgramFolder());
    result = command.HidInstallDriver(install);
  } catch (const std::exception& e) {
    result.Message = std::string("kxdriver: ") + e.what();
  }
  std::printf("%s\n", result.Message.c_str());
  std::fflush(stdout);
  int code = 1;
  switch (result.Status) {
    case kovra::TDriverInstallResult::TStatus::Done: code = 0; break;
    case kovra::TDriverInstallResult::TStatus::NoDevice: code = 3; break;
    case kovra::TDriverInstallResult::TStatus::Failed: break;
  }
  if (!resultFile.empty() && !WriteResult(resultFile, code, result.Message))
    std::fprintf(stderr, "kxdriver: %s cannot be written\n", resultFile.c_str());
  return code;
}
