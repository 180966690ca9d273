// Putting the filter driver onto the supported devices and taking it off: which route each
// device takes, and what each route does to the system, with every failure reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "device/kxDriverInstall.h"
#include "device/kxStdCmd.h"
#include "fakes/FakeDevice.h"
#include "fakes/FakeDriverSetup.h"
#include "platform/os/Files.h"

namespace {

using kovra::TDriverAction;
using kovra::TDriverInstallResult;
using TStatus = kovra::TDriverInstallResult::TStatus;

// The only hardware ID that IsSupported accepts, and the first ID that PackageEffect looks for on
// a device.
const std::string Id = "USB\\VID_1D57&PID_AC01";
// The filter service name that the routes add to or remove from a device's filter lists, and
// register or delete as a service.
const std::string Service = "usbzqhm00001";
// The program folder; the package folders DRIVERX86, DRIVERX64 and XP64 are appended to it with
// backslashes.
const std::string Folder = "C:\\Kovra\\";
// Where the manual route copies the driver file, by way of Target + ".new".
const std::string Target = "C:\\Windows\\System32\\Drivers\\usbzqhm00001.sys";

// Fixture that starts every test with each package complete and an installer that succeeds and
// changes the devices as a real one would; tests edit Info and Fake before calling Run.
class DriverInstallTest : public testing::Test {
 protected:
  DriverInstallTest() {
    Info.InfFileName = "usbzqhm00001.inf";
    Info.FileName = "usbzqhm00001.sys";
    Info.ServiceName = Service;
    // Every package is there unless a test takes it away.
    for (const char* folder : {"DRIVERX86\\", "DRIVERX64\\", "XP64\\"}) {
      // Each package folder holds the installer, the information file and the driver file, so a
      // test removes one name to see a package reported missing.
      for (const char* file : {"DIFxCmd.exe", "usbzqhm00001.inf", "usbzqhm00001.sys"})
        Fake.Files.insert(Folder + folder + file);
    }
    // Only the x86 driver file has contents, so a manual install can be checked by Target's
    // contents becoming "new driver".
    Fake.Contents[Folder + "DRIVERX86\\usbzqhm00001.sys"] = "new driver";
    // The package installer does what a real one does to each supported device: our service
    // joins (or leaves) the filter list the package names, and the service is registered (or
    // not). It ends with a bit field of counts, as such installers do on success.
    Fake.Installer = {os::TProcessOutcome::TState::Ended, 0, 0x00000101};
    // Fake calls this after logging the installer's run, so PackageEffect can read that run from
    // the end of Log.
    Fake.InstallerEffect = [this](fakes::FakeDriverSetup& F) { PackageEffect(F); };
  }

  // The last log line is the run just made; "'/i " in it means install, and anything else means
  // removal. Only devices whose first hardware ID is Id are changed, in the upper list when
  // Info.UpperFilter is 1 and in the lower list otherwise. Our name is erased first, so a second
  // install still leaves one entry.
  void PackageEffect(fakes::FakeDriverSetup& F) const {
    const bool install = F.Log.back().find("'/i ") != std::string::npos;
    for (os::TSetupDevice& d : F.Devices) {
      if (d.HardwareIds.empty() || d.HardwareIds.front() != Id) continue;
      auto& list = Info.UpperFilter == 1 ? d.UpperFilters : d.LowerFilters;
      std::erase(list, Service);
      if (install) list.push_back(Service);
    }
    if (install)
      F.ExistingServices.insert(Service);
    else
      F.ExistingServices.erase(Service);
  }

  // Builds the request for one install or removal over Fake's current devices and services and
  // returns what InstallDriver reports.
  TDriverInstallResult Run(bool AInstall) {
    kovra::TDriverInstallRequest request;
    request.Install = AInstall;
    request.Driver = &Info;
    request.ProgramFolder = Folder;
    // A device counts as supported when any of its hardware IDs is Id, not only the first.
    request.IsSupported = [](const std::vector<std::string>& AIds) {
      for (const auto& id : AIds)
        if (id == Id) return true;
      return false;
    };
    request.AnySupported = true;
    return kovra::InstallDriver(request, Fake.Bundle());
  }

