// The programs behind windows and the file dialogs, with the system's own windows, event hook,
// processes and dialogs: the test makes windows of its own, starts another program, and answers
// the dialogs from a second thread as a user would.
#include <dlgs.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WinTestWindow.h"
#include "platform/os/FileDialogs.h"
#include "platform/os/Programs.h"
#include "platform/os/Text.h"
#include "platform/vcl/Forms.h"

namespace {

using kovra::test::PumpUntil;
using namespace std::string_literals;

std::string Lower(std::string AText) {
  for (char& c : AText)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return AText;
}

std::string OwnExecutable() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return os::Narrow(path);
}

// A plain top-level window of the test, titled, shown, destroyed with the object.
class TTestWindow {
 public:
  explicit TTestWindow(const wchar_t* ATitle, int ALeft = 100) {
    static const ATOM registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"ProgramsWinTestWindow";
      return RegisterClassW(&wc);
    }();
    (void)registered;
    // A popup: Wine waits seconds for a window manager to let a framed window go.
    FWindow = CreateWindowExW(0, L"ProgramsWinTestWindow", ATitle, WS_POPUP | WS_VISIBLE, ALeft, 100, 300,
                              200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TTestWindow() {
    if (FWindow) DestroyWindow(FWindow);
  }
  TTestWindow(const TTestWindow&) = delete;
  TTestWindow& operator=(const TTestWindow&) = delete;
  HWND Handle() const { return FWindow; }
  uintptr_t Id() const { return reinterpret_cast<uintptr_t>(FWindow); }

 private:
  HWND FWindow = nullptr;
};

// Another program, ended by its handle when the test is done with it.
class TStartedProgram {
 public:
  explicit TStartedProgram(const std::wstring& APath) {
    std::wstring command = L"\"" + APath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(APath.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &FProcess))
      FProcess = {};
    if (FProcess.hThread) CloseHandle(FProcess.hThread);
    FProcess.hThread = nullptr;
    if (FProcess.hProcess) WaitForInputIdle(FProcess.hProcess, 10000);
  }
  ~TStartedProgram() { End(); }
  TStartedProgram(const TStartedProgram&) = delete;
  TStartedProgram& operator=(const TStartedProgram&) = delete;
  bool Started() const { return FProcess.hProcess != nullptr; }
  DWORD Id() const { return FProcess.dwProcessId; }
  void End() {
    if (!FProcess.hProcess) return;
    TerminateProcess(FProcess.hProcess, 0);
    WaitForSingleObject(FProcess.hProcess, 10000);
    CloseHandle(FProcess.hProcess);
    FProcess.hProcess = nullptr;
  }

 private:
  PROCESS_INFORMATION FProcess{};
};

os::IPrograms& Programs() {
  os::IPrograms* programs = vcl::Application.Services().Programs;
  EXPECT_NE(programs, nullptr) << "the Win32 platform services have no programs";
  return *programs;
}

const os::TWindowProgram* Find(const std::vector<os::TWindowProgram>& AList, const std::string& AFileName) {
  for (const os::TWindowProgram& program : AList)
    if (Lower(os::ProgramFileName(program.Path)) == Lower(AFileName)) return &program;
  return nullptr;
}

TEST(ProgramsWinTest, AWindowTellsTheExecutableOfItsProcess) {
  os::IPrograms& programs = Programs();
  TTestWindow window(L"programs: own window");
  ASSERT_TRUE(window.Handle());
  const std::string path = programs.WindowProgram(window.Id());
  const std::string own = OwnExecutable();
  EXPECT_EQ(Lower(os::ProgramFileName(path)), Lower(os::ProgramFileName(own))) << path << " / " << own;
  EXPECT_EQ(Lower(path), Lower(own));

  // No window, and a window that is gone, have no program.
  HWND gone =
      CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(gone);
  DestroyWindow(gone);
  for (uintptr_t none : {uintptr_t{0}, reinterpret_cast<uintptr_t>(gone)})
    EXPECT_EQ(programs.WindowProgram(none), "") << none;
}

