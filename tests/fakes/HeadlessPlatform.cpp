/*
 * Assembles platform services for running with no real system. Some services answer fixed results:
 * cursors, work area and message boxes. Named mutexes are counted inside this process. The device
 * services open, list and register nothing, and locales come from a built-in table. Every object
 * is created once and never freed, so each call of HeadlessPlatformServices hands out pointers to
 * the same instances, and tests reach the clipboard, file dialogs and programs through the same
 * accessors. UseWidgetSet installs a widget set into the application's services and, when given
 * null, puts back the services that were in place before the first install.
 */
#include "HeadlessPlatform.h"

#include <map>
#include <mutex>
#include <optional>

#include "FakeClipboard.h"
#include "FakeFileDialogs.h"
#include "FakeInput.h"
#include "FakeLocales.h"
#include "FakePrograms.h"
#include "FakeRegistry.h"
#include "FakeShell.h"
#include "platform/os/Debug.h"
#include "platform/vcl/Forms.h"

namespace fakes {
namespace {

class THeadlessCursors final : public os::ICursors {
 public:
  // Every file loads as handle 0, and both system cursor calls report false.
  os::TCursorHandle LoadCursorFile(const std::string&) override { return 0; }
  void DestroyCursor(os::TCursorHandle) override {}
  bool SetSystemArrowCursor(os::TCursorHandle) override { return false; }
  bool RestoreSystemCursors() override { return false; }
};

class THeadlessScreen final : public os::IScreen {
 public:
  // Every point gets the same work area.
  os::TRect WorkAreaAt(os::TPoint) override { return os::HeadlessWorkArea; }
};

class THeadlessDialogs final : public os::IDialogs {
 public:
  // The text goes to the debug output with its caption, and the answer is Ok whatever the style
  // flags ask for.
  int ShowMessageBox(const std::string& AText, const std::string& ACaption, uint32_t) override {
    os::DebugOutput("message box: " + ACaption + ": " + AText);
    return os::idresult::Ok;
  }
};

// Names live in this process only: enough for the programs' start-up logic, where a second
// "instance" is a second open.
class THeadlessMutexes final : public os::IMutexes {
 public:
  // Opening succeeds only for a name that still has an open handle. It adds a handle and reports
  // the mutex as already existing.
  std::unique_ptr<os::INamedMutex> OpenExisting(const std::string& AName) override {
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FHandles.find(AName);
    if (it == FHandles.end()) return nullptr;
    ++it->second;
    return std::make_unique<TMutex>(*this, AName, true);
  }
  std::unique_ptr<os::INamedMutex> Create(const std::string& AName, bool) override {
    std::lock_guard<std::mutex> guard(FLock);
    // The first Create of a name sees a count of 1 and reports it as new. A second Create while
    // the first is still open sees 2 and reports that it existed.
    const bool existed = ++FHandles[AName] > 1;
    return std::make_unique<TMutex>(*this, AName, existed);
  }

 private:
  class TMutex final : public os::INamedMutex {
   public:
    TMutex(THeadlessMutexes& AOwner, std::string AName, bool AExisted)
        : FOwner(AOwner), FName(std::move(AName)), FExisted(AExisted) {}
    // Destroying a handle is the only thing that lowers the count. Release changes nothing.
    ~TMutex() override { FOwner.Close(FName); }
    const std::string& Name() const override { return FName; }
    bool AlreadyExisted() const override { return FExisted; }
    bool Release() override { return true; }

   private:
    THeadlessMutexes& FOwner;
    std::string FName;
    bool FExisted;
  };
  void Close(const std::string& AName) {
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FHandles.find(AName);
    // The name is dropped when its last handle closes, so a later Create sees it as new again.
    if (it != FHandles.end() && --it->second <= 0) FHandles.erase(it);
  }