  // A supported device with the given lower and upper filters. Status 0 is a device without
  // problems; std::nullopt stands for a status that cannot be read, as the "status unreadable"
  // case uses it.
  static os::TSetupDevice Device(std::vector<std::string> ALower, std::vector<std::string> AUpper = {},
                                 std::optional<uint32_t> AStatus = 0) {
    return {{Id, "USB\\VID_1D57"}, std::move(ALower), std::move(AUpper), AStatus};
  }

  // The log without the listing's open and close.
  std::vector<std::string> Changes() const {
    std::vector<std::string> out;
    for (const auto& line : Fake.Log)
      if (line.rfind("list ", 0) != 0 && line != "close list") out.push_back(line);
    return out;
  }

  // The driver's configuration; cases set WHQL, X32WHQL and UpperFilter on it before each run.
  kovra::TDriverInfo Info;
  fakes::FakeDriverSetup Fake;
};

// The table shows how a route is chosen. Unsigned drivers take the manual routes. WHQL alone signs
// for 64-bit Windows, and 32-bit also needs X32WHQL. XP x64 uses its own folder and no flags. The
// problem flag 0x400 brings an already listed device back to an install. A name in the wrong list,
// or written in another case, is judged as shown.
TEST_F(DriverInstallTest, EachDeviceTakesTheRouteItsStateAndTheConfigurationCallFor) {
  // The flags that every package run carries except on XP x64; removal also adds
  // DRIVER_PACKAGE_DELETE_FILES.
  const std::string flags = " DRIVER_PACKAGE_SILENT DRIVER_PACKAGE_FORCE";
  struct TCase {
    const char* Name;
    bool Install;
    os::TSetupDevice Device;
    int WHQL, X32WHQL, UpperFilter;
    bool Is64, IsXp64;
    TDriverAction Action;
    std::string Run;  // the package installer's run, when there is one
  } cases[] = {
      {"not installed, unsigned", true, Device({"other"}), 0, 0, 0, false, false, TDriverAction::ManualInstall, ""},
      {"installed, no problem", true, Device({Service}), 0, 0, 0, false, false, TDriverAction::None, ""},
      {"installed, name in another case", true, Device({"USBZQHM00001"}), 0, 0, 0, false, false, TDriverAction::None,
       ""},
      {"installed with the problem flag", true, Device({Service}, {}, 0x400 | 0x8), 0, 0, 0, false, false,
       TDriverAction::ManualInstall, ""},
      {"installed, status unreadable", true, Device({Service}, {}, std::nullopt), 0, 0, 0, false, false,
       TDriverAction::None, ""},
      {"problem flag but not installed", true, Device({}, {}, 0x400), 0, 0, 0, false, false,
       TDriverAction::ManualInstall, ""},
      {"lower filter wanted, listed upper only", true, Device({}, {Service}), 0, 0, 0, false, false,
       TDriverAction::ManualInstall, ""},
      {"upper filter wanted, listed upper", true, Device({}, {Service}), 0, 0, 1, false, false, TDriverAction::None,
       ""},
      {"upper filter wanted, listed lower only", true, Device({Service}), 0, 0, 1, false, false,
       TDriverAction::ManualInstall, ""},
      {"signed, 32-bit Windows without X32WHQL", true, Device({}), 1, 0, 0, false, false,
       TDriverAction::ManualInstall, ""},
      {"signed, 64-bit Windows", true, Device({}), 1, 0, 0, true, false, TDriverAction::PackageInstall,
       "run C:\\Kovra\\DRIVERX64\\DIFxCmd.exe '/i usbzqhm00001.inf" + flags + "' in C:\\Kovra\\DRIVERX64\\"},
      {"signed for 32-bit too", true, Device({}), 1, 1, 0, false, false, TDriverAction::PackageInstall,
       "run C:\\Kovra\\DRIVERX86\\DIFxCmd.exe '/i usbzqhm00001.inf" + flags + "' in C:\\Kovra\\DRIVERX86\\"},
      {"X32WHQL alone is not signed", true, Device({}), 0, 1, 0, true, false, TDriverAction::ManualInstall, ""},
      {"XP x64", true, Device({}), 1, 0, 0, true, true, TDriverAction::PackageInstall,
       "run C:\\Kovra\\XP64\\DIFxCmd.exe '/i usbzqhm00001.inf' in C:\\Kovra\\XP64\\"},
      {"signed, problem flag", true, Device({Service}, {}, 0x400), 1, 1, 0, false, false,
       TDriverAction::PackageInstall,
       "run C:\\Kovra\\DRIVERX86\\DIFxCmd.exe '/i usbzqhm00001.inf" + flags + "' in C:\\Kovra\\DRIVERX86\\"},
      {"uninstall, not installed", false, Device({"other"}), 0, 0, 0, false, false, TDriverAction::None, ""},
      {"uninstall, listed upper only", false, Device({}, {Service}), 0, 0, 0, false, false, TDriverAction::None, ""},
      {"uninstall, unsigned", false, Device({Service}), 0, 0, 0, true, false, TDriverAction::ManualRemoval, ""},
      {"uninstall, signed 64-bit", false, Device({Service}), 1, 0, 0, true, false, TDriverAction::PackageUninstall,
       "run C:\\Kovra\\DRIVERX64\\DIFxCmd.exe '/u usbzqhm00001.inf" + flags +
           " DRIVER_PACKAGE_DELETE_FILES' in C:\\Kovra\\DRIVERX64\\"},
      {"uninstall, XP x64", false, Device({Service}), 1, 0, 0, true, true, TDriverAction::PackageUninstall,
       "run C:\\Kovra\\XP64\\DIFxCmd.exe '/u usbzqhm00001.inf' in C:\\Kovra\\XP64\\"},
  };
  // Log, devices, platform and signing are reset for each case, so no case leans on the one
  // before; the service set is left as it is.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fake.Log.clear();
    Fake.Devices = {c.Device};
    Fake.Is64 = c.Is64;
    Fake.IsXp64 = c.IsXp64;
    Info.WHQL = c.WHQL;
    Info.X32WHQL = c.X32WHQL;
    Info.UpperFilter = c.UpperFilter;
    const TDriverInstallResult result = Run(c.Install);
    EXPECT_EQ(result.Status, TStatus::Done) << result.Message;
    ASSERT_EQ(result.Devices.size(), 1u);
    // Streaming the action's name makes a wrong action readable in the failure output.
    EXPECT_EQ(result.Devices[0].Action, c.Action) << kovra::DriverActionName(result.Devices[0].Action);
    EXPECT_EQ(result.Devices[0].HardwareId, Id);
    const std::vector<std::string> changes = Changes();
    // A package route must log exactly one change, its run; the manual routes' steps are checked
    // in the tests below.
    if (!c.Run.empty()) {
      EXPECT_EQ(changes, std::vector<std::string>{c.Run});
    }
    // When nothing is to be done, nothing may be logged beyond the listing's open and close.
    if (c.Action == TDriverAction::None) {
      EXPECT_TRUE(changes.empty());
    }
  }
}