TEST(ProgramsWinTest, TheWatchReportsEachWindowBroughtToTheFrontOnceUntilItStops) {
  os::IPrograms& programs = Programs();
  TTestWindow first(L"programs: first", 100), second(L"programs: second", 450);
  ASSERT_TRUE(first.Handle() && second.Handle());
  SetForegroundWindow(first.Handle());
  PumpUntil([] { return false; }, 100);
  auto settle = [] { PumpUntil([] { return false; }, 700); };  // a few looks at the window in front

  std::vector<uintptr_t> seen;
  ASSERT_TRUE(programs.WatchForeground([&](uintptr_t AWindow) { seen.push_back(AWindow); }));
  settle();
  EXPECT_TRUE(seen.empty()) << "the window already in front was reported";
  // This program's own windows count: the configurator in front is a program in front.
  SetForegroundWindow(second.Handle());
  EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }, 3000));
  EXPECT_EQ(programs.ForegroundWindow(), second.Id());
  SetForegroundWindow(second.Handle());
  settle();
  SetForegroundWindow(first.Handle());
  EXPECT_TRUE(PumpUntil([&] { return seen.size() >= 2; }, 3000));
  settle();
  EXPECT_EQ(seen, (std::vector<uintptr_t>{second.Id(), first.Id()}));
  EXPECT_EQ(programs.ForegroundWindow(), first.Id());

  // A handler may stop the watch itself; nothing comes after a stop.
  int calls = 0;
  ASSERT_TRUE(programs.WatchForeground([&](uintptr_t) {
    ++calls;
    programs.StopWatchingForeground();
  }));
  SetForegroundWindow(second.Handle());
  EXPECT_TRUE(PumpUntil([&] { return calls > 0; }, 3000));
  SetForegroundWindow(first.Handle());
  settle();
  EXPECT_EQ(calls, 1);

  ASSERT_TRUE(programs.WatchForeground([&](uintptr_t AWindow) { seen.push_back(AWindow); }));
  programs.StopWatchingForeground();
  SetForegroundWindow(second.Handle());
  settle();
  EXPECT_EQ(seen.size(), 2u) << "a report after the watch stopped";
  EXPECT_EQ(programs.ForegroundWindow(), second.Id());
}

// The callbacks of the window enumerations are named functions: the 32-bit system calls them as
// stdcall, which a lambda does not convert to.
struct TProcessWindowSearch {
  DWORD Process;
  HWND Found;
};

BOOL CALLBACK FindProcessWindow(HWND AWindow, LPARAM AData) {
  auto* search = reinterpret_cast<TProcessWindowSearch*>(AData);
  DWORD process = 0;
  GetWindowThreadProcessId(AWindow, &process);
  if (process != search->Process || !IsWindowVisible(AWindow) || GetWindow(AWindow, GW_OWNER)) return TRUE;
  search->Found = AWindow;
  return FALSE;
}

