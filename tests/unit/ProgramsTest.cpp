// How the two programs keep to one instance each and find or start each other.
#include <gtest/gtest.h>

#include "fakes/FakeShell.h"
#include "fakes/HeadlessPlatform.h"
#include "platform/vcl/Forms.h"
#include "shared/kxPrograms.h"

namespace {

using namespace kovra;

// The claims go through the headless platform's mutexes. While the first claim's mutex is held, a
// second claim under the same name must fail.
TEST(ProgramsTest, OneInstanceHoldsTheClaimUntilItEnds) {
  const char* name = "KOVRA-PROGRAMS-TEST-CLAIM";
  os::IMutexes& mutexes = *fakes::HeadlessPlatformServices().Mutexes;
  {
    TInstanceClaim first = ClaimSingleInstance(mutexes, name);
    ASSERT_TRUE(first.Claimed);
    EXPECT_FALSE(ClaimSingleInstance(mutexes, name).Claimed) << "a second start while the first runs";
    ASSERT_NE(first.Mutex, nullptr);
    // The claim is given up here by releasing its mutex, so the name is free again for the claim
    // after this block.
    first.Mutex->Release();
  }
  EXPECT_TRUE(ClaimSingleInstance(mutexes, name).Claimed) << "the name is free once the first has ended";
}

// A form whose class name is the configurator's window class stands in for a running configurator,
// so that a search by window class finds it.
class TOtherProgram : public vcl::TForm {
 public:
  std::string ClassName() const override { return ConfiguratorWindowClass; }
};

TEST(ProgramsTest, StartsTheOtherProgramByFullPathOrRaisesItsWindow) {
  fakes::THeadlessWidgetSet widgets;
  fakes::UseWidgetSet(&widgets);
  fakes::TEventLog log;
  fakes::FakeShell shell(&log);
  // With no such window, the call returns false and asks the shell to open the file joined to the
  // folder, with that folder as the working directory, as the log shows.
  EXPECT_FALSE(StartOrActivateProgram(ConfiguratorWindowClass, "C:\\Kovra\\", ConfiguratorFileName, &shell));
  EXPECT_EQ(log, (fakes::TEventLog{"open C:\\Kovra\\KovraConfigEx.exe in C:\\Kovra\\"}));
  {
    auto other = vcl::MakeForm<TOtherProgram>();
    other->HandleNeeded();
    // Once the form has a handle, the call returns true and brings that window to the foreground.
    // The shell is not asked again, so its open count stays 1.
    EXPECT_TRUE(StartOrActivateProgram(ConfiguratorWindowClass, "C:\\Kovra\\", ConfiguratorFileName, &shell));
    EXPECT_EQ(widgets.Foreground, other->Handle());
    EXPECT_EQ(shell.OpenCount, 1);
  }
  fakes::UseWidgetSet(nullptr);
}

}  // namespace
