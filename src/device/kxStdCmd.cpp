#include "device/kxStdCmd.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <exception>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/vcl/IniFiles.h"

namespace kovra {
namespace {

const char* const DefaultDriverName = "usbzqhm00001";
const char* const DevicePathPrefix = "\\\\.\\";
// How often a stop repeats its cancel while a reader is still on its way into a request.
constexpr auto CancelRetry = std::chrono::milliseconds(20);

std::string Upper(std::string AText) {
  for (char& c : AText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return AText;
}

bool LessText(const std::string& A, const std::string& B) { return Upper(A) < Upper(B); }

std::vector<std::string> ReadIds(const vcl::TIniFile& AIni, const std::string& ASection) {
  std::vector<std::string> ids;
  for (int i = 1; i <= MaxConfiguredIds; ++i) {
    std::string id = AIni.ReadString(ASection, "id" + std::to_string(i), "");
    if (id.empty()) break;
    ids.push_back(std::move(id));
  }
  return ids;
}

bool AnyConfigured(std::vector<std::string>& AConfigured, const std::vector<std::string>& AHardwareIDs) {
  std::stable_sort(AConfigured.begin(), AConfigured.end(), LessText);
  for (const auto& id : AHardwareIDs) {
    const auto at = std::lower_bound(AConfigured.begin(), AConfigured.end(), id, LessText);
    if (at != AConfigured.end() && Upper(*at) == Upper(id)) return true;
  }
  return false;
}

}  // namespace

TkxSTDCommand::TkxSTDCommand(vcl::TComponent* AOwner, const TDeviceServices& AServices, std::string AConfigFolder)
    : vcl::TComponent(AOwner), FServices(AServices) {
  FUSBGuid = os::HidSetupClassGuid;
  ReadConfig((AConfigFolder.empty() ? os::ProgramFolder() : AConfigFolder) + ConfigFileName);
  FDevicePath = DevicePathPrefix + FDriverInfo.DeviceName;

  FSetupBound = FServices.Setup.Bind();
  if (FSetupBound) FHidGuid = FServices.Setup.HidGuid();
  if (FHidGuid.empty()) FHidGuid = os::HidInterfaceClassGuid;

  FHIDEvent = std::make_unique<TkxHIDEvent>(nullptr, FServices.Host, FServices.Notifications);
  FHIDEvent->OnDeviceArrival = [this](vcl::TComponent* ASender) { DeviceArrival(ASender); };
  FHIDEvent->OnDeviceRemove = [this](vcl::TComponent* ASender) { DeviceRemoval(ASender); };
}

TkxSTDCommand::~TkxSTDCommand() {
  StopReaders();
  CloseReadSide();
  CloseWriteSide();
  FHIDEvent.reset();
  if (FSetupBound) FServices.Setup.Release();
  if (FTimerToStartMonitor) FServices.Host.StopTimer(FTimerToStartMonitor);
}

void TkxSTDCommand::ReadConfig(const std::string& AFileName) {
  // A missing file reads as an empty one: defaults and no supported devices.
  const vcl::TIniFile ini(AFileName);
  FHidDeviceList = ReadIds(ini, "devicelist");
  FUsbDeviceList = ReadIds(ini, "usbdevicelist");
  FDriverInfo.InfFileName = ini.ReadString("DEVICE", "InfFileName", std::string(DefaultDriverName) + ".inf");
  FDriverInfo.FileName = ini.ReadString("DEVICE", "FileName", std::string(DefaultDriverName) + ".sys");
  FDriverInfo.ServiceName = ini.ReadString("DEVICE", "ServiceName", DefaultDriverName);
  FDriverInfo.ServiceNamex86 = ini.ReadString("DEVICE", "ServiceNamex86", DefaultDriverName);
  FDriverInfo.ServiceNamex64 = ini.ReadString("DEVICE", "ServiceNamex64", DefaultDriverName);
  FDriverInfo.DeviceName = ini.ReadString("DEVICE", "DeviceName", DefaultDriverName);
  FDriverInfo.WHQL = ini.ReadInteger("DEVICE", "WHQL", 0);
  FDriverInfo.X32WHQL = ini.ReadInteger("DEVICE", "X32WHQL", 0);
  FDriverInfo.UpperFilter = ini.ReadInteger("DEVICE", "UpperFilter", 0);
}

bool TkxSTDCommand::OpenWriteSide() {
  if (FHidOverlappedWrite == os::InvalidDeviceHandle) FHidOverlappedWrite = FServices.Io.Open(FDevicePath, false);
  return FHidOverlappedWrite != os::InvalidDeviceHandle;
}

void TkxSTDCommand::CloseWriteSide() {
  if (FHidOverlappedWrite == os::InvalidDeviceHandle) return;
  FServices.Io.Close(FHidOverlappedWrite);
  FHidOverlappedWrite = os::InvalidDeviceHandle;
}

bool TkxSTDCommand::OpenReadSide() {
  if (FHidOverlappedRead == os::InvalidDeviceHandle) FHidOverlappedRead = FServices.Io.Open(FDevicePath, true);
  return FHidOverlappedRead != os::InvalidDeviceHandle;
}

void TkxSTDCommand::CloseReadSide() {
  if (FHidOverlappedRead == os::InvalidDeviceHandle) return;
  FServices.Io.Close(FHidOverlappedRead);
  FHidOverlappedRead = os::InvalidDeviceHandle;
}

bool TkxSTDCommand::IsDeviceExist() {
  try {
    if (!OpenWriteSide()) return false;
    CloseWriteSide();
    return true;
  } catch (...) {
    return false;
  }
}

uint32_t TkxSTDCommand::DeviceRW(void* ABuffer, int32_t ACount, uint32_t AIoControlCode) {
  // A negative count would reach the driver as a huge length over a small buffer.
  if (ACount < 0 || (ACount > 0 && !ABuffer)) return DeviceBadParameter;
  if (!OpenWriteSide()) return DeviceNotOpened;
  uint32_t result = 0;
  try {
    result = FServices.Io.Control(FHidOverlappedWrite, AIoControlCode, ABuffer, static_cast<uint32_t>(ACount));
  } catch (...) {
  }
  CloseWriteSide();
  return result;
}

void TkxSTDCommand::SetDeviceInitData(const void* ADeviceInitData, uint32_t ADeviceInitDataSize,
                                      uint32_t ADeviceInitIoControlCode, uint32_t AReadIoControlCode,
                                      int32_t AInputReportLength, int32_t AOutputReportLength) {
  if (ADeviceInitDataSize == 0 || !ADeviceInitData) return;
  const auto* bytes = static_cast<const uint8_t*>(ADeviceInitData);
  FDeviceInitData.assign(bytes, bytes + ADeviceInitDataSize);
  FDeviceDataInitIOCode = ADeviceInitIoControlCode;
  FReadIOCode = AReadIoControlCode;
  // The readers' buffers are fixed; a longer request would let the driver write past them.
  auto clamp = [](int32_t ALength) {
    return static_cast<uint32_t>(std::clamp<int64_t>(ALength, 0, ReaderBufferSize));
  };
  FInputReportLength = clamp(AInputReportLength);
  FOutputReportLength = clamp(AOutputReportLength);
}

void TkxSTDCommand::SetMonitorData() {
  if (FDeviceInitData.empty()) return;
  std::vector<uint8_t> block = FDeviceInitData;  // the request is sent in place; keep the stored one
  DeviceRW(block.data(), static_cast<int32_t>(block.size()), FDeviceDataInitIOCode);
}

void TkxSTDCommand::SetMonitorData(const void* ADeviceInitData, uint32_t ADeviceInitDataSize,
                                   uint32_t ADeviceInitIoControlCode, uint32_t AReadIoControlCode,
                                   int32_t AInputReportLength, int32_t AOutputReportLength) {
  SetDeviceInitData(ADeviceInitData, ADeviceInitDataSize, ADeviceInitIoControlCode, AReadIoControlCode,
                    AInputReportLength, AOutputReportLength);
  if (FDeviceInitData.empty()) return;
  std::vector<uint8_t> block = FDeviceInitData;
  DeviceRW(block.data(), static_cast<int32_t>(block.size()), ADeviceInitIoControlCode);
}

void TkxSTDCommand::StartMonitorDevice() { MonitorDevice(true); }

void TkxSTDCommand::StopMonitorDevice() { MonitorDevice(false); }

void TkxSTDCommand::MonitorDevice(bool AStart) {
  if (FDeviceInitData.empty()) return;
  if (FActive) {
    StopReaders();
    CloseReadSide();
    FActive = false;
  }
  if (!AStart) return;
  if (!OpenReadSide()) return;
  FActive = true;
  SetMonitorData();
  {
    std::lock_guard<std::mutex> lock(FTurnLock);
    FStop = false;
    FNextTicket = FDelivered = 0;
    FTurn[0] = true;  // the first reader reads first
    FTurn[1] = false;
  }
  for (int i = 0; i < 2; ++i) {
    if (FReaderRunning[i]) continue;
    if (FReaders[i].joinable()) FReaders[i].join();  // a reader that ended on a failed read
    FReaderRunning[i] = true;
    FReaders[i] = std::thread([this, i] { Reader(i); });
  }
}

void TkxSTDCommand::StopReaders() {
  std::unique_lock<std::mutex> lock(FTurnLock);
  FStop = true;
  FTurnChanged.notify_all();
  // A reader may be between its turn and its request when the stop comes, so the cancel is
  // repeated until both have left.
  while (FReaderRunning[0] || FReaderRunning[1]) {
    if (FHidOverlappedRead != os::InvalidDeviceHandle) {
      lock.unlock();
      FServices.Io.CancelPending(FHidOverlappedRead);
      lock.lock();
    }
    FTurnChanged.wait_for(lock, CancelRetry, [this] { return !FReaderRunning[0] && !FReaderRunning[1]; });
  }
  lock.unlock();
  for (auto& reader : FReaders) {
    if (reader.joinable()) reader.join();
  }
}

void TkxSTDCommand::Reader(int AIndex) {
  std::vector<uint8_t> in(ReaderBufferSize);
  std::vector<uint8_t> out(ReaderBufferSize);
  const int other = 1 - AIndex;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(FTurnLock);
      FTurnChanged.wait(lock, [&] { return FStop || FTurn[AIndex]; });
      if (FStop) break;
      FTurn[AIndex] = false;
    }
    const os::TOverlappedOutcome outcome = FServices.Io.OverlappedControl(
        FHidOverlappedRead, FReadIOCode, in.data(), FInputReportLength, out.data(), FOutputReportLength);
    // Any failed request ends the loop: a removed device fails every request that follows,
    // and the next arrival starts the loop again.
    if (!outcome.Success) break;
    uint64_t ticket;
    {
      std::unique_lock<std::mutex> lock(FTurnLock);
      ticket = FNextTicket++;
      FTurn[other] = true;
      FTurnChanged.notify_all();
      FTurnChanged.wait(lock, [&] { return FDelivered == ticket; });
    }
    const uint32_t count = std::min<uint32_t>(outcome.BytesTransferred, FOutputReportLength);
    if (count > 0 && OnDataReceived) {
      try {
        OnDataReceived(out.data(), count);
      } catch (const std::exception& e) {
        os::DebugOutput(std::string("OnDataReceived: ") + e.what());
      } catch (...) {
        os::DebugOutput("OnDataReceived: unknown exception");
      }
    }
    std::lock_guard<std::mutex> lock(FTurnLock);
    ++FDelivered;
    FTurnChanged.notify_all();
  }
  std::lock_guard<std::mutex> lock(FTurnLock);
  FReaderRunning[AIndex] = false;
  FTurnChanged.notify_all();
}

