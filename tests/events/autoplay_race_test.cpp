// A catalogue race end to end: career list, briefing, the real track with the real car driven by
// the autopilot, the results screen and the payment.
#include "events/autoplay_race.h"

#include "environment/pref_keys.h"
#include "events_fixture.h"

namespace eventstest {
namespace {

TEST_F(EventsTest, RaceOneEasyIsDrivenWonAndPaidAndOpensNormal) {
  std::string out;
  // Normal before Easy is won: refused at the briefing.
  EXPECT_EQ(RunAutoplayRace(1, "Normal", out), kAutoplayRaceTierLocked);
  EXPECT_NE(out.find("locked"), std::string::npos) << out;

  const int before = MyPlayerPrefs::GetInt("Player_Money", -1);
  ASSERT_EQ(RunAutoplayRace(1, "Easy", out), kAutoplayRaceDone) << out;
  std::printf("%s\n", out.c_str());
  EXPECT_NE(out.find("\"won\": true"), std::string::npos) << out;
  EXPECT_EQ(MyPlayerPrefs::GetInt(CompletionKey(1, RaceChallengetype::Easy), 0), 1);
  // Exactly what the line says was paid reached the store.
  const size_t at = out.find("\"credits_paid\": ");
  ASSERT_NE(at, std::string::npos);
  const int paid = std::stoi(out.substr(at + 16));
  EXPECT_GT(paid, 1500);  // the prize and the drift credits
  const int start = before < 0 ? GameManager::Instance->Default_Player_Money : before;
  EXPECT_EQ(MyPlayerPrefs::GetInt("Player_Money", 0), start + paid);
}

TEST_F(EventsTest, AutoplayRefusesUnknownRacesAndTiers) {
  std::string out;
  EXPECT_EQ(RunAutoplayRace(999, "Easy", out), kAutoplayRaceBadArgs);
  EXPECT_EQ(RunAutoplayRace(1, "Insane", out), kAutoplayRaceBadArgs);
}

}  // namespace
}  // namespace eventstest