// The visible top-level window of the process AProcess that a user switches to; null when none.
HWND ProcessWindow(DWORD AProcess) {
  TProcessWindowSearch search{AProcess, nullptr};
  EnumWindows(&FindProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

double MillisecondsSince(const LARGE_INTEGER& AStart) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - AStart.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

// The user's real case: another program's window clicked to the front, and back. Each change is
// timed from the moment it is made to its report, with the queue served as soon as anything
// arrives, so that the time is the watch's and not the test's. Notepad's edit box takes the focus
// with its window, and the system tells of that at once (Wine 8 through the focus event alone);
// this test's plain window, like a game's, is made active without any event on Wine 8, where
// only the look at the window in front finds it.
TEST(ProgramsWinTest, WindowsBroughtToTheFrontAreReportedAtOnceWhenTheSystemTellsElseWithinAQuarterSecond) {
  os::IPrograms& programs = Programs();
  TTestWindow own(L"programs: this test's window");
  ASSERT_TRUE(own.Handle());
  std::wstring system(MAX_PATH, L'\0');
  system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
  TStartedProgram notepad(system + L"\\notepad.exe");
  ASSERT_TRUE(notepad.Started());
  HWND other = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (other = ProcessWindow(notepad.Id())) != nullptr; }, 10000));
  ASSERT_TRUE(SetForegroundWindow(own.Handle()));
  PumpUntil([] { return false; }, 100);

  struct TReport {
    uintptr_t Window;
    double Ms;
  };
  std::vector<TReport> reports;
  LARGE_INTEGER start{};
  // However the test ends, no report comes to this test's locals once it has.
  struct TStop {
    os::IPrograms& Programs;
    ~TStop() { Programs.StopWatchingForeground(); }
  } stop{programs};
  ASSERT_TRUE(programs.WatchForeground([&](uintptr_t AWindow) {
    reports.push_back({AWindow, MillisecondsSince(start)});
  }));
  auto reported = [&](size_t ACount) {
    const DWORD begin = GetTickCount();
    while (reports.size() < ACount && GetTickCount() - begin < 3000) {
      MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      kovra::test::Pump();
    }
    return reports.size() >= ACount;
  };
  // Told at once: a few milliseconds, with room for a busy machine. A watch that only looked
  // every quarter second would come in under it for all five of notepad's rounds about once in a
  // hundred runs.
  constexpr double AtOnce = 100;
  // Not told: the watch's promise, with room for a timer that a busy machine serves late. A watch
  // that looked less often once notepad's focus event came (the event does not come for every
  // window) would come in under it for all five rounds of the plain window once in fifty runs.
  constexpr double QuarterSecondAndSlack = 450;
  std::string told, found;
  for (int round = 0; round < 10; ++round) {
    const bool toNotepad = round % 2 == 0;
    HWND target = toNotepad ? other : own.Handle();
    QueryPerformanceCounter(&start);
    // Another program's window is in front only once that program has taken the activation:
    // until then nothing is.
    ASSERT_TRUE(SetForegroundWindow(target)) << round;
    ASSERT_TRUE(reported(static_cast<size_t>(round) + 1))
        << "round " << round << ": the change was not reported";
    EXPECT_EQ(reports.back().Window, reinterpret_cast<uintptr_t>(target)) << round;
    const double ms = reports.back().Ms;
    (toNotepad ? told : found) += std::to_string(static_cast<int>(ms)) + " ";
    EXPECT_LT(ms, toNotepad ? AtOnce : QuarterSecondAndSlack)
        << "round " << round << (toNotepad ? ", to notepad" : ", to the plain window");
    // The next change does not fall on the same tick of a look.
    PumpUntil([] { return false; }, 60 + 37 * round);
  }
  EXPECT_EQ(reports.size(), 10u);
  RecordProperty("ToNotepadMs", told);
  RecordProperty("ToPlainWindowMs", found);
}