// Of the three devices only the first and last are supported, so two get a result and a run, and
// the HID device is neither reported nor touched.
TEST_F(DriverInstallTest, EveryMatchingDeviceGetsItsOwnRunAndOthersAreLeftAlone) {
  Info.WHQL = Info.X32WHQL = 1;
  // The third device lists only "other", so it still needs our filter.
  Fake.Devices = {Device({}), {{"HID\\VID_0000&PID_0001"}, {}, {}, 0}, Device({"other"})};
  const TDriverInstallResult result = Run(true);
  EXPECT_EQ(result.Status, TStatus::Done);
  EXPECT_EQ(result.Devices.size(), 2u);
  EXPECT_EQ(Changes().size(), 2u);
  // The listing is closed only after both runs.
  EXPECT_EQ(Fake.Log.back(), "close list");
  // LastTimeout holds the timeout the installer was run with; the request names none, so the
  // default is used.
  EXPECT_EQ(Fake.LastTimeout, kovra::DefaultInstallerTimeoutMs);
}

// The manual install copies the new file beside the old one and then replaces it. It changes the
// service and creates it when none exists, appends our name after the filters already there, and
// restarts device 0.
TEST_F(DriverInstallTest, ManualInstallAddsOurFilterBesideOthersThroughATemporaryFile) {
  // An old driver is already in place, so the replace step has something to overwrite.
  Fake.Files.insert(Target);
  Fake.Contents[Target] = "old driver";
  // Both lists hold other filters: the lower one must keep "otherfilter" ahead of ours, and the
  // upper one must stay as it was.
  Fake.Devices = {Device({"otherfilter"}, {"upperone"})};
  const TDriverInstallResult result = Run(true);
  ASSERT_EQ(result.Status, TStatus::Done) << result.Message;
  EXPECT_EQ(Changes(), (std::vector<std::string>{
                           "copy C:\\Kovra\\DRIVERX86\\usbzqhm00001.sys -> " + Target + ".new",
                           "replace " + Target + " with " + Target + ".new",
                           "change service usbzqhm00001 'usbzqhm00001_DisplayChange' " + Target,
                           "create service usbzqhm00001 'usbzqhm00001_Display' " + Target,
                           "lower filters 0 = [otherfilter,usbzqhm00001]",
                           "restart 0",
                       }));
  EXPECT_EQ(Fake.Contents[Target], "new driver");
  // The temporary file is gone after the replace.
  EXPECT_FALSE(Fake.Files.count(Target + ".new"));
  EXPECT_EQ(Fake.Devices[0].UpperFilters, std::vector<std::string>{"upperone"});

  // Again with the problem flag: the service is changed, not created, and the list keeps one entry.
  Fake.Log.clear();
  // The first run left our name in the lower list and the service registered; the problem flag
  // makes the device need an install again.
  Fake.Devices[0].NodeStatus = 0x400;
  ASSERT_EQ(Run(true).Status, TStatus::Done);
  EXPECT_EQ(Changes(), (std::vector<std::string>{
                           "copy C:\\Kovra\\DRIVERX86\\usbzqhm00001.sys -> " + Target + ".new",
                           "replace " + Target + " with " + Target + ".new",
                           "change service usbzqhm00001 'usbzqhm00001_DisplayChange' " + Target,
                           "restart 0",
                       }));
}

