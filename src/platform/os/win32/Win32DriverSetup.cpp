#include "platform/os/win32/Win32DriverSetup.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/Device.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32SetupApi.h"

namespace os {
namespace {

using namespace setupapi;

// SP_PROPCHANGE_PARAMS, spelled out so this file needs no setup headers.
struct TClassInstallHeader {
  DWORD cbSize;
  UINT InstallFunction;
};
struct TPropChangeParams {
  TClassInstallHeader ClassInstallHeader;
  DWORD StateChange;
  DWORD Scope;
  DWORD HwProfile;
};

constexpr UINT DifPropertyChange = 0x12;
constexpr DWORD DicsEnable = 1;
constexpr DWORD DicsDisable = 2;
constexpr DWORD DicsFlagGlobal = 1;
constexpr DWORD CrSuccess = 0;
// How long a disabled device stays down before it is enabled again.
constexpr DWORD RestartPauseMs = 100;

using TGetClassDevs = HANDLE(WINAPI*)(const GUID*, PCWSTR, HWND, DWORD);
using TEnumDeviceInfo = BOOL(WINAPI*)(HANDLE, DWORD, TDevInfoData*);
using TGetProperty = BOOL(WINAPI*)(HANDLE, TDevInfoData*, DWORD, DWORD*, BYTE*, DWORD, DWORD*);
using TSetProperty = BOOL(WINAPI*)(HANDLE, TDevInfoData*, DWORD, const BYTE*, DWORD);
using TSetClassInstallParams = BOOL(WINAPI*)(HANDLE, TDevInfoData*, TClassInstallHeader*, DWORD);
using TCallClassInstaller = BOOL(WINAPI*)(UINT, HANDLE, TDevInfoData*);
using TDestroyList = BOOL(WINAPI*)(HANDLE);
using TGetDevNodeStatus = DWORD(WINAPI*)(ULONG*, ULONG*, DWORD, ULONG);

struct TSetupApi {
  HMODULE Library = nullptr;
  TGetClassDevs GetClassDevs = nullptr;
  TEnumDeviceInfo Enum = nullptr;
  TGetProperty GetProperty = nullptr;
  TSetProperty SetProperty = nullptr;
  TSetClassInstallParams SetClassInstallParams = nullptr;
  TCallClassInstaller CallClassInstaller = nullptr;
  TDestroyList Destroy = nullptr;
  TGetDevNodeStatus GetDevNodeStatus = nullptr;

  bool Complete() const {
    return GetClassDevs && Enum && GetProperty && SetProperty && SetClassInstallParams && CallClassInstaller && Destroy;
  }
};

// Loaded once and kept: installing is a tool's whole work, not something a resident program does.
const TSetupApi& SetupApi() {
  static TSetupApi api;
  static std::once_flag once;
  std::call_once(once, [] {
    api.Library = LoadSystemLibrary(L"setupapi.dll");
    api.GetClassDevs = Proc<TGetClassDevs>(api.Library, "SetupDiGetClassDevsW");
    api.Enum = Proc<TEnumDeviceInfo>(api.Library, "SetupDiEnumDeviceInfo");
    api.GetProperty = Proc<TGetProperty>(api.Library, "SetupDiGetDeviceRegistryPropertyW");
    api.SetProperty = Proc<TSetProperty>(api.Library, "SetupDiSetDeviceRegistryPropertyW");
    api.SetClassInstallParams = Proc<TSetClassInstallParams>(api.Library, "SetupDiSetClassInstallParamsW");
    api.CallClassInstaller = Proc<TCallClassInstaller>(api.Library, "SetupDiCallClassInstaller");
    api.Destroy = Proc<TDestroyList>(api.Library, "SetupDiDestroyDeviceInfoList");
    // The configuration manager has its own library on later systems; the setup library
    // carries the call on all of them.
    api.GetDevNodeStatus = Proc<TGetDevNodeStatus>(LoadSystemLibrary(L"cfgmgr32.dll"), "CM_Get_DevNode_Status");
    if (!api.GetDevNodeStatus) api.GetDevNodeStatus = Proc<TGetDevNodeStatus>(api.Library, "CM_Get_DevNode_Status");
  });
  return api;
}

uint32_t LastError() {
  const DWORD e = GetLastError();
  return e ? e : ERROR_GEN_FAILURE;
}

class TWin32DeviceSet final : public IDeviceSet {
 public:
  TWin32DeviceSet(const TSetupApi& AApi, HANDLE ASet) : FApi(AApi), FSet(ASet) {
    for (DWORD index = 0;; ++index) {
      TDevInfoData info{};
      info.cbSize = sizeof info;
      if (!FApi.Enum(FSet, index, &info)) break;
      FInfos.push_back(info);
      FDevices.push_back(Read(FInfos.back()));
    }
  }
  ~TWin32DeviceSet() override { FApi.Destroy(FSet); }

