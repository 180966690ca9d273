#include "platform/os/win32/Win32Device.h"

#include <windows.h>
#include <dbt.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/Text.h"
#include "platform/os/win32/Win32SetupApi.h"

namespace os {
namespace {

using namespace setupapi;

HANDLE ToHandle(TDeviceHandle AHandle) { return reinterpret_cast<HANDLE>(AHandle); }

class TWin32DeviceIo final : public IDeviceIo {
 public:
  TDeviceHandle Open(const std::string& APath, bool AOverlapped) override {
    HANDLE h = CreateFileW(Widen(APath).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | (AOverlapped ? FILE_FLAG_OVERLAPPED : 0),
                           nullptr);
    return h == INVALID_HANDLE_VALUE ? InvalidDeviceHandle : reinterpret_cast<TDeviceHandle>(h);
  }

  void Close(TDeviceHandle AHandle) override {
    if (AHandle != InvalidDeviceHandle) CloseHandle(ToHandle(AHandle));
  }

  uint32_t Control(TDeviceHandle AHandle, uint32_t ACode, void* ABuffer, uint32_t ACount) override {
    DWORD returned = 0;
    SetLastError(0);
    DeviceIoControl(ToHandle(AHandle), ACode, ABuffer, ACount, ABuffer, ACount, &returned, nullptr);
    return GetLastError();
  }

  TOverlappedOutcome OverlappedControl(TDeviceHandle AHandle, uint32_t ACode, void* AIn, uint32_t AInSize,
                                       void* AOut, uint32_t AOutSize) override {
    TOverlappedOutcome outcome;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done) {
      outcome.Error = GetLastError();
      return outcome;
    }
    OVERLAPPED ov;
    std::memset(&ov, 0, sizeof ov);
    ov.hEvent = done;
    DWORD bytes = 0;
    SetLastError(0);
    if (DeviceIoControl(ToHandle(AHandle), ACode, AIn, AInSize, AOut, AOutSize, &bytes, &ov)) {
      outcome.Success = true;
    } else {
      outcome.Error = GetLastError();
      if (outcome.Error == ERROR_IO_PENDING) {
        // A cancel from another thread completes the request with ERROR_OPERATION_ABORTED.
        if (GetOverlappedResult(ToHandle(AHandle), &ov, &bytes, TRUE)) {
          outcome.Success = true;
          outcome.Error = 0;
        } else {
          outcome.Error = GetLastError();
        }
      }
    }
    outcome.BytesTransferred = outcome.Success ? bytes : 0;
    CloseHandle(done);
    return outcome;
  }

  void CancelPending(TDeviceHandle AHandle) override {
    if (AHandle != InvalidDeviceHandle) CancelIoEx(ToHandle(AHandle), nullptr);
  }
};

// The entry points of the setup and HID libraries, bound by name.
using TSetupDiGetClassDevsW = HANDLE(WINAPI*)(const GUID*, PCWSTR, HWND, DWORD);
using TSetupDiEnumDeviceInfo = BOOL(WINAPI*)(HANDLE, DWORD, void*);
using TSetupDiGetDeviceRegistryPropertyW = BOOL(WINAPI*)(HANDLE, void*, DWORD, DWORD*, BYTE*, DWORD, DWORD*);
using TSetupDiDestroyDeviceInfoList = BOOL(WINAPI*)(HANDLE);
using THidD_GetHidGuid = void(WINAPI*)(GUID*);

bool SystemLibraryExists(const wchar_t* AName) {
  const std::wstring path = SystemLibraryPath(AName);
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string GuidText(const GUID& AGuid) {
  char text[64];
  std::snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned long>(AGuid.Data1), AGuid.Data2, AGuid.Data3, AGuid.Data4[0], AGuid.Data4[1],
                AGuid.Data4[2], AGuid.Data4[3], AGuid.Data4[4], AGuid.Data4[5], AGuid.Data4[6], AGuid.Data4[7]);
  return text;
}

// The setup library is loaded on the first listing of devices, not when bound: the monitor
// binds at start and never lists, and the library brings the RPC runtime along (a few hundred
// kilobytes resident for the tray's whole life).
class TWin32DeviceSetup final : public IDeviceSetup {
 public:
  bool Bind() override {
    if (FBound) return true;
    if (!SystemLibraryExists(L"setupapi.dll")) return false;
    FBound = true;
    FHid = LoadSystemLibrary(L"hid.dll");
    if (FHid) FGetHidGuid = Proc<THidD_GetHidGuid>(FHid, "HidD_GetHidGuid");
    return true;
  }

