// The driver tool as a user runs it, and the Windows side of installing: files replaced in one
// step, the kind of Windows, and a device list that opens.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32DriverSetup.h"

namespace {

struct TToolRun {
  DWORD ExitCode = 0xFFFFFFFF;
  std::string Output;
};

// Runs ACommandLine with its output on a pipe and waits for it (at most 60 s).
TToolRun RunTool(const std::string& ACommandLine, const std::string& AFolder) {
  TToolRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readSide = nullptr, writeSide = nullptr;
  if (!CreatePipe(&readSide, &writeSide, &inherit, 0)) return run;
  SetHandleInformation(readSide, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeSide;
  startup.hStdError = writeSide;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring command = os::Widen(ACommandLine);
  const std::wstring folder = os::Widen(AFolder);
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      folder.c_str(), &startup, &process);
  CloseHandle(writeSide);
  if (started) {
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(readSide, buffer, sizeof buffer, &got, nullptr) && got > 0) run.Output.append(buffer, got);
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &run.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readSide);
  while (!run.Output.empty() && (run.Output.back() == '\n' || run.Output.back() == '\r')) run.Output.pop_back();
  return run;
}

class DriverToolTest : public testing::Test {
 protected:
  void SetUp() override {
    FFolder = os::ProgramFolder() + "kxdriver-test\\";
    os::CreateDir(FFolder.substr(0, FFolder.size() - 1));
    ASSERT_TRUE(CopyFileW(os::Widen(os::ProgramFolder() + "kxdriver.exe").c_str(),
                          os::Widen(FFolder + "kxdriver.exe").c_str(), FALSE))
        << "kxdriver.exe beside the tests";
  }
  void WriteConfig(const std::string& AText) {
    ASSERT_TRUE(os::WriteWholeFile(FFolder + "config.ini", AText.data(), AText.size()));
  }
  std::string FFolder;
};

// No supported device is plugged in here: there is nothing to do, and no package is needed
// to say so. The line and the code also reach a file for a caller that cannot read either.
TEST_F(DriverToolTest, WithNothingToDoItNeedsNoPackage) {
  WriteConfig("[DEVICE]\nWHQL=1\nX32WHQL=1\n[usbdevicelist]\nid1=USB\\VID_FFF0&PID_0001&MI_00\n");
  const std::string tool = "\"" + FFolder + "kxdriver.exe\"";
  const std::string resultFile = FFolder + "result.txt";
  const std::string usage = "usage: kxdriver install|uninstall [--result FILE]";
  struct TCase {
    std::string Arguments;
    DWORD ExitCode;
    std::string Output;
  } cases[] = {
      {" install", 3, "no supported device is present"},
      {" uninstall", 3, "no supported device is present"},
      {" install --result \"" + resultFile + "\"", 3, "no supported device is present"},
      {" repair", 2, usage},
      {" install --output x", 2, usage},
      {"", 2, usage},
  };
  for (const TCase& c : cases) {
    const TToolRun run = RunTool(tool + c.Arguments, FFolder);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Arguments;
    EXPECT_EQ(run.Output, c.Output) << c.Arguments;
  }
  const auto written = os::ReadWholeFile(resultFile);
  ASSERT_TRUE(written);
  const std::wstring expected = L"3\r\nno supported device is present\r\n";
  ASSERT_EQ(written->size(), expected.size() * 2);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(written->data()), expected.size()), expected);
  os::RemoveFile(resultFile);
}

// The package installer's run: its exit code comes back, a missing installer is said so, and
// a run that outlasts the bound is reported instead of waited for.
TEST_F(DriverToolTest, AHiddenRunIsWaitedForOnlyWithinItsBound) {
  using TState = os::TProcessOutcome::TState;
  WriteConfig("[DEVICE]\nWHQL=1\nX32WHQL=1\n");
  os::IProcessRunner& runner = os::Win32ProcessRunner();
  const os::TProcessOutcome ended = runner.RunHidden(FFolder + "kxdriver.exe", "install", FFolder, 60000);
  EXPECT_EQ(ended.State, TState::Ended);
  EXPECT_EQ(ended.ExitCode, 3u);

  const os::TProcessOutcome missing = runner.RunHidden(FFolder + "DRIVERX64\\DIFxCmd.exe", "/i a.inf", FFolder, 60000);
  EXPECT_EQ(missing.State, TState::NotStarted);
  EXPECT_NE(missing.Error, 0u);

  // A copy of its own, so that the run it leaves behind holds no file another test replaces.
  CopyFileW(os::Widen(FFolder + "kxdriver.exe").c_str(), os::Widen(FFolder + "kxdriver-late.exe").c_str(), FALSE);
  const os::TProcessOutcome late = runner.RunHidden(FFolder + "kxdriver-late.exe", "install", FFolder, 0);
  EXPECT_EQ(late.State, TState::TimedOut);
}

TEST(Win32DriverSetupTest, TheDriverFileIsReplacedInOneStepOrNotAtAll) {
  os::IInstallFiles& files = os::Win32InstallFiles();
  EXPECT_FALSE(files.WindowsFolder().empty());
  EXPECT_NE(files.WindowsFolder().back(), '\\');
  const std::string dir = os::ProgramFolder();
  const std::string source = dir + "driver-new.bin", target = dir + "driver.bin", temporary = target + ".new";
  ASSERT_TRUE(os::WriteWholeFile(source, "new", 3));
  ASSERT_TRUE(os::WriteWholeFile(target, "old", 3));
  files.Remove(temporary);

  EXPECT_EQ(files.Copy(dir + "no-such-file.bin", temporary), 2u);
  EXPECT_FALSE(files.FileExists(temporary));
  EXPECT_EQ(files.Copy(source, temporary), 0u);
  EXPECT_EQ(files.Replace(temporary, target), 0u);
  EXPECT_FALSE(files.FileExists(temporary));
  EXPECT_EQ(*os::ReadWholeFile(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_NE(files.Replace(temporary, target), 0u);
  EXPECT_EQ(files.Remove(target), 0u);
  EXPECT_NE(files.Remove(target), 0u);
  files.Remove(source);
}

TEST(Win32DriverSetupTest, KnowsItsWindowsAndListsTheHidClass) {
  // A 64-bit program runs on nothing else; the test program under Wine is one.
  if (sizeof(void*) == 8) {
    EXPECT_TRUE(os::Win32SystemKind().Is64BitWindows());
  }
  EXPECT_FALSE(os::Win32SystemKind().IsXpProfessionalX64());
  uint32_t error = 0;
  auto set = os::Win32DeviceInstallSetup().OpenPresent("{745a17a0-74d3-11d0-b6fe-00a0c90f57da}", error);
  ASSERT_TRUE(set) << "error " << error;
  for (size_t i = 0; i < set->Devices().size(); ++i) {
    EXPECT_FALSE(set->Devices()[i].HardwareIds.empty());
    // Read again from the system, the same device.
    const auto again = set->Reread(i);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->HardwareIds, set->Devices()[i].HardwareIds);
  }
  EXPECT_FALSE(set->Reread(set->Devices().size()));
  EXPECT_EQ(os::Win32ServiceControl().QueryService("kovra-no-such-service"),
            os::SetupError::ServiceDoesNotExist);
  EXPECT_FALSE(os::Win32DeviceInstallSetup().OpenPresent("not a class", error));
  EXPECT_NE(error, 0u);
}

}  // namespace