  const std::vector<TSetupDevice>& Devices() const override { return FDevices; }

  uint32_t WriteFilters(size_t AIndex, TFilterList AList, const std::vector<std::string>& AFilters) override {
    if (AIndex >= FInfos.size()) return ERROR_INVALID_PARAMETER;
    const DWORD property = AList == TFilterList::Upper ? SpdrpUpperFilters : SpdrpLowerFilters;
    std::wstring text;
    for (const auto& filter : AFilters) {
      text += Widen(filter);
      text.push_back(L'\0');
    }
    BOOL ok;
    if (text.empty()) {
      // No buffer removes the property: an empty list is no list.
      ok = FApi.SetProperty(FSet, &FInfos[AIndex], property, nullptr, 0);
    } else {
      text.push_back(L'\0');
      ok = FApi.SetProperty(FSet, &FInfos[AIndex], property, reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    }
    return ok ? 0 : LastError();
  }

  uint32_t Restart(size_t AIndex) override {
    if (AIndex >= FInfos.size()) return ERROR_INVALID_PARAMETER;
    if (uint32_t e = Change(AIndex, DicsDisable)) return e;
    Sleep(RestartPauseMs);
    return Change(AIndex, DicsEnable);
  }

  std::optional<TSetupDevice> Reread(size_t AIndex) override {
    if (AIndex >= FInfos.size()) return std::nullopt;
    TSetupDevice device = Read(FInfos[AIndex]);
    // A node that went away has no hardware IDs left to read.
    if (device.HardwareIds.empty()) return std::nullopt;
    return device;
  }

 private:
  // The properties are read from the system each time, not from the list's copy.
  TSetupDevice Read(TDevInfoData& AInfo) {
    std::vector<char16_t> buffer(PropertyBufferBytes / sizeof(char16_t));
    auto read = [&](DWORD AProperty) {
      std::fill(buffer.begin(), buffer.end(), 0);
      DWORD type = 0, needed = 0;
      FApi.GetProperty(FSet, &AInfo, AProperty, &type, reinterpret_cast<BYTE*>(buffer.data()),
                       PropertyBufferBytes, &needed);
      return SplitMultiString(buffer.data(), buffer.size());
    };
    TSetupDevice device;
    device.HardwareIds = read(SpdrpHardwareId);
    device.LowerFilters = read(SpdrpLowerFilters);
    device.UpperFilters = read(SpdrpUpperFilters);
    ULONG status = 0, problem = 0;
    if (FApi.GetDevNodeStatus && FApi.GetDevNodeStatus(&status, &problem, AInfo.DevInst, 0) == CrSuccess)
      device.NodeStatus = status;
    return device;
  }

  uint32_t Change(size_t AIndex, DWORD AState) {
    TPropChangeParams params{};
    params.ClassInstallHeader.cbSize = sizeof(TClassInstallHeader);
    params.ClassInstallHeader.InstallFunction = DifPropertyChange;
    params.StateChange = AState;
    params.Scope = DicsFlagGlobal;
    params.HwProfile = 0;
    if (!FApi.SetClassInstallParams(FSet, &FInfos[AIndex], &params.ClassInstallHeader, sizeof params))
      return LastError();
    if (!FApi.CallClassInstaller(DifPropertyChange, FSet, &FInfos[AIndex])) return LastError();
    return 0;
  }

  const TSetupApi& FApi;
  HANDLE FSet;
  std::vector<TDevInfoData> FInfos;
  std::vector<TSetupDevice> FDevices;
};

class TWin32DeviceInstallSetup final : public IDeviceInstallSetup {
 public:
  std::unique_ptr<IDeviceSet> OpenPresent(const std::string& AClassGuid, uint32_t& AError) override {
    const TSetupApi& api = SetupApi();
    if (!api.Complete()) {
      AError = api.Library ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND;
      return nullptr;
    }
    GUID cls;
    if (!ToGuid(AClassGuid, cls)) {
      AError = ERROR_INVALID_PARAMETER;
      return nullptr;
    }
    HANDLE set = api.GetClassDevs(&cls, nullptr, nullptr, DigcfPresent);
    if (set == INVALID_HANDLE_VALUE || !set) {
      AError = LastError();
      return nullptr;
    }
    return std::make_unique<TWin32DeviceSet>(api, set);
  }
};

// The service manager and a service, each closed with its holder.
struct TServiceHandle {
  explicit TServiceHandle(SC_HANDLE AHandle) : Handle(AHandle) {}
  ~TServiceHandle() {
    if (Handle) CloseServiceHandle(Handle);
  }
  TServiceHandle(const TServiceHandle&) = delete;
  TServiceHandle& operator=(const TServiceHandle&) = delete;
  SC_HANDLE Handle;
};

class TWin32ServiceControl final : public IServiceControl {
 public:
  uint32_t ChangeKernelService(const std::string& AName, const std::string& ADisplayName,
                               const std::string& AImagePath) override {
    TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager.Handle) return LastError();
    TServiceHandle service(OpenServiceW(manager.Handle, Widen(AName).c_str(), SERVICE_ALL_ACCESS));
    if (!service.Handle) return LastError();
    if (!ChangeServiceConfigW(service.Handle, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                              Widen(AImagePath).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                              Widen(ADisplayName).c_str()))
      return LastError();
    return 0;
  }

