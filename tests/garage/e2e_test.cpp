// The garage end to end: the game run as a player's shell runs it, on a fresh data folder, driven
// through its real UI by the scripts beside this file, and the save checked with the prefs tool.
#include <gtest/gtest.h>

#include <string>

#include "support/shell.h"

namespace {

using cstest::RunShell;
using cstest::ShellResult;

class GarageEndToEnd : public cstest::FreshDataDirTest {
 protected:
  GarageEndToEnd() : FreshDataDirTest("garage-e2e", PREFS_BIN) {}

  std::string Prefs(const std::string& args) {
    ShellResult o = RunPrefs(args);
    EXPECT_EQ(o.code, 0) << args << ": " << o.output;
    return o.output;
  }
  bool Has(const std::string& key) { return RunPrefs("get " + key).code == 0; }
  // A first start makes the save; then the credits are set and the script runs.
  void Play(const std::string& script, int credits) {
    ShellResult boot = RunShell("COUNTERSTEER_CONTENT='" CS_CONTENT "' '" COUNTERSTEER_BIN "' --headless --data-dir '" +
                                dir + "' --seconds 4 2>&1");
    ASSERT_EQ(boot.code, 0) << boot.output;
    Prefs("set Player_Money I " + std::to_string(credits));
    ShellResult o = RunShell("COUNTERSTEER_CONTENT='" CS_CONTENT "' '" COUNTERSTEER_BIN "' --headless --data-dir '" + dir +
                             "' --script '" SCRIPTS "/" + script + "' 2>&1");
    ASSERT_EQ(o.code, 0) << o.output;
  }
};

TEST_F(GarageEndToEnd, ACarBoughtWithExactlyItsPrice) {
  Play("buy_car.txt", 9000);
  EXPECT_EQ(Prefs("get Player_Money"), "0");
  EXPECT_EQ(Prefs("get Car_ID_12_Owned_State"), "1");
  EXPECT_EQ(Prefs("get Selected_Car_ID"), "12");
}

TEST_F(GarageEndToEnd, ACarOneCreditShortIsNotBought) {
  Play("buy_car.txt", 8999);
  EXPECT_EQ(Prefs("get Player_Money"), "8999");
  EXPECT_FALSE(Has("Car_ID_12_Owned_State"));
  EXPECT_EQ(Prefs("get Selected_Car_ID"), "0");
}

TEST_F(GarageEndToEnd, PaintBoughtAndRefused) {
  Play("paint.txt", 5000);
  EXPECT_EQ(Prefs("get Player_Money"), "0");
  EXPECT_EQ(Prefs("get Car_ID_0_Paint"), "42");
  TearDown();
  SetUp();
  Play("paint.txt", 4999);
  EXPECT_EQ(Prefs("get Player_Money"), "4999");
  EXPECT_FALSE(Has("Car_ID_0_Paint"));
}

TEST_F(GarageEndToEnd, WheelsFittedAndRefused) {
  Play("wheels.txt", 3200);
  EXPECT_EQ(Prefs("get Player_Money"), "0");
  EXPECT_EQ(Prefs("get Car_ID_0_Wheel"), "5");
  TearDown();
  SetUp();
  Play("wheels.txt", 3199);
  EXPECT_EQ(Prefs("get Player_Money"), "3199");
  EXPECT_FALSE(Has("Car_ID_0_Wheel"));
}

TEST_F(GarageEndToEnd, ATrackUnlockedAndRefused) {
  Play("track.txt", 8000);
  EXPECT_EQ(Prefs("get Player_Money"), "0");
  EXPECT_EQ(Prefs("get Track_2_Lock"), "1");
  TearDown();
  SetUp();
  Play("track.txt", 7999);
  EXPECT_EQ(Prefs("get Player_Money"), "7999");
  EXPECT_FALSE(Has("Track_2_Lock"));
}

}  // namespace
