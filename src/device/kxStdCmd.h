#pragma once
// The monitor's link to the mouse's filter driver: the driver package's names and the lists
// of supported hardware IDs from "config.ini", whether the driver's control device opens,
// control requests to it, a continuous read loop on two threads, and whether a supported
// device is present.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/kxDriverInstall.h"
#include "device/kxHIDEvent.h"
#include "platform/os/Device.h"
#include "platform/os/Pump.h"
#include "platform/vcl/Component.h"

namespace kovra {

struct TDriverInfo {
  std::string InfFileName;
  std::string FileName;
  std::string ServiceName;
  std::string ServiceNamex86;
  std::string ServiceNamex64;
  std::string DeviceName;
  int32_t WHQL = 0;
  int32_t X32WHQL = 0;
  int32_t UpperFilter = 0;
};

// A block the driver sent; runs on a reader thread, so a handler copies it before returning
// (a stop waits for a handler that is running).
using TDataReceivedEvent = std::function<void(const void* ABuffer, uint32_t ABufferSize)>;

struct TDeviceServices {
  os::IDeviceIo& Io;
  os::IDeviceSetup& Setup;
  os::IDeviceNotifications& Notifications;
  IDeviceEventHost& Host;
  // The GUI thread's pump. Stopping the readers waits through it, so that the thread keeps
  // answering sent messages and the low-level hook calls meanwhile; without one the stop
  // blocks the calling thread, which then must not be the hooks' thread.
  os::IMessagePump* Pump = nullptr;
  // What installing the filter driver takes; none: HidInstallDriver reports that it cannot.
  const TDriverInstallServices* Driver = nullptr;
};

inline constexpr const char* ConfigFileName = "config.ini";
inline constexpr int MaxConfiguredIds = 101;
inline constexpr uint32_t ReaderBufferSize = 10241;
// DeviceRW's answer when the control device cannot be opened.
inline constexpr uint32_t DeviceNotOpened = os::DeviceError::NotReady;
// DeviceRW's answer for a negative count, which no request can carry.
inline constexpr uint32_t DeviceBadParameter = 87;
// How long a stop waits for the readers to leave the driver before it leaves them behind.
inline constexpr uint32_t ReaderStopTimeoutMs = 2000;

class TkxSTDCommand : public vcl::TComponent {
 public:
  // Reads AConfigFolder + "config.ini" (nothing when empty: the built-in device names).
  TkxSTDCommand(vcl::TComponent* AOwner, const TDeviceServices& AServices, std::string AConfigFolder = "");
  ~TkxSTDCommand() override;

  std::string ClassName() const override { return "TkxSTDCommand"; }

  TDeviceNotifyEvent OnDeviceArrialEvent;
  TDeviceNotifyEvent OnDeviceRemovalEvent;
  // Taken by the read loop when it starts.
  TDataReceivedEvent OnDataReceived;

  uint32_t ReadIOCode() const { return FReadIOCode; }
  // Reaches a running read loop with its next request.
  void SetReadIOCode(uint32_t ACode);
  uint32_t WriteIOCode() const { return FWriteIOCode; }
  void SetWriteIOCode(uint32_t ACode) { FWriteIOCode = ACode; }
  uint32_t DeviceDataInitIOCode() const { return FDeviceDataInitIOCode; }
  void SetDeviceDataInitIOCode(uint32_t ACode) { FDeviceDataInitIOCode = ACode; }

  // True when the driver's control device can be opened.
  bool IsDeviceExist();
  // One synchronous control request with ABuffer as input and output; the system's error code
  // (0 on success), DeviceNotOpened when the device does not open.
  uint32_t DeviceRW(void* ABuffer, int32_t ACount, uint32_t AIoControlCode);

  // Stores a copy of the request that starts the device's reports and the read parameters.
  // A size of 0 keeps what was stored; report lengths are held to 0..ReaderBufferSize. A
  // running read loop uses the new read parameters from its next request on.
  void SetDeviceInitData(const void* ADeviceInitData, uint32_t ADeviceInitDataSize, uint32_t ADeviceInitIoControlCode,
                         uint32_t AReadIoControlCode, int32_t AInputReportLength, int32_t AOutputReportLength);
  void SetMonitorData();
  void SetMonitorData(const void* ADeviceInitData, uint32_t ADeviceInitDataSize, uint32_t ADeviceInitIoControlCode,
                      uint32_t AReadIoControlCode, int32_t AInputReportLength, int32_t AOutputReportLength);
  // (Re)starts and stops the read loop; both do nothing until an initial request is stored.
  // A stop cancels the pending read and waits for both readers to leave, answering sent
  // messages meanwhile; readers that a driver keeps past ReaderStopTimeoutMs are left behind,
  // and they end without a delivery or another request once the driver lets them go.
  void StartMonitorDevice();
  void StopMonitorDevice();
  bool Active() const { return FActive; }