  uint32_t CreateKernelService(const std::string& AName, const std::string& ADisplayName,
                               const std::string& AImagePath) override {
    TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager.Handle) return LastError();
    TServiceHandle service(CreateServiceW(manager.Handle, Widen(AName).c_str(), Widen(ADisplayName).c_str(),
                                          SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                                          SERVICE_ERROR_NORMAL, Widen(AImagePath).c_str(), nullptr, nullptr, nullptr,
                                          nullptr, nullptr));
    return service.Handle ? 0 : LastError();
  }

  uint32_t DeleteService(const std::string& AName) override {
    TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager.Handle) return LastError();
    TServiceHandle service(OpenServiceW(manager.Handle, Widen(AName).c_str(), SERVICE_ALL_ACCESS));
    if (!service.Handle) return LastError();
    return ::DeleteService(service.Handle) ? 0 : LastError();
  }

  uint32_t QueryService(const std::string& AName) override {
    TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.Handle) return LastError();
    TServiceHandle service(OpenServiceW(manager.Handle, Widen(AName).c_str(), SERVICE_QUERY_STATUS));
    return service.Handle ? 0 : LastError();
  }
};

// A 32-bit program on 64-bit Windows sees another folder in place of the system folder; the
// driver file must land in the real one, where the kernel loads it from.
class TNativeFolders {
 public:
  TNativeFolders() {
    using TDisable = BOOL(WINAPI*)(void**);
    const auto disable = Proc<TDisable>(GetModuleHandleW(L"kernel32.dll"), "Wow64DisableWow64FsRedirection");
    FDisabled = disable && disable(&FOld);
  }
  ~TNativeFolders() {
    using TRevert = BOOL(WINAPI*)(void*);
    if (!FDisabled) return;
    if (const auto revert = Proc<TRevert>(GetModuleHandleW(L"kernel32.dll"), "Wow64RevertWow64FsRedirection"))
      revert(FOld);
  }

 private:
  void* FOld = nullptr;
  bool FDisabled = false;
};

