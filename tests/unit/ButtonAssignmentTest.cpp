#include "configurator/ButtonAssignment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fakes/FakeCursors.h"
#include "fakes/FakeRegistry.h"
#include "fakes/HeadlessConfigurator.h"
#include "platform/vcl/Forms.h"
#include "TempFolder.h"

namespace {

using namespace kovra;

// The button page's rules on the data module's profile, with no scene and no window.
class ButtonAssignmentTest : public ::testing::Test {
 protected:
  ButtonAssignmentTest()
      : FDM(nullptr, fakes::FakeDMServices(FRegistry, FCursors, FFolder.Folder())),
        FButtons(Env()) {}

  TButtonAssignmentEnv Env() {
    TButtonAssignmentEnv env;
    env.Slot = {&FDM.FProfile, FDM.kxProfile1, FDM.FDefaultButtonFuncInfo};
    env.RunSingleKeyDialog = [this](TSINGLEKEYINFO& AKey) {
      AKey = {65, 0};
      return FDialogAnswer;
    };
    env.RunComboKeyDialog = [this](TCOMBOKEYINFO& ACombo) {
      ACombo = {67, 0, 0, 0, 2};
      return FDialogAnswer;
    };
    env.TellMonitor = [this] { ++FTold; };
    return env;
  }

  const TBUTTONFUNCINFO& Record(int AButton) const { return FDM.FProfile.ConfigInfo.ButtonFuncInfo[AButton]; }
  // The copy and the store hold the same image.
  bool InStep() {
    std::vector<uint8_t> image(sizeof(TMouseProfileInfoEx));
    FDM.kxProfile1->Read(image.data(), static_cast<int>(image.size()));
    return std::memcmp(image.data(), &FDM.FProfile, image.size()) == 0;
  }
  static bool IsPlainClick(const TBUTTONFUNCINFO& ARecord) {
    return ARecord.nFunctionType == FunctionType::MouseAction && ARecord.nFunctionIndex == MouseAction::LeftClick;
  }

  kovra::test::TempFolder FFolder{"kovra-buttons-"};
  fakes::FakeRegistry FRegistry;
  fakes::FakeCursors FCursors;
  TDM FDM;
  TButtonAssignment FButtons;
  int FDialogAnswer = vcl::mrOk;
  int FTold = 0;
};

// From the defaults: Backward gets "Click", the left button "Right Click", then "Default" on
// Backward would leave no "Click", and Wheel Up is given "Copy".
TEST_F(ButtonAssignmentTest, DefaultKeepsTheLastClickSoTheLaterChoiceStands) {
  EXPECT_FALSE(FButtons.Choose(3, FunctionID::Click).ClickKept);
  EXPECT_FALSE(FButtons.Choose(0, 2).ClickKept);
  const TButtonChange restored = FButtons.RestoreDefault(3);
  EXPECT_TRUE(restored.ClickKept);
  EXPECT_TRUE(restored.Edited);
  EXPECT_TRUE(IsPlainClick(Record(3)));
  EXPECT_EQ(Record(3).nButtonIndex, FDM.FDefaultButtonFuncInfo[3].nButtonIndex);
  EXPECT_EQ(FButtons.Caption(3).Text, "Click");
  EXPECT_TRUE(InStep());

  const TButtonChange copy = FButtons.Choose(5, 802);
  EXPECT_FALSE(copy.ClickKept);
  EXPECT_EQ(Record(5).nFunctionIndex, 802);
  EXPECT_EQ(FButtons.Caption(5).Text, "Copy");
  EXPECT_TRUE(InStep());

  // With another "Click" in place, "Default" gives the default as it is.
  EXPECT_FALSE(FButtons.Choose(0, FunctionID::Click).ClickKept);
  EXPECT_FALSE(FButtons.RestoreDefault(3).ClickKept);
  EXPECT_EQ(std::memcmp(&Record(3), &FDM.FDefaultButtonFuncInfo[3], sizeof(TBUTTONFUNCINFO)), 0);
}

TEST_F(ButtonAssignmentTest, TheClickRuleResetsTheRecordAndSaysWhetherThatIsAnEdit) {
  // The left button is the only "Click": refusing another function for it changes no function.
  TButtonChange change = FButtons.Choose(0, 802);
  EXPECT_TRUE(change.ClickKept);
  EXPECT_FALSE(change.Edited);
  EXPECT_TRUE(IsPlainClick(Record(0)));
  EXPECT_EQ(Record(0).ComboKey.nKeyValue1, 0) << "the record is cleared";
  EXPECT_EQ(FButtons.Caption(0).Text, "Click");

  // A profile that holds no "Click" at all (stored so by an earlier version): any choice
  // makes the chosen button a "Click", which is an edit Apply must store.
  FDM.FProfile.ConfigInfo.ButtonFuncInfo[0].nFunctionIndex = 2;
  change = FButtons.Choose(5, 802);
  EXPECT_TRUE(change.ClickKept);
  EXPECT_TRUE(change.Edited);
  EXPECT_TRUE(IsPlainClick(Record(5)));
  EXPECT_EQ(FButtons.Caption(5).Text, "Click");
  EXPECT_TRUE(InStep());
}

TEST_F(ButtonAssignmentTest, ACancelledKeyDialogKeepsTheRecordAndCountsAsAnEdit) {
  FDialogAnswer = vcl::mrCancel;
  const TBUTTONFUNCINFO before = Record(3);
  for (int id : {FunctionID::SingleKey, FunctionID::ComboKey}) {
    const TButtonChange change = FButtons.Choose(3, id);
    EXPECT_TRUE(change.Edited) << id;
    EXPECT_FALSE(change.ClickKept) << id;
    EXPECT_EQ(std::memcmp(&before, &Record(3), sizeof before), 0) << id;
  }
  FDialogAnswer = vcl::mrOk;
  FButtons.Choose(3, FunctionID::ComboKey);
  EXPECT_EQ(FButtons.Caption(3).Text, "Ctrl+C");
  EXPECT_FALSE(FButtons.Caption(3).Translate) << "key names are shown as they are";
  EXPECT_TRUE(FButtons.Caption(2).Translate);
}

TEST_F(ButtonAssignmentTest, StoreAndTellTellsOnlyWhatWasStored) {
  FButtons.Choose(3, 802);
  FRegistry.FailWrite = true;
  EXPECT_FALSE(FButtons.StoreAndTell());
  EXPECT_EQ(FTold, 0);
  FRegistry.FailWrite = false;
  EXPECT_TRUE(FButtons.StoreAndTell());
  EXPECT_EQ(FTold, 1);
  TDM reread(nullptr, fakes::FakeDMServices(FRegistry, FCursors, FFolder.Folder()));
  EXPECT_EQ(reread.FProfile.ConfigInfo.ButtonFuncInfo[3].nFunctionIndex, 802);
}

TEST_F(ButtonAssignmentTest, RestoreAllPutsTheDefaultProfileInTheCopyAndTheStore) {
  FButtons.Choose(1, FunctionID::Click);
  FButtons.Choose(0, 802);
  FButtons.RestoreAll();
  EXPECT_EQ(Record(0).nFunctionIndex, 1);
  EXPECT_EQ(Record(1).nFunctionIndex, 2);
  EXPECT_TRUE(InStep());
}

}  // namespace