TEST(ProgramsWinTest, TheListShowsOtherProgramsWithTheirIconsAndNotThisOne) {
  os::IPrograms& programs = Programs();
  TTestWindow own(L"programs: this test's window");
  ASSERT_TRUE(own.Handle());
  std::wstring system(MAX_PATH, L'\0');
  system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
  const std::wstring notepadPath = system + L"\\notepad.exe";
  TStartedProgram notepad(notepadPath);
  ASSERT_TRUE(notepad.Started());

  std::vector<os::TWindowProgram> list;
  ASSERT_TRUE(PumpUntil(
      [&] {
        list = programs.ProgramsWithWindows();
        return Find(list, "notepad.exe") != nullptr;
      },
      10000))
      << list.size() << " programs listed, notepad not among them";
  const os::TWindowProgram& entry = *Find(list, "notepad.exe");
  // A 32-bit test started the 32-bit program, from the folder the system folder stands for.
  std::wstring wow64(MAX_PATH, L'\0');
  wow64.resize(GetSystemWow64DirectoryW(wow64.data(), MAX_PATH));
  EXPECT_TRUE(Lower(entry.Path) == Lower(os::Narrow(notepadPath)) ||
              (!wow64.empty() && Lower(entry.Path) == Lower(os::Narrow(wow64 + L"\\notepad.exe"))))
      << entry.Path;
  EXPECT_FALSE(entry.Title.empty());
  const int side = GetSystemMetrics(SM_CXSMICON);
  EXPECT_EQ(entry.IconWidth, side);
  EXPECT_EQ(entry.IconHeight, GetSystemMetrics(SM_CYSMICON));
  ASSERT_EQ(entry.IconPixels.size(), static_cast<size_t>(entry.IconWidth) * entry.IconHeight);
  int opaque = 0, clear = 0, coloured = 0;
  for (uint32_t pixel : entry.IconPixels) {
    const uint32_t alpha = pixel >> 24;
    opaque += alpha == 255;
    clear += alpha == 0;
    coloured += (pixel & 0x00FFFFFF) != 0;
    // Premultiplied: no channel above its alpha.
    for (int shift = 0; shift <= 16; shift += 8)
      ASSERT_LE((pixel >> shift) & 0xFF, alpha) << std::hex << pixel;
  }
  EXPECT_GT(opaque, 0);
  EXPECT_GT(coloured, 0);
  EXPECT_GT(clear, 0) << "an icon's transparent corners came out opaque";

  // Not this program, though its window is titled and shown; one entry per program, by name.
  EXPECT_EQ(Find(list, os::ProgramFileName(OwnExecutable())), nullptr);
  for (size_t i = 1; i < list.size(); ++i) {
    EXPECT_LE(Lower(os::ProgramFileName(list[i - 1].Path)), Lower(os::ProgramFileName(list[i].Path)));
    EXPECT_NE(Lower(list[i - 1].Path), Lower(list[i].Path));
  }

  notepad.End();
  EXPECT_TRUE(PumpUntil([&] { return !Find(programs.ProgramsWithWindows(), "notepad.exe"); }, 5000))
      << "an ended program stays listed";
}

TEST(ProgramsWinTest, OneEntryPerExecutableOrderedByFileName) {
  auto entry = [](std::string APath, std::string ATitle) {
    os::TWindowProgram program;
    program.Path = std::move(APath);
    program.Title = std::move(ATitle);
    return program;
  };
  std::vector<os::TWindowProgram> list = {
      entry("C:\\Games\\zeta.exe", "Zeta"),         entry("C:\\Tools\\Alpha.exe", "first alpha"),
      entry("D:\\alpha.exe", "other alpha"),        entry("c:\\tools\\ALPHA.EXE", "second alpha window"),
      entry("C:\\Program Files\\beta.exe", "Beta"), entry("/usr/bin/Gamma", "gamma"),
  };
  os::MergeWindowPrograms(list);
  std::vector<std::string> got;
  for (const os::TWindowProgram& program : list) got.push_back(program.Path + " | " + program.Title);
  const std::vector<std::string> expected = {
      "C:\\Tools\\Alpha.exe | first alpha", "D:\\alpha.exe | other alpha",
      "C:\\Program Files\\beta.exe | Beta", "/usr/bin/Gamma | gamma",
      "C:\\Games\\zeta.exe | Zeta",
  };
  EXPECT_EQ(got, expected);
}

// --- file dialogs ---

TEST(ProgramsWinFileFilterTest, TheFilterListsTheNameWithItsPatterns) {
  struct TCase {
    std::string Name;
    std::vector<std::string> Patterns;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {"Mouse profiles", {"*.kxprofile"}, "Mouse profiles (*.kxprofile)\0*.kxprofile\0\0"s},
      {"Programs", {"*.exe", "", "*.com"}, "Programs (*.exe;*.com)\0*.exe;*.com\0\0"s},
      {"", {"*.exe"}, "*.exe\0*.exe\0\0"s},
      // A pattern that would cut the list apart is left out; a name's zero is dropped.
      {"Bad\0name"s, {"*.a;*.b", "*.c\0"s, "*.d"}, "Badname (*.d)\0*.d\0\0"s},
      {"Anything", {}, ""},
      {"Anything", {"", "x;y"}, ""},
  };
  for (const TCase& c : cases) {
    os::TFileDialogOptions options;
    options.FilterName = c.Name;
    options.Patterns = c.Patterns;
    EXPECT_EQ(os::FileDialogFilter(options), c.Expected) << c.Name;
  }
}