// Removal takes our name out of the lower list, matching it without regard to case and keeping the
// others in order. It may leave the list empty, then deletes the service and restarts the device.
TEST_F(DriverInstallTest, ManualRemovalTakesOutOnlyOurFilterAndThenTheService) {
  struct TCase {
    std::vector<std::string> Before;
    std::string Written;
  } cases[] = {
      {{"first", "USBZQHM00001", "last"}, "lower filters 0 = [first,last]"},
      {{Service}, "lower filters 0 = []"},
  };
  for (const TCase& c : cases) {
    Fake.Log.clear();
    // The service exists at the start of each case, so its deletion succeeds.
    Fake.ExistingServices = {Service};
    Fake.Devices = {Device(c.Before)};
    const TDriverInstallResult result = Run(false);
    EXPECT_EQ(result.Status, TStatus::Done) << result.Message;
    EXPECT_EQ(Changes(), (std::vector<std::string>{c.Written, "delete service usbzqhm00001", "restart 0"}));
  }
  // A service already gone does not stop the entry from going: without it the device would not start.
  Fake.Log.clear();
  Fake.Devices = {Device({Service})};
  EXPECT_EQ(Run(false).Status, TStatus::Done);
}

TEST_F(DriverInstallTest, AFailedCopyOrReplaceLeavesTheWorkingDriverAndGoesNoFurther) {
  for (const char* step : {"copy", "replace"}) {
    SCOPED_TRACE(step);
    Fake.Log.clear();
    // Errors gives the step named here the error code 112, as the message check below expects.
    Fake.Errors = {{step, 112}};
    // Target is put back each round, so both steps start from a working old driver.
    Fake.Files.insert(Target);
    Fake.Contents[Target] = "old driver";
    Fake.Devices = {Device({"otherfilter"})};
    const TDriverInstallResult result = Run(true);
    EXPECT_EQ(result.Status, TStatus::Failed);
    EXPECT_NE(result.Message.find("error 112"), std::string::npos) << result.Message;
    EXPECT_NE(result.Message.find(Id), std::string::npos) << result.Message;
    EXPECT_EQ(Fake.Contents[Target], "old driver");
    EXPECT_FALSE(Fake.Files.count(Target + ".new"));
    // Neither the service nor the filter list may be touched after a failed copy or replace.
    for (const auto& line : Changes()) {
      EXPECT_EQ(line.find("service"), std::string::npos) << line;
      EXPECT_EQ(line.find("filters"), std::string::npos) << line;
    }
  }
}