class TWin32InstallFiles final : public IInstallFiles {
 public:
  std::string WindowsFolder() override {
    wchar_t folder[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::string text = Narrow(std::wstring(folder, n));
    while (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
    return text;
  }
  bool FileExists(const std::string& APath) override {
    TNativeFolders native;
    const DWORD attributes = GetFileAttributesW(Widen(APath).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  uint32_t Copy(const std::string& ASource, const std::string& ATarget) override {
    TNativeFolders native;
    return CopyFileW(Widen(ASource).c_str(), Widen(ATarget).c_str(), FALSE) ? 0 : LastError();
  }
  uint32_t Replace(const std::string& ASource, const std::string& ATarget) override {
    TNativeFolders native;
    return MoveFileExW(Widen(ASource).c_str(), Widen(ATarget).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
  }
  uint32_t Remove(const std::string& APath) override {
    TNativeFolders native;
    return DeleteFileW(Widen(APath).c_str()) ? 0 : LastError();
  }
};

class TWin32ProcessRunner final : public IProcessRunner {
 public:
  TProcessOutcome RunHidden(const std::string& AFile, const std::string& AParameters, const std::string& AFolder,
                            uint32_t ATimeoutMs) override {
    TProcessOutcome outcome;
    const std::wstring file = Widen(AFile), parameters = Widen(AParameters), folder = Widen(AFolder);
    SHELLEXECUTEINFOW info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_DOENVSUBST | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
      outcome.Error = LastError();
      return outcome;
    }
    if (!info.hProcess) {
      // Handed to a program that was already running: nothing to wait for or to examine.
      outcome.State = TProcessOutcome::TState::Ended;
      return outcome;
    }
    if (WaitForSingleObject(info.hProcess, ATimeoutMs) != WAIT_OBJECT_0) {
      outcome.State = TProcessOutcome::TState::TimedOut;
    } else {
      DWORD code = 0;
      GetExitCodeProcess(info.hProcess, &code);
      outcome.State = TProcessOutcome::TState::Ended;
      outcome.ExitCode = code;
    }
    CloseHandle(info.hProcess);
    return outcome;
  }
};

class TWin32SystemKind final : public ISystemKind {
 public:
  bool Is64BitWindows() override {
    // A 64-bit program runs on nothing else.
    if (sizeof(void*) == 8) return true;
    using TIsWow64Process = BOOL(WINAPI*)(HANDLE, BOOL*);
    const auto isWow64 = Proc<TIsWow64Process>(Kernel32(), "IsWow64Process");
    BOOL wow64 = FALSE;
    if (!isWow64 || !isWow64(GetCurrentProcess(), &wow64) || !wow64) return false;
    const WORD architecture = NativeArchitecture();
    return architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64;
  }

  bool IsXpProfessionalX64() override {
    OSVERSIONINFOEXW version;
    std::memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) return false;
#pragma GCC diagnostic pop
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 5 &&
           version.dwMinorVersion == 2 && GetSystemMetrics(SM_SERVERR2) == 0 && NativeArchitecture() != 0 &&
           version.wProductType == VER_NT_WORKSTATION;
  }

 private:
  static HMODULE Kernel32() {
    HMODULE module = GetModuleHandleW(L"kernel32.dll");
    return module ? module : LoadSystemLibrary(L"kernel32.dll");
  }
  static WORD NativeArchitecture() {
    using TGetNativeSystemInfo = void(WINAPI*)(SYSTEM_INFO*);
    const auto get = Proc<TGetNativeSystemInfo>(Kernel32(), "GetNativeSystemInfo");
    if (!get) return 0;
    SYSTEM_INFO info;
    std::memset(&info, 0, sizeof info);
    get(&info);
    return info.wProcessorArchitecture;
  }
};

}  // namespace

IDeviceInstallSetup& Win32DeviceInstallSetup() {
  static TWin32DeviceInstallSetup instance;
  return instance;
}

IServiceControl& Win32ServiceControl() {
  static TWin32ServiceControl instance;
  return instance;
}

IInstallFiles& Win32InstallFiles() {
  static TWin32InstallFiles instance;
  return instance;
}

IProcessRunner& Win32ProcessRunner() {
  static TWin32ProcessRunner instance;
  return instance;
}

ISystemKind& Win32SystemKind() {
  static TWin32SystemKind instance;
  return instance;
}

}  // namespace os
