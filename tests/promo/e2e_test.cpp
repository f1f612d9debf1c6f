// Sponsor breaks end to end: the game run from a shell on a fresh data folder, the garage's reward
// button pressed by a script, and the save read back with the prefs tool.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/time.h"
#include "support/shell.h"

namespace {

using cstest::ShellResult;

class BreakEndToEnd : public cstest::FreshDataDirTest {
 protected:
  BreakEndToEnd() : FreshDataDirTest("promo-e2e", PREFS_BIN) {}

  std::string Get(const std::string& key) {
    ShellResult o = RunPrefs("get " + key);
    return o.code == 0 ? o.output : "";
  }
  void Play(const std::string& script, int breakSeconds) {
    ShellResult o = cstest::RunShell("COUNTERSTEER_CONTENT='" CS_CONTENT "' COUNTERSTEER_BREAK_SECONDS=" +
                                     std::to_string(breakSeconds) + " '" COUNTERSTEER_BIN "' --headless --data-dir '" +
                                     dir + "' --script '" SCRIPTS "/" + script + "' 2>&1");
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
