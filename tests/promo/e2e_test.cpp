// Sponsor breaks end to end: the game run from a shell on a fresh data folder, the garage's reward
// button pressed by a script, and the save read back with the prefs tool.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/time.h"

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

class BreakEndToEnd : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = ::testing::TempDir() + "cs-promo-e2e-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Get(const std::string& key) {
    Outcome o = Shell("'" PREFS_BIN "' --data-dir '" + dir + "' get " + key);
    if (o.code != 0) return "";
    while (!o.output.empty() && (o.output.back() == '\n' || o.output.back() == '\r')) o.output.pop_back();
    return o.output;
  }
  void Play(const std::string& script, int breakSeconds) {
    Outcome o = Shell("COUNTERSTEER_CONTENT='" CS_CONTENT "' COUNTERSTEER_BREAK_SECONDS=" + std::to_string(breakSeconds) +
                      " '" COUNTERSTEER_BIN "' --headless --data-dir '" + dir + "' --script '" SCRIPTS "/" + script + "'");
    ASSERT_EQ(o.code, 0) << script << ": " << o.output;
  }
};

TEST_F(BreakEndToEnd, AWatchedBreakPaysTheFirstStepOnceAndTheNextRunFindsTheBlock) {
  const int64_t before = engine::Clock::Now().ticks;
  Play("watch_break.txt", 1);
  // A fresh save starts with 5000 credits; the plan's first step pays 300 and waits 5 minutes.
  EXPECT_EQ(Get("Player_Money"), "5300");
  EXPECT_EQ(Get("AdsShowCount"), "1");
  const int64_t until = std::stoll(Get("NextShowAds"));
  const double minutes = engine::TimeSpan{until - before}.TotalMinutes();
  EXPECT_GT(minutes, 5.0);
  EXPECT_LT(minutes, 6.0);

  Play("blocked.txt", 1);
  EXPECT_EQ(Get("Player_Money"), "5300");
  EXPECT_EQ(Get("AdsShowCount"), "1");
}

TEST_F(BreakEndToEnd, ABreakClosedEarlyPaysNothing) {
  Play("close_early.txt", 30);
  EXPECT_EQ(Get("Player_Money"), "5000");
  EXPECT_NE(Get("AdsShowCount"), "1");
  const std::string next = Get("NextShowAds");
  EXPECT_TRUE(next.empty() || next == "0") << next;
}

}  // namespace