// Every failure returns Failed, with a message naming the step that failed and the error or code
// it got.
TEST_F(DriverInstallTest, EveryFailureReachesTheCaller) {
  // An installer that ends normally with code 0; with InstallerEffect cleared, the device is left
  // as it was.
  const os::TProcessOutcome ended{os::TProcessOutcome::TState::Ended, 0, 0};
  struct TCase {
    const char* Name;
    bool Install;
    bool Signed;
    std::vector<std::string> Lower;
    std::map<std::string, uint32_t> Errors;
    os::TProcessOutcome Installer;
    std::string RemoveFile;
    std::string Expected;  // in the message
  } cases[] = {
      {"installer timed out", true, true, {}, {}, {os::TProcessOutcome::TState::TimedOut, 0, 0}, "",
       "did not finish within 300 s"},
      {"installer did not start", true, true, {}, {}, {os::TProcessOutcome::TState::NotStarted, 740, 0}, "",
       "did not start (error 740)"},
      {"installer failed", false, true, {Service}, {}, {os::TProcessOutcome::TState::Ended, 0, 3}, "",
       "ended with code 0x00000003, but the device still lists the driver among its filters"},
      {"no installer", true, true, {}, {}, ended, "C:\\Kovra\\DRIVERX86\\DIFxCmd.exe",
       "driver package not found: C:\\Kovra\\DRIVERX86\\DIFxCmd.exe"},
      {"no information file", false, true, {Service}, {}, ended, "C:\\Kovra\\DRIVERX86\\usbzqhm00001.inf",
       "driver package not found: C:\\Kovra\\DRIVERX86\\usbzqhm00001.inf"},
      {"no driver file", true, false, {}, {}, ended, "C:\\Kovra\\DRIVERX86\\usbzqhm00001.sys",
       "driver package not found: C:\\Kovra\\DRIVERX86\\usbzqhm00001.sys"},
      {"service not changed", true, false, {}, {{"change", 5}}, ended, "", "service could not be registered (error 5)"},
      {"service not created", true, false, {}, {{"create", 5}}, ended, "", "service could not be registered (error 5)"},
      {"filters not written", true, false, {}, {{"filters", 5}}, ended, "", "filter list could not be written (error 5)"},
      {"filters not cleared", false, false, {Service}, {{"filters", 5}}, ended, "",
       "filter list could not be written (error 5)"},
      {"service not deleted", false, false, {Service}, {{"delete service", 5}}, ended, "",
       "service could not be deleted (error 5)"},
  };
  Fake.InstallerEffect = nullptr;  // an installer that fails changes nothing
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fake.Log.clear();
    Fake.Errors = c.Errors;
    Fake.Installer = c.Installer;
    // No service exists at the start, so a manual install has to register one and a removal finds
    // none to delete.
    Fake.ExistingServices.clear();
    // One package file is taken away for the case and put back after it, so the following cases
    // see a whole package.
    if (!c.RemoveFile.empty()) Fake.Files.erase(c.RemoveFile);
    // Signed cases take the package route, which needs the installer and the information file;
    // unsigned ones take the manual route, which needs the driver file.
    Info.WHQL = Info.X32WHQL = c.Signed ? 1 : 0;
    Fake.Devices = {Device(c.Lower)};
    const TDriverInstallResult result = Run(c.Install);
    EXPECT_EQ(result.Status, TStatus::Failed);
    EXPECT_NE(result.Message.find(c.Expected), std::string::npos) << result.Message;
    if (!c.RemoveFile.empty()) {
      // The missing file is found before any step is logged.
      EXPECT_TRUE(Changes().empty()) << "a missing package touches nothing";
      Fake.Files.insert(c.RemoveFile);
    }
  }
}