  const std::vector<std::string>& GetHIDDeviceList() const { return FHidDeviceList; }
  const std::vector<std::string>& GetUSBDeviceList() const { return FUsbDeviceList; }
  // Whether any of the IDs is configured; sorts the configured list, which keeps that order.
  bool HardwareIdsInConfigHidList(const std::vector<std::string>& AHardwareIDs);
  bool HardwareIdsInConfigUsbList(const std::vector<std::string>& AHardwareIDs);
  // A present HID-class device has a hardware ID from "devicelist".
  bool IsHIDDeviceExist();
  // A present HID-class device has the hardware ID AVidPid (whole ID, any case).
  bool ISHIDDeviceExist(const std::string& AVidPid);

  // Puts the filter driver onto (or takes it off) every present device that "usbdevicelist"
  // names, through the signed package's installer or by hand; blocks until done (a package
  // installer run is bounded). Nothing the screens call: a tool's.
  TDriverInstallResult HidInstallDriver(bool AInstall);

  const TDriverInfo& DriverInfo() const { return FDriverInfo; }
  const std::string& DevicePath() const { return FDevicePath; }
  const std::string& HidGuid() const { return FHidGuid; }
  const std::string& UsbGuid() const { return FUSBGuid; }
  TkxHIDEvent* HIDEvent() const { return FHIDEvent.get(); }
  bool StartTimerRunning() const { return FTimerToStartMonitor != 0; }

 private:
  void ReadConfig(const std::string& AFileName);
  bool OpenWriteSide();
  void CloseWriteSide();
  bool OpenReadSide();
  void CloseReadSide();
  struct TReadLoop;
  void MonitorDevice(bool AStart);
  void StopReaders();
  void AbandonReaders(TReadLoop& ALoop);
  // ACondition is read under the loop's lock. The wait serves sent messages through the pump
  // when there is one; otherwise it ends early once ACondition holds.
  static bool Holds(TReadLoop& ALoop, const std::function<bool()>& ACondition);
  void WaitForReaders(TReadLoop& ALoop, const std::function<bool()>& ACondition);
  void PublishReadSettings();
  static void Reader(const std::shared_ptr<TReadLoop>& ALoop, int AIndex);
  void RestartTimer();
  void TimerTick();
  void DeviceArrival(vcl::TComponent* ASender);
  void DeviceRemoval(vcl::TComponent* ASender);
  std::optional<std::vector<os::TDeviceNodeInfo>> PresentDevices();

  TDeviceServices FServices;
  // Where "config.ini" and the driver packages are, with its delimiter.
  std::string FFolder;
  os::TDeviceHandle FHidOverlappedRead = os::InvalidDeviceHandle;
  os::TDeviceHandle FHidOverlappedWrite = os::InvalidDeviceHandle;
  std::string FDevicePath;
  uint32_t FInputReportLength = 0;
  uint32_t FOutputReportLength = 0;
  std::atomic<bool> FActive{false};
  std::vector<std::string> FHidDeviceList;
  std::vector<std::string> FUsbDeviceList;
  uint32_t FReadIOCode = 0;
  uint32_t FWriteIOCode = 0;
  uint32_t FDeviceDataInitIOCode = 0;
  std::vector<uint8_t> FDeviceInitData;
  uintptr_t FTimerToStartMonitor = 0;
  std::string FHidGuid;
  std::string FUSBGuid;
  TDriverInfo FDriverInfo;
  bool FSetupBound = false;
  std::unique_ptr<TkxHIDEvent> FHIDEvent;

  // What the two readers share, one per run of the loop. The readers hold it themselves, so
  // readers left behind by a stop never reach into the component.
  std::shared_ptr<TReadLoop> FLoop;
  std::thread FReaders[2];
};

}  // namespace kovra
