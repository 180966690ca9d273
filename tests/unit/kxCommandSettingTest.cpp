/*
 * Tests TkxCommandSetting. Its command collection gives each unnamed item the first free
 * "CommandN", comparing names without regard to case. SetData and GetData walk the commands in
 * order and call each handler with the direction, the caller's own buffer and its size. Commands
 * without a handler are skipped. SetCommands replaces the target's list with copies that belong to
 * the target. Commands added while the loop runs are not reached, and a negative size is refused
 * before any handler runs.
 */
#include "components/kxCommandSetting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kovra::TkxCommandSetting;
using kovra::TkxGetSet;

TEST(kxCommandSetting, UnnamedItemsTakeTheFirstFreeNameIgnoringCase) {
  TkxCommandSetting setting;
  auto& commands = setting.Commands();
  commands.Add("Command1");
  commands.Add("command3");
  // "Command1" and "command3" are taken, so "Command2" is the first free name.
  EXPECT_EQ(commands.Add()->Name, "Command2");
  // "Command3" counts as taken because "command3" matches it without regard to case, so the next
  // free name is "Command4".
  EXPECT_EQ(commands.Add()->Name, "Command4");
  EXPECT_EQ(commands.Add("SetButton")->Name, "SetButton") << "a named item keeps its name";
  EXPECT_EQ(commands.GetOwner(), &setting);
}

TEST(kxCommandSetting, HandlersRunInOrderWithTheDirectionAndTheSameBuffer) {
  TkxCommandSetting setting;
  std::vector<std::string> calls;
  int buffer[4] = {};
  auto record = [&](const std::string& AName) {
    // AName is captured by value, because the parameter of record is gone by the time SetData
    // calls the handler.
    return [&calls, &buffer, AName](TkxGetSet AType, void* ABuffer, uint32_t ASize) {
      EXPECT_EQ(ABuffer, buffer);
      EXPECT_EQ(ASize, sizeof(buffer));
      calls.push_back(AName + (AType == kovra::kxSet ? ":set" : ":get"));
    };
  };
  setting.Commands().Add("SetButton", record("SetButton"));
  setting.Commands().Add("SetCPI");  // no handler: skipped
  setting.Commands().Add("SetMouseParam", record("SetMouseParam"));

  EXPECT_TRUE(setting.SetData(buffer, sizeof(buffer)));
  EXPECT_TRUE(setting.GetData(buffer, sizeof(buffer)));
  // The order shows that SetData runs every handler before GetData runs any, each call walking the
  // list front to back.
  EXPECT_EQ(calls, (std::vector<std::string>{"SetButton:set", "SetMouseParam:set", "SetButton:get",
                                             "SetMouseParam:get"}));
}

TEST(kxCommandSetting, EdgeCasesOfTheLoop) {
  TkxCommandSetting setting;
  int buffer = 0;
  EXPECT_TRUE(setting.SetData(&buffer, sizeof(buffer))) << "no commands at all";
  setting.Commands().Add("A");
  EXPECT_TRUE(setting.SetData(&buffer, sizeof(buffer))) << "commands without handlers";

  int runs = 0;
  setting.Commands().Add("Grow", [&](TkxGetSet, void*, uint32_t) {
    ++runs;
    // Adding a command from inside a handler grows the list during the loop; "Late" must not run
    // in this pass.
    setting.Commands().Add("Late", [&](TkxGetSet, void*, uint32_t) { ++runs; });
  });
  setting.SetData(&buffer, sizeof(buffer));
  EXPECT_EQ(runs, 1) << "the count is taken before the loop";

  runs = 0;
  // Passing -1 must make SetData return false without calling the one handler.
  EXPECT_FALSE(setting.SetData(&buffer, -1)) << "a negative size must not become a huge unsigned one";
  EXPECT_EQ(runs, 0);
}

TEST(kxCommandSetting, AssigningCommandsCopiesThem) {
  TkxCommandSetting source, target;
  int runs = 0;
  source.Commands().Add("SetButton", [&](TkxGetSet, void*, uint32_t) { ++runs; });
  source.Commands().Items(0)->Description = "button captions";
  target.Commands().Add("Old");
  target.SetCommands(source.Commands());
  // "Old" is dropped, so the target holds only the copied command.
  ASSERT_EQ(target.Commands().Count(), 1);
  EXPECT_EQ(target.Commands().Items(0)->Name, "SetButton");
  EXPECT_EQ(target.Commands().Items(0)->Description, "button captions");
  // The copied item points back to the target's collection, not to the source's.
  EXPECT_EQ(&target.Commands().Items(0)->Collection(), &target.Commands());
  int buffer = 0;
  target.SetData(&buffer, sizeof(buffer));
  // The handler was copied with the item, so running the target's data still counts in the
  // source's lambda.
  EXPECT_EQ(runs, 1);
}

}  // namespace
