// The game run as a player's shell runs it, driven by the scripts beside this file: a pad alone
// takes the garage to a race's start, and a held key drives a car with the HUD counting speed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

class InputEndToEnd : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = ::testing::TempDir() + "cs-input-e2e-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  Outcome Play(const std::string& script) {
    return Shell("COUNTERSTEER_CONTENT='" CS_CONTENT "' '" COUNTERSTEER_BIN "' --headless --data-dir '" + dir +
                 "' --script '" SCRIPTS "/" + script + "'");
  }
};

// The text dump-ui printed last for `path`.
std::string LastText(const std::string& out, const std::string& path) {
  const std::string key = path + " text=\"";
  size_t at = out.rfind(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return out.substr(at, out.find('"', at) - at);
}

TEST_F(InputEndToEnd, APadAloneTakesTheGarageToTheStartOfARace) {
  Outcome o = Play("pad_to_race.txt");
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_NE(o.output.find("GamePad = TEST PAD"), std::string::npos) << o.output;
  // On the track with the start lights gone: the run is under way.
  EXPECT_NE(o.output.find("\nHUD\n"), std::string::npos) << o.output.substr(0, 2000);
  EXPECT_NE(o.output.find("HUD/Counter (inactive)"), std::string::npos);
}

TEST_F(InputEndToEnd, AHeldKeyDrivesTheCarAndTheHudShowsItsSpeed) {
  Outcome o = Play("hold_drive.txt");
  ASSERT_EQ(o.code, 0) << o.output;
  const std::string speed = LastText(o.output, "HUD/SpeedPanel/Speed");
  EXPECT_GT(std::atoi(speed.c_str()), 0) << "speed shown: \"" << speed << "\"\n" << o.output.substr(0, 2000);
}

}  // namespace