  void Release() override {
    if (FHid) FreeLibrary(FHid);
    if (FSetup) FreeLibrary(FSetup);
    FBound = false;
    FHid = FSetup = nullptr;
    FGetClassDevs = nullptr;
    FEnum = nullptr;
    FGetProperty = nullptr;
    FDestroy = nullptr;
    FGetHidGuid = nullptr;
  }

  std::string HidGuid() override {
    if (!FGetHidGuid) return {};
    GUID guid{};
    FGetHidGuid(&guid);
    return GuidText(guid);
  }

  std::optional<std::vector<TDeviceNodeInfo>> PresentDevices(const std::string& AClassGuid) override {
    if (FBound && !FSetup) LoadSetup();
    GUID cls;
    if (!FGetClassDevs || !FEnum || !FGetProperty || !FDestroy || !ToGuid(AClassGuid, cls)) return std::nullopt;
    HANDLE set = FGetClassDevs(&cls, nullptr, nullptr, DigcfPresent);
    if (set == INVALID_HANDLE_VALUE || !set) return std::nullopt;
    std::vector<TDeviceNodeInfo> devices;
    std::vector<char16_t> buffer(PropertyBufferBytes / sizeof(char16_t));
    for (DWORD index = 0;; ++index) {
      TDevInfoData info{};
      info.cbSize = sizeof info;
      if (!FEnum(set, index, &info)) break;
      auto read = [&](DWORD AProperty) {
        buffer[0] = 0;
        DWORD type = 0;
        DWORD needed = 0;
        // A property larger than the buffer is read as far as it fits; the split stops at its end.
        FGetProperty(set, &info, AProperty, &type, reinterpret_cast<BYTE*>(buffer.data()), PropertyBufferBytes, &needed);
        return SplitMultiString(buffer.data(), buffer.size());
      };
      TDeviceNodeInfo node;
      node.HardwareIds = read(SpdrpHardwareId);
      node.LowerFilters = read(SpdrpLowerFilters);
      node.UpperFilters = read(SpdrpUpperFilters);
      devices.push_back(std::move(node));
    }
    FDestroy(set);
    return devices;
  }

 private:
  void LoadSetup() {
    FSetup = LoadSystemLibrary(L"setupapi.dll");
    if (!FSetup) return;
    FGetClassDevs = Proc<TSetupDiGetClassDevsW>(FSetup, "SetupDiGetClassDevsW");
    FEnum = Proc<TSetupDiEnumDeviceInfo>(FSetup, "SetupDiEnumDeviceInfo");
    FGetProperty = Proc<TSetupDiGetDeviceRegistryPropertyW>(FSetup, "SetupDiGetDeviceRegistryPropertyW");
    FDestroy = Proc<TSetupDiDestroyDeviceInfoList>(FSetup, "SetupDiDestroyDeviceInfoList");
  }

  bool FBound = false;
  HMODULE FSetup = nullptr;
  HMODULE FHid = nullptr;
  TSetupDiGetClassDevsW FGetClassDevs = nullptr;
  TSetupDiEnumDeviceInfo FEnum = nullptr;
  TSetupDiGetDeviceRegistryPropertyW FGetProperty = nullptr;
  TSetupDiDestroyDeviceInfoList FDestroy = nullptr;
  THidD_GetHidGuid FGetHidGuid = nullptr;
};

class TWin32DeviceNotifications final : public IDeviceNotifications {
 public:
  uintptr_t RegisterInterfaceClass(uintptr_t AWindow, const std::string& AClassGuid) override {
    DEV_BROADCAST_DEVICEINTERFACE_W filter;
    std::memset(&filter, 0, sizeof filter);
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    if (!ToGuid(AClassGuid, filter.dbcc_classguid)) return 0;
    return reinterpret_cast<uintptr_t>(
        RegisterDeviceNotificationW(reinterpret_cast<HWND>(AWindow), &filter, DEVICE_NOTIFY_WINDOW_HANDLE));
  }

  void Unregister(uintptr_t ARegistration) override {
    if (ARegistration) UnregisterDeviceNotification(reinterpret_cast<HDEVNOTIFY>(ARegistration));
  }
};

}  // namespace

IDeviceIo& Win32DeviceIo() {
  static TWin32DeviceIo instance;
  return instance;
}

IDeviceSetup& Win32DeviceSetup() {
  static TWin32DeviceSetup instance;
  return instance;
}

IDeviceNotifications& Win32DeviceNotifications() {
  static TWin32DeviceNotifications instance;
  return instance;
}

}  // namespace os