struct TOwnedDialogSearch {
  HWND Owner;
  HWND Found;
};

BOOL CALLBACK FindOwnedDialog(HWND AWindow, LPARAM AData) {
  auto* search = reinterpret_cast<TOwnedDialogSearch*>(AData);
  wchar_t name[16] = {};
  GetClassNameW(AWindow, name, 16);
  if (std::wstring(name) == L"#32770" && IsWindowVisible(AWindow) &&
      GetWindow(AWindow, GW_OWNER) == search->Owner) {
    search->Found = AWindow;
    return FALSE;
  }
  return TRUE;
}

// Finds the visible dialog window owned by AOwner among AThread's windows.
HWND OwnedDialog(DWORD AThread, HWND AOwner) {
  TOwnedDialogSearch search{AOwner, nullptr};
  EnumThreadWindows(AThread, &FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

template <class F>
bool WaitFor(F ADone, DWORD AMilliseconds) {
  const DWORD start = GetTickCount();
  while (!ADone()) {
    if (GetTickCount() - start > AMilliseconds) return false;
    Sleep(20);
  }
  return true;
}

// A user at the dialog, on a thread of its own while the test's thread runs the dialog: types a
// name and presses OK (or presses Cancel when no name is given), answers a question the dialog
// asks with AQuestionAnswer, and cancels whatever is left open so that no test waits forever.
class TDialogUser {
 public:
  struct TSaw {
    bool Dialog = false;
    bool Question = false;   // the dialog asked something (a box of its own) after OK
    std::wstring FileTypes;  // the first entry of the file type box
    std::wstring Title;
  };

  TDialogUser(HWND AOwner, std::optional<std::wstring> AName, int AQuestionAnswer = IDCANCEL)
      : FThread([this, AOwner, AName, AQuestionAnswer, thread = GetCurrentThreadId()] {
          Run(thread, AOwner, AName, AQuestionAnswer);
        }) {}
  ~TDialogUser() {
    if (FThread.joinable()) FThread.join();
  }
  const TSaw& Saw() {
    if (FThread.joinable()) FThread.join();
    return FSaw;
  }

 private:
  void Run(DWORD AThread, HWND AOwner, const std::optional<std::wstring>& AName, int AQuestionAnswer) {
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = OwnedDialog(AThread, AOwner)) != nullptr; }, 30000)) return;
    FSaw.Dialog = true;
    wchar_t text[256] = {};
    GetWindowTextW(dialog, text, 256);
    FSaw.Title = text;
    if (HWND types = GetDlgItem(dialog, cmb1)) {
      const LRESULT length = SendMessageW(types, CB_GETLBTEXTLEN, 0, 0);
      if (length > 0 && length < 256) {
        SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        FSaw.FileTypes = text;
      }
    }
    if (AName) {
      // The file name box: an edit of its own in the older dialog, an edit combo box in the newer.
      HWND name = GetDlgItem(dialog, edt1);
      if (!name) name = GetDlgItem(dialog, cmb13);
      if (name) SetWindowTextW(name, AName->c_str());
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
      HWND question = nullptr;
      WaitFor(
          [&] { return !IsWindowVisible(dialog) || (question = OwnedDialog(AThread, dialog)) != nullptr; },
          5000);
      if (question) {
        FSaw.Question = true;
        PostMessageW(question, WM_COMMAND, MAKEWPARAM(AQuestionAnswer, BN_CLICKED), 0);
        WaitFor([&] { return !IsWindowVisible(question); }, 5000);
      }
      // Gone from sight is gone: Wine takes a while longer to let a framed window go.
      if (WaitFor([&] { return !IsWindowVisible(dialog); }, 1000)) return;
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    if (!WaitFor([&] { return !IsWindowVisible(dialog); }, 5000)) PostMessageW(dialog, WM_CLOSE, 0, 0);
  }

  TSaw FSaw;
  std::thread FThread;
};

class ProgramsWinFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs = vcl::Application.Services().FileDialogs;
    ASSERT_NE(Dialogs, nullptr) << "the Win32 platform services have no file dialogs";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    Folder = std::filesystem::path(temp) / (L"programs-dialog-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    ASSERT_TRUE(Owner.Handle());
    Options.Owner = Owner.Id();
    Options.Title = "Export the profile";
    Options.FilterName = "Mouse profiles";
    Options.Patterns = {"*.kxprofile"};
    Options.DefaultExtension = "kxprofile";
    Options.Folder = os::Narrow(Folder.wstring());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
  std::string InFolder(const std::wstring& AName) { return os::Narrow((Folder / AName).wstring()); }
  void Touch(const std::wstring& AName) {
    HANDLE file = CreateFileW((Folder / AName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }

  os::IFileDialogs* Dialogs = nullptr;
  TTestWindow Owner{L"programs: dialog owner"};
  std::filesystem::path Folder;
  os::TFileDialogOptions Options;
};

TEST_F(ProgramsWinFileDialogTest, SaveGivesTheTypedNameInTheFolderWithTheDefaultExtension) {
  std::string path = "unchanged";
  TDialogUser user(Owner.Handle(), L"exported");
  ASSERT_TRUE(Dialogs->SaveFile(Options, path));
  const TDialogUser::TSaw& saw = user.Saw();
  EXPECT_TRUE(saw.Dialog);
  EXPECT_EQ(saw.Title, L"Export the profile");
  EXPECT_EQ(saw.FileTypes, L"Mouse profiles (*.kxprofile)");
  EXPECT_FALSE(saw.Question);
  EXPECT_EQ(Lower(path), Lower(InFolder(L"exported.kxprofile")));
}

// Each refusal ends with the user cancelling the dialog: the caller's path stays as it was.
TEST_F(ProgramsWinFileDialogTest, SaveAsksBeforeReplacingAFile) {
  Touch(L"existing.kxprofile");
  std::string path = "unchanged";
  {
    TDialogUser user(Owner.Handle(), L"existing.kxprofile", IDNO);
    EXPECT_FALSE(Dialogs->SaveFile(Options, path));
    EXPECT_TRUE(user.Saw().Question) << "replaced without asking";
  }
  EXPECT_EQ(path, "unchanged");
  TDialogUser user(Owner.Handle(), L"existing.kxprofile", IDYES);
  ASSERT_TRUE(Dialogs->SaveFile(Options, path));
  EXPECT_TRUE(user.Saw().Question);
  EXPECT_EQ(Lower(path), Lower(InFolder(L"existing.kxprofile")));
}

TEST_F(ProgramsWinFileDialogTest, OpenTakesOnlyAFileThatExists) {
  Touch(L"saved.kxprofile");
  Options.Title = "Import a profile";
  std::string path = "unchanged";
  {
    TDialogUser user(Owner.Handle(), L"missing.kxprofile");
    EXPECT_FALSE(Dialogs->OpenFile(Options, path));
    EXPECT_TRUE(user.Saw().Question) << "no word that the file is missing";
  }
  EXPECT_EQ(path, "unchanged");
  TDialogUser user(Owner.Handle(), L"saved.kxprofile");
  ASSERT_TRUE(Dialogs->OpenFile(Options, path));
  EXPECT_EQ(user.Saw().Title, L"Import a profile");
  EXPECT_EQ(Lower(path), Lower(InFolder(L"saved.kxprofile")));
}

}  // namespace
