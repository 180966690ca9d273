#include "device/kxStdCmd.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/vcl/IniFiles.h"

namespace kovra {
namespace {

// The device link lets no failure out to its callers, but says what it swallowed. Called from
// inside a catch block.
void ReportSwallowed(const char* AWhere) {
  try {
    throw;
  } catch (const std::exception& e) {
    os::DebugOutput(std::string("kxSTDCommand: ") + AWhere + ": " + e.what());
  } catch (...) {
    os::DebugOutput(std::string("kxSTDCommand: ") + AWhere + ": unknown exception");
  }
}

const char* const DefaultDriverName = "usbzqhm00001";
const char* const DevicePathPrefix = "\\\\.\\";
// How often a stop repeats its cancel while a reader is still on its way into a request.
constexpr uint32_t CancelRetryMs = 10;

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

struct TkxSTDCommand::TReadLoop {
  TReadLoop(os::IDeviceIo& AIo, os::TDeviceHandle AHandle, TDataReceivedEvent AOnData)
      : Io(AIo), Handle(AHandle), OnData(std::move(AOnData)) {}

  bool Ended() const { return !Running[0] && !Running[1]; }

  os::IDeviceIo& Io;
  const os::TDeviceHandle Handle;
  const TDataReceivedEvent OnData;

  std::mutex Lock;
  std::condition_variable Changed;
  // The read parameters as of the next request; the GUI thread may change them meanwhile.
  uint32_t ReadCode = 0;
  uint32_t InLength = 0;
  uint32_t OutLength = 0;
  // A reader reads only on its turn, so one request is in flight at a time, and it hands the
  // turn on as soon as its request completes.
  bool Turn[2] = {true, false};
  bool Stop = false;
  // Set when a stop gave up waiting: whatever the readers get from then on is dropped.
  bool Abandoned = false;
  // Blocks are handed over one at a time in the order their reads completed, although the two
  // readers deliver while the next read is already pending.
  uint64_t NextTicket = 0;
  uint64_t Delivered = 0;
  int Delivering = 0;
  bool Running[2] = {true, true};
};

TkxSTDCommand::TkxSTDCommand(vcl::TComponent* AOwner, const TDeviceServices& AServices, std::string AConfigFolder)
    : vcl::TComponent(AOwner), FServices(AServices) {
  FUSBGuid = os::HidSetupClassGuid;
  FFolder = std::move(AConfigFolder);
  if (!FFolder.empty()) ReadConfig(FFolder + ConfigFileName);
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
    ReportSwallowed("IsDeviceExist");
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
    ReportSwallowed("DeviceRW");
  }
  CloseWriteSide();
  return result;
}

void TkxSTDCommand::SetReadIOCode(uint32_t ACode) {
  FReadIOCode = ACode;
  PublishReadSettings();
}

void TkxSTDCommand::PublishReadSettings() {
  if (!FLoop) return;
  std::lock_guard<std::mutex> lock(FLoop->Lock);
  FLoop->ReadCode = FReadIOCode;
  FLoop->InLength = FInputReportLength;
  FLoop->OutLength = FOutputReportLength;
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
  PublishReadSettings();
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
  FLoop = std::make_shared<TReadLoop>(FServices.Io, FHidOverlappedRead, OnDataReceived);
  PublishReadSettings();
  for (int i = 0; i < 2; ++i) FReaders[i] = std::thread(&TkxSTDCommand::Reader, FLoop, i);
}

void TkxSTDCommand::StopReaders() {
  const std::shared_ptr<TReadLoop> loop = FLoop;
  if (!loop) return;
  {
    std::lock_guard<std::mutex> lock(loop->Lock);
    loop->Stop = true;
  }
  loop->Changed.notify_all();
  const auto ended = [&loop] { return loop->Ended(); };
  // A reader may be between its turn and its request when the stop comes, so the cancel is
  // repeated until both have left. The wait answers sent messages, so a removal broadcast can
  // run a stop of its own inside it; once that one has finished the loop, this one is done.
  bool abandoned = false;
  for (uint32_t waited = 0; FLoop == loop && !Holds(*loop, ended); waited += CancelRetryMs) {
    if (waited >= ReaderStopTimeoutMs) {
      AbandonReaders(*loop);
      abandoned = true;
      break;
    }
    FServices.Io.CancelPending(loop->Handle);
    WaitForReaders(*loop, ended);
  }
  if (FLoop != loop) return;
  FLoop.reset();
  for (auto& reader : FReaders) {
    if (!reader.joinable()) continue;
    if (abandoned) {
      reader.detach();
    } else {
      reader.join();
    }
  }
}

void TkxSTDCommand::AbandonReaders(TReadLoop& ALoop) {
  os::DebugOutput("kxStdCmd: the device keeps a read pending; its readers are left behind");
  {
    std::lock_guard<std::mutex> lock(ALoop.Lock);
    ALoop.Abandoned = true;
  }
  ALoop.Changed.notify_all();
  // A reader already inside OnDataReceived is waited for: its handler may use what the owner
  // destroys next.
  const auto idle = [&ALoop] { return ALoop.Delivering == 0; };
  while (!Holds(ALoop, idle)) WaitForReaders(ALoop, idle);
}

bool TkxSTDCommand::Holds(TReadLoop& ALoop, const std::function<bool()>& ACondition) {
  std::lock_guard<std::mutex> lock(ALoop.Lock);
  return ACondition();
}

void TkxSTDCommand::WaitForReaders(TReadLoop& ALoop, const std::function<bool()>& ACondition) {
  if (FServices.Pump) {
    FServices.Pump->Wait(CancelRetryMs);
    return;
  }
  std::unique_lock<std::mutex> lock(ALoop.Lock);
  ALoop.Changed.wait_for(lock, std::chrono::milliseconds(CancelRetryMs), ACondition);
}

void TkxSTDCommand::Reader(const std::shared_ptr<TReadLoop>& ALoop, int AIndex) {
  TReadLoop& loop = *ALoop;
  std::vector<uint8_t> in(ReaderBufferSize);
  std::vector<uint8_t> out(ReaderBufferSize);
  const int other = 1 - AIndex;
  for (;;) {
    uint32_t code, inLength, outLength;
    {
      std::unique_lock<std::mutex> lock(loop.Lock);
      loop.Changed.wait(lock, [&] { return loop.Stop || loop.Turn[AIndex]; });
      if (loop.Stop) break;
      loop.Turn[AIndex] = false;
      code = loop.ReadCode;
      inLength = loop.InLength;
      outLength = loop.OutLength;
    }
    const os::TOverlappedOutcome outcome =
        loop.Io.OverlappedControl(loop.Handle, code, in.data(), inLength, out.data(), outLength);
    // Any failed request ends the loop: a removed device fails every request that follows,
    // and the next arrival starts the loop again.
    if (!outcome.Success) break;
    {
      std::unique_lock<std::mutex> lock(loop.Lock);
      const uint64_t ticket = loop.NextTicket++;
      loop.Turn[other] = true;
      loop.Changed.notify_all();
      loop.Changed.wait(lock, [&] { return loop.Delivered == ticket || loop.Abandoned; });
      if (loop.Abandoned) break;
      ++loop.Delivering;
    }
    const uint32_t count = std::min<uint32_t>(outcome.BytesTransferred, outLength);
    if (count > 0 && loop.OnData) {
      try {
        loop.OnData(out.data(), count);
      } catch (const std::exception& e) {
        os::DebugOutput(std::string("OnDataReceived: ") + e.what());
      } catch (...) {
        os::DebugOutput("OnDataReceived: unknown exception");
      }
    }
    {
      std::lock_guard<std::mutex> lock(loop.Lock);
      --loop.Delivering;
      ++loop.Delivered;
    }
    loop.Changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(loop.Lock);
    loop.Running[AIndex] = false;
  }
  loop.Changed.notify_all();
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
    ReportSwallowed("device removal");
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

TDriverInstallResult TkxSTDCommand::HidInstallDriver(bool AInstall) {
  if (!FServices.Driver) {
    TDriverInstallResult result;
    result.Message = "driver installation is not available in this build";
    return result;
  }
  TDriverInstallRequest request;
  request.Install = AInstall;
  request.Driver = &FDriverInfo;
  request.ProgramFolder = FFolder;
  request.IsSupported = [this](const std::vector<std::string>& AIds) { return HardwareIdsInConfigUsbList(AIds); };
  request.AnySupported = !FUsbDeviceList.empty();
  return InstallDriver(request, *FServices.Driver);
}

}  // namespace kovra