// The devices are looked at first: with nothing to do, the package is not needed, and a
// missing one is no failure.
TEST_F(DriverInstallTest, NothingToDoNeedsNoPackage) {
  // No package file exists anywhere in these cases.
  Fake.Files.clear();
  // X32WHQL is set so that WHQL alone decides, on 32-bit Windows, whether a case is signed.
  Info.X32WHQL = 1;
  const os::TSetupDevice other{{"HID\\VID_0000&PID_0001"}, {}, {}, 0};
  struct TCase {
    const char* Name;
    bool Install;
    int WHQL;
    std::vector<os::TSetupDevice> Devices;
    TStatus Status;
    std::string Message;
  } cases[] = {
      {"installed, signed", true, 1, {Device({Service})}, TStatus::Done, "the driver is already installed"},
      {"installed, manual", true, 0, {Device({Service})}, TStatus::Done, "the driver is already installed"},
      {"not installed, signed removal", false, 1, {Device({"other"})}, TStatus::Done,
       "the driver is not installed"},
      {"no supported device", true, 1, {other}, TStatus::NoDevice, "no supported device is present"},
      {"no device at all", false, 1, {}, TStatus::NoDevice, "no supported device is present"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fake.Log.clear();
    Fake.Devices = c.Devices;
    Info.WHQL = c.WHQL;
    const TDriverInstallResult result = Run(c.Install);
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_EQ(result.Message, c.Message);
    EXPECT_TRUE(Changes().empty());
  }
  // A change needs the package, and its absence is found before anything is touched.
  Fake.Log.clear();
  // Both devices need our filter, so the missing installer must be reported before either is
  // touched.
  Fake.Devices = {Device({"other"}), Device({})};
  Info.WHQL = 1;
  const TDriverInstallResult result = Run(true);
  EXPECT_EQ(result.Status, TStatus::Failed);
  // The first file checked on the signed 32-bit route is the installer in DRIVERX86.
  EXPECT_EQ(result.Message, "driver package not found: C:\\Kovra\\DRIVERX86\\DIFxCmd.exe");
  EXPECT_TRUE(Changes().empty());
}

// The package installer's exit code may be a bit field of counts on success, or 0 when it did
// nothing: the device as the run left it decides, and the code stays in the message.
TEST_F(DriverInstallTest, APackageRunIsJudgedByTheDeviceAfterwardsAndKeepsItsCode) {
  // Signed for both word sizes, so every case takes the package route.
  Info.WHQL = Info.X32WHQL = 1;
  // What the simulated installer does to the system: nothing, filter and service, the filter
  // without the service, or leaving the device unreadable.
  enum TEffect { Nothing, Whole, FilterOnly, DeviceGone };
  struct TCase {
    const char* Name;
    bool Install;
    std::vector<std::string> Lower;
    uint32_t Code;
    TEffect Effect;
    TStatus Status;
    std::string Device;   // the device's message
    std::string Summary;  // the whole result's line, when it is not the device's
  } cases[] = {
      {"installed, counts in the code", true, {}, 0x00000101, Whole, TStatus::Done,
       "installed by the package installer (code 0x00000101)",
       "driver installed (1 device; package installer code 0x00000101)"},
      {"installed, a code with the high bit", true, {}, 0x80010100, Whole, TStatus::Done,
       "installed by the package installer (code 0x80010100)",
       "driver installed (1 device; package installer code 0x80010100)"},
      {"code 0 but nothing done", true, {}, 0, Nothing, TStatus::Failed,
       "the package installer ended with code 0x00000000, but the device does not list the driver among its "
       "filters",
       ""},
      {"listed, but no service", true, {}, 0x00000100, FilterOnly, TStatus::Failed,
       "the package installer ended with code 0x00000100, but the driver service is not registered", ""},
      {"device gone afterwards", true, {}, 0x00000100, DeviceGone, TStatus::Failed,
       "the package installer ended with code 0x00000100, and the device could not be read afterwards", ""},
      {"removed, with a code", false, {Service}, 0x00000001, Whole, TStatus::Done,
       "removed by the package installer (code 0x00000001)",
       "driver removed (1 device; package installer code 0x00000001)"},
      {"still listed after removal", false, {Service}, 0, Nothing, TStatus::Failed,
       "the package installer ended with code 0x00000000, but the device still lists the driver among its "
       "filters",
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fake.Devices = {Device(c.Lower)};
    // A removal starts with the service registered and an install without it, so only the run's
    // effect can make the final state right.
    Fake.ExistingServices = c.Install ? std::set<std::string>{} : std::set<std::string>{Service};
    // Cleared each round so a device made unreadable in an earlier case does not carry over.
    Fake.Unreadable.clear();
    // The exit code is written as eight hex digits; 0x80010100 still counts as success once the
    // device shows the driver.
    Fake.Installer = {os::TProcessOutcome::TState::Ended, 0, c.Code};
    // c is captured by reference; the lambda is only called inside Run in this same iteration.
    Fake.InstallerEffect = [&](fakes::FakeDriverSetup& F) {
      if (c.Effect == Whole || c.Effect == FilterOnly) PackageEffect(F);
      if (c.Effect == FilterOnly) F.ExistingServices.clear();
      if (c.Effect == DeviceGone) F.Unreadable.insert(0);
    };
    const TDriverInstallResult result = Run(c.Install);
    EXPECT_EQ(result.Status, c.Status) << result.Message;
    ASSERT_EQ(result.Devices.size(), 1u);
    EXPECT_EQ(result.Devices[0].Message, c.Device);
    // With no summary of its own, a failed result's message is the device's message after Id and
    // ": ".
    EXPECT_EQ(result.Message, c.Summary.empty() ? Id + ": " + c.Device : c.Summary);
  }
}

// Three results are checked in turn: no supported device, a device list that cannot be read, and a
// restart that fails.
TEST_F(DriverInstallTest, NoDeviceOrNoListIsSaidSoAndARestartThatFailsIsNotHidden) {
  // Only a HID device is present, which IsSupported rejects.
  Fake.Devices = {{{"HID\\VID_0000&PID_0001"}, {}, {}, 0}};
  TDriverInstallResult result = Run(true);
  EXPECT_EQ(result.Status, TStatus::NoDevice);
  EXPECT_EQ(result.Message, "no supported device is present");

  // The listing fails with error 13, and the result reports it as a failure instead of NoDevice.
  Fake.ListAvailable = false;
  result = Run(true);
  EXPECT_EQ(result.Status, TStatus::Failed);
  EXPECT_NE(result.Message.find("present devices is not available (error 13)"), std::string::npos);

  Fake.ListAvailable = true;
  Fake.Devices = {Device({})};
  // The install itself succeeds; the failed restart marks the device as needing one and appears in
  // the message.
  Fake.Errors = {{"restart", 31}};
  result = Run(true);
  EXPECT_EQ(result.Status, TStatus::Done);
  ASSERT_EQ(result.Devices.size(), 1u);
  EXPECT_TRUE(result.Devices[0].RestartNeeded);
  EXPECT_NE(result.Message.find("did not restart (error 31)"), std::string::npos) << result.Message;
}

// The component's own entry: the configured IDs and package names and the program's folder.
TEST(DriverInstallCommandTest, HidInstallDriverUsesTheConfigurationBesideTheProgram) {
  const auto dir = std::filesystem::temp_directory_path() / "kovra-driver-install";
  std::filesystem::create_directories(dir);
  // The configured ID is lower case and still matches the device's upper-case ID. UpperFilter=1
  // puts the filter into the upper list, and no WHQL key is given.
  const std::string text =
      "[usbdevicelist]\nid1=usb\\vid_1d57&pid_ac01\n[DEVICE]\nFileName=drv.sys\nServiceName=svc\nUpperFilter=1\n";
  ASSERT_TRUE(os::WriteWholeFile((dir / "config.ini").string(), text.data(), text.size()));
  // The folder ends with "/", and package paths append backslash parts to it, as the expected copy
  // line shows.
  const std::string folder = dir.string() + "/";

  fakes::FakeDeviceIo io;
  fakes::FakeDeviceSetup setup;
  fakes::FakeDeviceNotifications notifications;
  fakes::FakeDeviceEventHost host;
  fakes::FakeDriverSetup fake;
  // Only the driver file exists, which is all the manual route that this run takes needs.
  fake.Files.insert(folder + "DRIVERX86\\drv.sys");
  // The second device is the supported one, and its upper list already holds "other".
  fake.Devices = {{{"HID\\VID_0000&PID_0001"}, {}, {}, 0}, {{Id}, {}, {"other"}, 0}};
  const kovra::TDriverInstallServices driver = fake.Bundle();

  {
    // Without a driver-install service in the bundle the command refuses to install.
    kovra::TkxSTDCommand cmd(nullptr, kovra::TDeviceServices{io, setup, notifications, host}, folder);
    const TDriverInstallResult result = cmd.HidInstallDriver(true);
    EXPECT_EQ(result.Status, TStatus::Failed);
    EXPECT_EQ(result.Message, "driver installation is not available in this build");
  }
  // The bundle's last member is the driver-install services built over fake.
  kovra::TkxSTDCommand cmd(nullptr, kovra::TDeviceServices{io, setup, notifications, host, nullptr, &driver},
                           folder);
  const TDriverInstallResult result = cmd.HidInstallDriver(true);
  EXPECT_EQ(result.Status, TStatus::Done) << result.Message;
  // The manual route gives no installer code in the summary.
  EXPECT_EQ(result.Message, "driver installed (1 device)");
  // Our service is appended after the filter that was already there.
  EXPECT_EQ(fake.Devices[1].UpperFilters, (std::vector<std::string>{"other", "svc"}));
  // Log[0] is the listing's opening line, so the copy is the first change.
  EXPECT_EQ(fake.Log[1], "copy " + folder + "DRIVERX86\\drv.sys -> C:\\Windows\\System32\\Drivers\\drv.sys.new");
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The shipped config.ini against the HID setup class as the system lists it for the mouse:
// each HID interface of the composite mouse is a node of its own there, driven by the HID
// class's USB miniport and named by the interface's USB hardware IDs (with "&MI_nn"); the
// composite parent (named without "&MI_nn") belongs to the USB class and is never listed; the
// collections of an interface are further nodes named "HID\...". The filter goes onto the
// interface nodes.
TEST(DriverInstallCommandTest, TheShippedListNamesTheMousesInterfaceNodes) {
  // KOVRA_TEST_DATA_DIR names the folder that holds the config.ini.in template.
  const auto shipped = os::ReadWholeFile(std::string(KOVRA_TEST_DATA_DIR) + "/config.ini.in");
  ASSERT_TRUE(shipped);
  const auto dir = std::filesystem::temp_directory_path() / "kovra-driver-shipped";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(os::WriteWholeFile((dir / "config.ini").string(), shipped->data(), shipped->size()));
  const std::string folder = dir.string() + "/";

  fakes::FakeDeviceIo io;
  fakes::FakeDeviceSetup setup;
  fakes::FakeDeviceNotifications notifications;
  fakes::FakeDeviceEventHost host;
  fakes::FakeDriverSetup fake;
  // Only the x86 driver file exists, since the shipped configuration leads to the manual route
  // here.
  fake.Files.insert(folder + "DRIVERX86\\usbzqhm00001.sys");
  // Two interface nodes of PID_0001, one HID collection of its second interface, and a PID_0002
  // device named without "&MI_nn".
  fake.Devices = {
      {{"USB\\VID_FFF0&PID_0001&REV_0100&MI_00", "USB\\VID_FFF0&PID_0001&MI_00"}, {}, {}, 0},
      {{"USB\\VID_FFF0&PID_0001&REV_0100&MI_01", "USB\\VID_FFF0&PID_0001&MI_01"}, {}, {}, 0},
      {{"HID\\VID_FFF0&PID_0001&REV_0100&MI_01&Col01", "HID\\VID_FFF0&PID_0001&MI_01&Col01",
        "HID_DEVICE_UP:FF00_U:0001", "HID_DEVICE"},
       {},
       {},
       0},
      {{"USB\\VID_FFF0&PID_0002&REV_0100", "USB\\VID_FFF0&PID_0002"}, {}, {}, 0},
  };
  const kovra::TDriverInstallServices driver = fake.Bundle();
  kovra::TkxSTDCommand cmd(nullptr, kovra::TDeviceServices{io, setup, notifications, host, nullptr, &driver},
                           folder);
  const TDriverInstallResult result = cmd.HidInstallDriver(true);
  EXPECT_EQ(result.Status, TStatus::Done) << result.Message;
  // Three devices: both interface nodes and the PID_0002 device, but not the collection.
  EXPECT_EQ(result.Message, "driver installed (3 devices)");
  const std::vector<std::string> ours{"usbzqhm00001"};
  EXPECT_EQ(fake.Devices[0].LowerFilters, ours);
  EXPECT_EQ(fake.Devices[1].LowerFilters, ours);
  EXPECT_TRUE(fake.Devices[2].LowerFilters.empty()) << "a collection node is no interface";
  EXPECT_EQ(fake.Devices[3].LowerFilters, ours);

  // The two lists name the same devices: every supported HID collection has its interface
  // node among the nodes that get the filter.
  const std::vector<std::string>& usb = cmd.GetUSBDeviceList();
  for (std::string id : cmd.GetHIDDeviceList()) {
    // Turns a HID collection ID into its interface ID, e.g. "HID\VID_FFF0&PID_0001&MI_01&Col01"
    // becomes "USB\VID_FFF0&PID_0001&MI_01"; the first three characters are assumed to be the
    // class prefix.
    id.replace(0, 3, "USB");
    if (const size_t col = id.find("&Col"); col != std::string::npos) id.erase(col);
    EXPECT_NE(std::find(usb.begin(), usb.end(), id), usb.end()) << id;
  }
  // The temporary folder is removed only when every ASSERT before it has passed.
  std::filesystem::remove_all(dir);
}

}  // namespace