  std::mutex FLock;
  std::map<std::string, int> FHandles;  // open handles per name
};

// A system without devices: nothing opens, nothing is listed, registrations are refused.
class TNoDeviceIo final : public os::IDeviceIo {
 public:
  os::TDeviceHandle Open(const std::string&, bool) override { return os::InvalidDeviceHandle; }
  void Close(os::TDeviceHandle) override {}
  // Every control request answers 6. The overlapped form returns false and 0 bytes with the same
  // 6.
  uint32_t Control(os::TDeviceHandle, uint32_t, void*, uint32_t) override { return 6; }
  os::TOverlappedOutcome OverlappedControl(os::TDeviceHandle, uint32_t, void*, uint32_t, void*, uint32_t) override {
    return {false, 0, 6};
  }
  void CancelPending(os::TDeviceHandle) override {}
};

class TNoDeviceSetup final : public os::IDeviceSetup {
 public:
  bool Bind() override { return false; }
  void Release() override {}
  std::string HidGuid() override { return {}; }
  // nullopt is returned here, not an empty list.
  std::optional<std::vector<os::TDeviceNodeInfo>> PresentDevices(const std::string&) override {
    return std::nullopt;
  }
};

class TNoDeviceNotifications final : public os::IDeviceNotifications {
 public:
  // Registration hands back handle 0.
  uintptr_t RegisterInterfaceClass(uintptr_t, const std::string&) override { return 0; }
  void Unregister(uintptr_t) override {}
};

FakeLocales& ShippedLocales() {
  // The table is built once, on the first call, and the same object is returned afterwards, so a
  // test that edits its entries affects every later user.
  static FakeLocales locales = [] {
    FakeLocales l;
    l.Entries = {
        {"00000409", "0409", "English (United States)", "English", true},
        {"00000804", "0804", "Chinese (Simplified, PRC)", "\xE4\xB8\xAD\xE6\x96\x87(\xE7\xAE\x80\xE4\xBD\x93)", true},
        {"00000404", "0404", "Chinese (Traditional, Taiwan)", "\xE4\xB8\xAD\xE6\x96\x87(\xE7\xB9\x81\xE9\xAB\x94)",
         true},
    };
    return l;
  }();
  return locales;
}

}  // namespace

TFakeClipboard& HeadlessClipboard() {
  // Each accessor keeps one heap object for the whole process, so every test and
  // HeadlessPlatformServices see the same clipboard, dialogs and programs.
  static TFakeClipboard* clipboard = new TFakeClipboard;
  return *clipboard;
}

TFakeFileDialogs& HeadlessFileDialogs() {
  static TFakeFileDialogs* dialogs = new TFakeFileDialogs;
  return *dialogs;
}

TFakePrograms& HeadlessPrograms() {
  static TFakePrograms* programs = new TFakePrograms;
  return *programs;
}

os::TPlatformServices HeadlessPlatformServices() {
  // Never destroyed: forms and components held by globals may still use them at exit.
  static FakeRegistry* registry = new FakeRegistry;
  static FakeInput* input = new FakeInput;
  static FakeShell* shell = new FakeShell;
  static THeadlessCursors* cursors = new THeadlessCursors;
  static THeadlessScreen* screen = new THeadlessScreen;
  static THeadlessDialogs* dialogs = new THeadlessDialogs;
  static THeadlessMutexes* mutexes = new THeadlessMutexes;
  static TNoDeviceIo* deviceIo = new TNoDeviceIo;
  static TNoDeviceSetup* deviceSetup = new TNoDeviceSetup;
  static TNoDeviceNotifications* deviceNotifications = new TNoDeviceNotifications;
  // Each call returns a fresh struct, but its fields point at the shared objects above. The pump
  // and the widget set come from the application framework.
  os::TPlatformServices s;
  s.Registry = registry;
  s.Input = input;
  s.Shell = shell;
  s.Pump = &vcl::ApplicationPump();
  s.Locales = &ShippedLocales();
  s.Cursors = cursors;
  s.Screen = screen;
  s.Dialogs = dialogs;
  s.FileDialogs = &HeadlessFileDialogs();
  s.Programs = &HeadlessPrograms();
  s.Clipboard = &HeadlessClipboard();
  s.Mutexes = mutexes;
  // No library loader is supplied.
  s.Libraries = nullptr;
  s.DeviceIo = deviceIo;
  s.DeviceSetup = deviceSetup;
  s.DeviceNotifications = deviceNotifications;
  s.WidgetSet = &HeadlessWidgetSet();
  return s;
}

void UseWidgetSet(vcl::IWidgetSet* AWidgets) {
  // before holds the services found at the first install. Later installs do not overwrite it, so
  // installing A, then B, then null puts back what was there before A, not A's services.
  static std::optional<os::TPlatformServices> before;
  if (!AWidgets) {
    // Nothing is restored when nothing was saved, so a second null call does nothing.
    if (before) vcl::Application.UseServices(*before);
    before.reset();
    return;
  }
  os::TPlatformServices services = vcl::Application.Services();
  if (!before) before = services;
  // A program that installed nothing (a benchmark, a fuzzer's seed maker) gets the headless rest.
  if (!services.WidgetSet) services = HeadlessPlatformServices();
  services.WidgetSet = AWidgets;
  vcl::Application.UseServices(services);
}

}  // namespace fakes
