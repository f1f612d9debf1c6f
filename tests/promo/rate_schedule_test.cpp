// When the garage asks for a rating: after a few wins, once per run, again only after more
// wins, never after rating or after the last ask.
#include "promo_fixture.h"

#include "platform/system/url.h"
#include "promo/promo_panels.h"
#include "promo/rate_schedule.h"

namespace promotest {
namespace {

class RateScheduleTest : public PromoTest {
 protected:
  void SetUp() override {
    PromoTest::SetUp();
    RatePromptSchedule::ResetForTests();
    SetUrlOpenerForTests([](const std::string&) { return true; });
  }
  void TearDown() override {
    SetUrlOpenerForTests(nullptr);
    RatePromptSchedule::ResetForTests();
    PromoTest::TearDown();
  }
  static void Win(int races) {
    // Tiers of one race count apart; a flag put back to 0 by a new week does not count.
    for (int i = 0; i < races; ++i)
      MyPlayerPrefs::SetInt(i % 2 ? "Challenge_" + std::to_string(i / 2) + "_Hard_Complete_state"
                                  : "Challenge_" + std::to_string(i / 2) + "_Complete_state",
                            1);
    MyPlayerPrefs::SetInt("Challenge_99_Normal_Complete_state", 0);
  }
  // The garage's main-menu scene with the schedule in it, a few frames on.
  void EnterGarage() {
    h.loadSceneText(R"({"objects": [{"name": "RatePrompt", "components": [{"type": "RatePromptSchedule"}]}]})");
    h.frame(2);
  }
};

TEST_F(RateScheduleTest, AsksOnlyWhenEarnedAndNotAnswered) {
  struct Case {
    const char* what;
    int won, rated, asks, askedAtWins;
    bool due;
  } cases[] = {
      {"a fresh install", 0, 0, 0, 0, false},
      {"two wins", 2, 0, 0, 0, false},
      {"three wins", 3, 0, 0, 0, true},
      {"rated already", 9, 1, 0, 0, false},
      {"later, not enough new wins", 7, 0, 1, 3, false},
      {"later, five more wins", 8, 0, 1, 3, true},
      {"asked the last time", 30, 0, 2, 3, false},
  };
  for (const Case& c : cases) {
    MyPlayerPrefs::DeleteAll();
    Win(c.won);
    MyPlayerPrefs::SetInt(RatePromptKeys::Rated, c.rated);
    MyPlayerPrefs::SetInt(RatePromptKeys::Asks, c.asks);
    MyPlayerPrefs::SetInt(RatePromptKeys::AskedAtWins, c.askedAtWins);
    RatePromptSchedule schedule;
    EXPECT_EQ(RatePromptSchedule::RacesWon(), c.won) << c.what;
    EXPECT_EQ(schedule.Due(), c.due) << c.what;
  }
}

TEST_F(RateScheduleTest, TheGarageShowsThePromptOncePerRunAndRatingEndsIt) {
  EnterGarage();
  EXPECT_EQ(h.find("RateUs"), nullptr) << "a fresh install's first screen stays clear";

  Win(3);
  EnterGarage();
  GameObject* prompt = h.find("RateUs");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(MyPlayerPrefs::GetInt(RatePromptKeys::Asks, 0), 1);
  EXPECT_EQ(MyPlayerPrefs::GetInt(RatePromptKeys::AskedAtWins, 0), 3);
  prompt->GetComponent<RateUs>()->Close();
  h.frame();
  Win(12);
  EnterGarage();
  EXPECT_EQ(h.find("RateUs"), nullptr) << "not twice in one run";

  RatePromptSchedule::ResetForTests();  // the next run
  EnterGarage();
  prompt = h.find("RateUs");
  ASSERT_NE(prompt, nullptr) << "asked again after more wins";
  prompt->GetComponent<RateUs>()->Rate();
  h.frame();
  EXPECT_EQ(MyPlayerPrefs::GetInt(RatePromptKeys::Rated, 0), 1);
  RatePromptSchedule::ResetForTests();
  EnterGarage();
  EXPECT_EQ(h.find("RateUs"), nullptr) << "never after rating";
}

}  // namespace
}  // namespace promotest
