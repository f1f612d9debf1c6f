// The break schedule: each step's wait and reward, the wrap to tomorrow after the last step,
// bad stored values, a clock moved back, and the pay-once rules.
#include "promo_fixture.h"

#include "platform/core/time.h"
#include "platform/ui/graphic.h"
#include "promo/reward_controls.h"
#include "support/log_capture.h"

namespace promotest {
namespace {

TEST(AdScheduleTable, EachStepWaitsItsTimeAndTheLastWrapsToTomorrowMidnight) {
  const std::vector<AdsShow> plan = {{0, 100}, {5, 200}, {30, 300}};
  const DateTime morning = DateTime::Make(2026, 12, 23, 10, 0, 0);
  struct Case {
    int count;
    DateTime now;
    DateTime until;
    int next;
  } cases[] = {
      {0, morning, DateTime::Make(2026, 12, 23, 10, 5, 0), 1},
      {1, morning, DateTime::Make(2026, 12, 23, 10, 30, 0), 2},
      {2, morning, DateTime::Make(2026, 12, 24), 0},
      {2, DateTime::Make(2026, 12, 31, 23, 59, 30), DateTime::Make(2027, 1, 1), 0},
      {-4, morning, DateTime::Make(2026, 12, 23, 10, 5, 0), 1},  // a negative count is step 0
      {9, morning, DateTime::Make(2026, 12, 24), 0},             // past the plan: start over
  };
  for (const Case& c : cases) {
    AdSchedule::Next n = AdSchedule::AfterView(c.count, plan, c.now);
    EXPECT_EQ(n.blockedUntil.ToString(), c.until.ToString()) << "count " << c.count;
    EXPECT_EQ(n.count, c.next) << "count " << c.count;
  }
  EXPECT_EQ(AdSchedule::StepIndex(-1, 3), 0);
  EXPECT_EQ(AdSchedule::StepIndex(7, 3), 2);
  EXPECT_EQ(AdSchedule::LongestBlock(plan).TotalHours(), 24);
  EXPECT_EQ(AdSchedule::LongestBlock({{3000, 1}}).TotalMinutes(), 3000);
}

TEST(AdScheduleTable, StoredTicksThatAreNotATimeReadAsZero) {
  cstest::LogCapture log;
  const std::pair<const char*, int64_t> cases[] = {
      {"0", 0}, {"638700000000000000", 638700000000000000}, {"", 0}, {"soon", 0}, {"-5", 0},
      {"12 ", 0}, {"99999999999999999999", 0}, {"3155378976000000000", 0},  // past year 9999
  };
  for (auto [text, ticks] : cases) EXPECT_EQ(AdSchedule::ParseTicks(text), ticks) << text;
  AdSchedule::ParseTicks("soon");
  int warnings = 0;
  for (auto& l : log.lines) warnings += l.type == LogType::Warning && l.text.find("\"soon\"") != std::string::npos;
  EXPECT_EQ(warnings, 1) << "one warning per bad value, not one per read";
}

TEST_F(PromoTest, AWatchedBreakPaysItsStepOnceAndBlocksForTheNextWait) {
  const DateTime start = Clock::Now();
  ASSERT_TRUE(WatchFor(1.5));
  EXPECT_EQ(Money(), 100);
  EXPECT_EQ(Count(), 1);
  const int64_t until = std::stoll(Next());
  EXPECT_NEAR(TimeSpan{until - start.ticks}.TotalMinutes(), 5, 0.1);

  // Blocked now, whatever asks: no panel, nothing paid.
  EXPECT_FALSE(RewardedAds::Watch());
  EXPECT_FALSE(SponsorBreak::Instance);
  EXPECT_EQ(Money(), 100);

  // After the wait the second step pays 200 and the third waits 30 minutes.
  Clock::Set(Clock::Now().AddSeconds(5 * 60 + 1));
  ASSERT_TRUE(WatchFor(1.5));
  EXPECT_EQ(Money(), 300);
  EXPECT_EQ(Count(), 2);
  Clock::Set(Clock::Now().AddSeconds(30 * 60 + 1));
  ASSERT_TRUE(WatchFor(1.5));
  EXPECT_EQ(Money(), 600);
  EXPECT_EQ(Count(), 0) << "the last step starts the plan over";
  const DateTime midnight = Clock::Now().date().AddDays(1);
  EXPECT_EQ(Next(), std::to_string(midnight.ticks));
}

TEST_F(PromoTest, ABreakClosedEarlyOrTornDownPaysNothing) {
  ASSERT_TRUE(WatchFor(0.5));
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Next(), "0");
  // A scene load that takes the panel away counts as not watched, and the next break opens.
  ASSERT_TRUE(RewardedAds::Watch());
  h.seconds(2);
  Destroy(SponsorBreak::Instance->gameObject());
  h.frame();
  EXPECT_EQ(Money(), 0);
  EXPECT_TRUE(RewardedAds::Watch());
}

// A provider that reports its one view twice, as a faulty network wrapper might.
class DoubleReporter : public RewardedAdProvider {
 public:
  bool Show(Done done) override {
    done(true);
    done(true);
    return true;
  }
  bool Showing() const override { return false; }
};

TEST_F(PromoTest, ARepeatedCompletionPaysNothingMore) {
  RewardedAds::SetProvider(std::make_unique<DoubleReporter>());
  EXPECT_TRUE(RewardedAds::Watch());
  EXPECT_EQ(Money(), 100);
  EXPECT_EQ(Count(), 1);
}

TEST_F(PromoTest, AnEmptyPlanOffersNothingAndCoversTheControls) {
  plan->List.clear();
  GameObject* button = RewardButton();
  EXPECT_FALSE(RewardedAds::Watch());
  EXPECT_TRUE(button->transform().Find("Block")->gameObject()->activeSelf());
  EXPECT_EQ(Money(), 0);
}

TEST_F(PromoTest, TheBlockerCountsDownOnRealTimeAndUncoversEveryControlAtZero) {
  GameObject* a = RewardButton();
  GameObject* b = Instantiate(Resources::Load("Promo/RewardButton"), &h.get("Canvas").transform());
  h.frame();
  GameObject* blockA = a->transform().Find("Block")->gameObject();
  GameObject* blockB = b->transform().Find("Block")->gameObject();
  EXPECT_FALSE(blockA->activeSelf());
  EXPECT_EQ(h.text("Canvas/RewardButton/Reward"), "+100 CR.");

  ASSERT_TRUE(WatchFor(1.5));
  EXPECT_TRUE(blockA->activeSelf());
  EXPECT_TRUE(blockB->activeSelf());
  auto* timer = blockA->transform().Find("Timer")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(timer->text, "00:05:00");

  // The menus stand with the game clock stopped; the count-down still ends.
  Time::timeScale = 0;
  Clock::Set(Clock::Now().AddSeconds(4 * 60 + 58));
  h.seconds(3.5);
  EXPECT_FALSE(blockA->activeSelf());
  EXPECT_FALSE(blockB->activeSelf());
  EXPECT_EQ(Next(), "0");
  Time::timeScale = 1;
}

TEST_F(PromoTest, StoredBlocksThatCannotBeRightAreMendedOnRead) {
  cstest::LogCapture log;
  // Ahead by three days, as after the clock was moved back: cut to one day.
  const DateTime now = Clock::Now();
  MyPlayerPrefs::SetString(PrefKeys::NextShowAds, std::to_string(now.AddDays(3).ticks));
  const DateTime until = AdSchedule::BlockedUntil(plan->List, now);
  EXPECT_EQ(until, now.AddDays(1));
  EXPECT_EQ(Next(), std::to_string(now.AddDays(1).ticks));

  // Not a time: unblocked; a count outside the plan pays the last step.
  MyPlayerPrefs::SetString(PrefKeys::NextShowAds, "tomorrow");
  MyPlayerPrefs::SetInt(PrefKeys::AdsShowCount, 42);
  EXPECT_FALSE(AdSchedule::Blocked());
  EXPECT_EQ(plan->GetReward(), 300);
  ASSERT_TRUE(WatchFor(1.5));
  EXPECT_EQ(Money(), 300);
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(log.contains("\"tomorrow\""));
}

TEST_F(PromoTest, ALinkRewardIsPaidOnceOnTheReturnToTheGame) {
  GameObject* go = GameObject::Create("Link");
  auto* reward = go->AddComponent<ClickReward>();
  reward->reward = 50;
  h.frame();
  Engine::SendApplicationFocus(true);
  h.frame();
  EXPECT_EQ(Money(), 0) << "nothing clicked yet";
  reward->GiveReward();
  Engine::SendApplicationFocus(false);
  h.frame();
  Engine::SendApplicationFocus(true);
  h.frame();
  Engine::SendApplicationFocus(false);
  h.frame();
  Engine::SendApplicationFocus(true);
  h.frame();
  EXPECT_EQ(Money(), 50);
}

TEST(SponsorBreakLength, TheEnvironmentOverridesTheContentWhenItHoldsSeconds) {
  const std::pair<const char*, float> cases[] = {{"3", 3}, {"0", 0}, {"2.5", 2.5f}, {"-1", 15}, {"ten", 15}, {"9999", 15}, {"", 15}};
  for (auto [value, seconds] : cases) {
    cstest::EnvVar env("COUNTERSTEER_BREAK_SECONDS", value);
    EXPECT_FLOAT_EQ(SponsorBreak::LengthFromEnvironment(15), seconds) << value;
  }
}

}  // namespace
}  // namespace promotest
