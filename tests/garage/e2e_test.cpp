// The garage end to end: the game run as a player's shell runs it, on a fresh data folder, driven
// through its real UI by the scripts beside this file, and the save checked with the prefs tool.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Outcome {
  int code = -1;
  std::string output;
};

Outcome Shell(const std::string& cmd) {
  Outcome r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class GarageEndToEnd : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = ::testing::TempDir() + "cs-garage-e2e-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Prefs(const std::string& args) {
    Outcome o = Shell("'" PREFS_BIN "' --data-dir '" + dir + "' " + args);
    EXPECT_EQ(o.code, 0) << args << ": " << o.output;
    while (!o.output.empty() && (o.output.back() == '\n' || o.output.back() == '\r')) o.output.pop_back();
    return o.output;
  }
  bool Has(const std::string& key) {
    return Shell("'" PREFS_BIN "' --data-dir '" + dir + "' get " + key).code == 0;
  }
  // A first start makes the save; then the credits are set and the script runs.
  void Play(const std::string& script, int credits) {
    Outcome boot = Shell("COUNTERSTEER_CONTENT='" CS_CONTENT "' '" COUNTERSTEER_BIN "' --headless --data-dir '" + dir +
                       "' --seconds 4");
    ASSERT_EQ(boot.code, 0) << boot.output;
    Prefs("set Player_Money I " + std::to_string(credits));
    Outcome o = Shell("COUNTERSTEER_CONTENT='" CS_CONTENT "' '" COUNTERSTEER_BIN "' --headless --data-dir '" + dir +
                    "' --script '" SCRIPTS "/" + script + "'");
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