void TkxSTDCommand::RestartTimer() {
  if (FTimerToStartMonitor) FServices.Host.StopTimer(FTimerToStartMonitor);
  FTimerToStartMonitor = FServices.Host.StartTimer(DeviceStartDelayMs, [this] { TimerTick(); });
}

void TkxSTDCommand::TimerTick() {
  if (FTimerToStartMonitor) FServices.Host.StopTimer(FTimerToStartMonitor);
  FTimerToStartMonitor = 0;
  MonitorDevice(true);
}

void TkxSTDCommand::DeviceArrival(vcl::TComponent* ASender) {
  if (OnDeviceArrialEvent) OnDeviceArrialEvent(ASender);
  RestartTimer();
}

void TkxSTDCommand::DeviceRemoval(vcl::TComponent* ASender) {
  if (OnDeviceRemovalEvent) OnDeviceRemovalEvent(ASender);
  // The readers leave before the handle they read from is closed.
  try {
    StopReaders();
    CloseReadSide();
    FActive = false;
  } catch (...) {
  }
  RestartTimer();
}

bool TkxSTDCommand::HardwareIdsInConfigHidList(const std::vector<std::string>& AHardwareIDs) {
  return AnyConfigured(FHidDeviceList, AHardwareIDs);
}

bool TkxSTDCommand::HardwareIdsInConfigUsbList(const std::vector<std::string>& AHardwareIDs) {
  return AnyConfigured(FUsbDeviceList, AHardwareIDs);
}

std::optional<std::vector<os::TDeviceNodeInfo>> TkxSTDCommand::PresentDevices() {
  if (!FSetupBound) return std::nullopt;
  return FServices.Setup.PresentDevices(FUSBGuid);
}

bool TkxSTDCommand::IsHIDDeviceExist() {
  const auto devices = PresentDevices();
  if (!devices) return false;
  for (const auto& device : *devices) {
    if (HardwareIdsInConfigHidList(device.HardwareIds)) return true;
  }
  return false;
}

bool TkxSTDCommand::ISHIDDeviceExist(const std::string& AVidPid) {
  const auto devices = PresentDevices();
  if (!devices) return false;
  const std::string wanted = Upper(AVidPid);
  for (const auto& device : *devices) {
    for (const auto& id : device.HardwareIds) {
      if (Upper(id) == wanted) return true;
    }
  }
  return false;
}

}  // namespace kovra
