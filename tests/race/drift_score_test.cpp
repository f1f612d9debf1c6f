// Drift points: the slip bands, the multiplier on the HUD, reverse gear, rounding when banking,
// the 3 s combo window and the collision penalty with its lock-out.
#include "race_fixture.h"

namespace racetest {
namespace {

// What the car component does with the lock-out between hits: the drift scorer takes the hit,
// the car counts the lock-out down each frame.
class LockoutCar : public Component {
 public:
  // True during the lock-out. Nothing in this class raises it; TakeHit has to do so through the
  // argument.
  bool NoMinusDrift = false;
  // Seconds counted since the hit, and the length of the lock-out in seconds.
  float dmt = 0, drt = 1;
  void Hit() {
    if (!NoMinusDrift && Drift_Score::Instance) Drift_Score::Instance->TakeHit(NoMinusDrift, dmt);
  }
  void Update() override {
    if (!NoMinusDrift) return;
    dmt += Time::deltaTime;
    // The lock holds while dmt is at most drt, so it opens on the first frame past 1 s, not at
    // exactly 1 s.
    NoMinusDrift = drt >= dmt;
  }
};

// The bands add up: gains go 0, 1, 3, 6 as the slip grows, whatever its sign, and the multiplier
// scales the sum, so -0.6 at x2 gives 12. A slip of exactly 0.25 earns nothing.
TEST_F(RaceTest, EachSampleAddsTheBandsTheSlipIsPast) {
  struct Case {
    float angle, multiplier, gain;
  } cases[] = {
      {0.25f, 1, 0}, {0.3f, 1, 1}, {-0.4f, 1, 3}, {0.6f, 1, 6}, {-0.6f, 2, 12}, {0.1f, 2, 0},
  };
  auto* ds = GameObject::Create("Scorer")->AddComponent<Drift_Score>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ds->Current_Drift_Score = 0;
    car.driftAngle = c.angle;
    car.multiplier = c.multiplier;
    ds->Current_Drift();
    EXPECT_FLOAT_EQ(ds->Current_Drift_Score, c.gain);
  }
}

TEST_F(RaceTest, TheHudShowsTheDriftGrowingByTheMultipliedBands) {
  GameGUI* g = hud();
  car.multiplier = 1.5f;
  car.driftAngle = 0.6f;
  auto* ds = Drift_Score::Instance.get();
  ASSERT_NE(ds, nullptr);
  // Waits for the score to change instead of a fixed time, so the test does not depend on the
  // sampling interval. One sample is 6 x 1.5 = 9, the next makes 18.
  ASSERT_TRUE(h.waitUntil([&] { return ds->Current_Drift_Score > 0; }, 1));
  EXPECT_FLOAT_EQ(ds->Current_Drift_Score, 9);
  EXPECT_EQ(text(g, "DriftPanel/Score"), "009");
  EXPECT_TRUE(g->Drift->activeSelf());
  ASSERT_TRUE(h.waitUntil([&] { return ds->Current_Drift_Score > 9; }, 1));
  EXPECT_EQ(text(g, "DriftPanel/Score"), "018");
  EXPECT_EQ(text(g, "Multiplier"), "x1.5 ");

  // Reverse gear: nothing accrues and the HUD keeps its number.
  car.direction = -1;
  const float before = ds->Current_Drift_Score;
  const std::string shown = text(g, "DriftPanel/Score");
  // Well short of the 3 s window, so banking cannot clear the score during the check.
  h.seconds(0.5);
  EXPECT_EQ(ds->Current_Drift_Score, before);
  EXPECT_EQ(text(g, "DriftPanel/Score"), shown);
}

TEST_F(RaceTest, BankingRoundsHalvesToEvenAndPaysHalfAsCredits) {
  struct Case {
    float drift;
    int overall, credits;
  } cases[] = {{12.5f, 12, 6}, {13.5f, 14, 7}, {7.f, 7, 3}, {0.49f, 0, 0}, {2.5f, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drift);
    // Banked points add up within one scorer, so each case gets a new one that starts from zero.
    auto* ds = GameObject::Create("Scorer")->AddComponent<Drift_Score>();
    // Equal values stand for a drift unchanged since its last snapshot. One that has dropped below
    // its snapshot is not banked, as the late penalty test shows.
    ds->Current_Drift_Score = ds->Last_Drift_Score = c.drift;
    ds->Drift_Over();
    EXPECT_EQ(ds->Overall_Score, c.overall);
    // Credits are the whole half of the banked points: 7 pays 3.
    EXPECT_EQ(ds->Credits_Earned, c.credits);
    EXPECT_EQ(ds->Current_Drift_Score, 0);
  }
}

TEST_F(RaceTest, ADriftIsBankedThreeSecondsAfterItsLastAccruingSample) {
  GameGUI* g = hud();
  auto* ds = Drift_Score::Instance.get();
  car.driftAngle = 0.6f;
  float last = 0;
  double lastAccrual = 0;
  while (ds->Overall_Score == 0 && Time::time < 10) {
    if (Time::time >= 1.0) car.driftAngle = 0;
    h.frame();
    // Only growth is recorded, so the reset to 0 on banking leaves last at the final score.
    if (ds->Current_Drift_Score > last) {
      last = ds->Current_Drift_Score;
      lastAccrual = Time::time;
    }
  }
  const double waited = Time::time - lastAccrual;
  EXPECT_GE(waited, 3.0);
  // Two frames of slack, about 3.033 s, as time is only seen at frame steps.
  EXPECT_LE(waited, 3.0 + 2.0 / 60 + 1e-6);
  EXPECT_EQ(ds->Overall_Score, RoundHalfEven(last));
  EXPECT_EQ(text(g, "ScorePanel/OveralScore"), std::to_string(ds->Overall_Score));
  EXPECT_EQ(text(g, "ScorePanel/Credits"), std::to_string(ds->Overall_Score / 2));
}

TEST_F(RaceTest, ASampleBeforeTheWindowEndsRestartsIt) {
  hud();
  auto* ds = Drift_Score::Instance.get();
  car.driftAngle = 0.3f;
  h.seconds(0.2);
  car.driftAngle = 0;
  h.seconds(2.5);
  car.driftAngle = 0.3f;  // one more sample inside the window
  // Runs from 2.7 to 2.85 s, before the first window ends at about 3.2 s. The check at 3.85 s
  // finds nothing banked; the new window is over by about 5.85 s, before the last check at 6.35 s.
  h.seconds(0.15);
  car.driftAngle = 0;
  h.seconds(1.0);  // past the first window's end
  EXPECT_EQ(ds->Overall_Score, 0);
  EXPECT_GT(ds->Current_Drift_Score, 0);
  h.seconds(2.5);
  EXPECT_GT(ds->Overall_Score, 0);
}

TEST_F(RaceTest, ACollisionCostsThePenaltyOnceASecond) {
  GameGUI* g = hud();
  h.frame(2);
  auto* ds = Drift_Score::Instance.get();
  auto* lock = carObject->AddComponent<LockoutCar>();
  ds->Current_Drift_Score = 30;
  lock->Hit();
  // The penalty of 100 exceeds the 30 held: the drift stops at 0 and the rest is not taken from
  // the overall score. The HUD shows the 30 that was lost.
  EXPECT_EQ(ds->Current_Drift_Score, 0);
  EXPECT_EQ(ds->Overall_Score, 0);
  EXPECT_EQ(text(g, "DriftPanel/Score"), "30");
  EXPECT_EQ(text(g, "DriftPanel/HitPenalty"), "-100");
  EXPECT_EQ(g->DriftText->color, g->Red);
  EXPECT_TRUE(g->Drift->activeSelf());

  h.seconds(0.5);
  ds->Current_Drift_Score = 20;
  lock->Hit();  // 0.5 s after the first: inside the lock-out
  EXPECT_EQ(ds->Current_Drift_Score, 20);
  // Just over half a second after the hit, the penalty text and the red colour are gone.
  h.frame();
  EXPECT_EQ(text(g, "DriftPanel/HitPenalty"), "");
  EXPECT_EQ(g->DriftText->color, g->DriftColor);

  h.seconds(0.6);  // 1.1 s after the first
  lock->Hit();
  EXPECT_EQ(ds->Current_Drift_Score, 0);
  h.seconds(0.52);
  EXPECT_FALSE(g->Drift->activeSelf());
}

TEST_F(RaceTest, APenaltyLateInTheWindowLeavesTheDriftForTheNextWindowOrTheFinish) {
  hud();
  h.frame(2);
  auto* ds = Drift_Score::Instance.get();
  ds->CancelInvoke(&Drift_Score::Drift_Latest);  // snapshots by hand, to pin the timeline
  auto* bar = ApplyDriftPoints::Instance.get();
  RaceEnvironment::HitPenalty = 20;
  // Stand in for the car's lock-out flag and timer, which TakeHit takes as arguments.
  bool locked = false;
  float dmt = 0;

  ds->Current_Drift_Score = 50;
  ds->Drift_Latest();
  bar->Set();
  h.seconds(2.5);
  ds->TakeHit(locked, dmt);  // in the window's last second
  // The window ends at 3 s with 30 held against a snapshot of 50, so nothing is banked and the 30
  // stays.
  h.seconds(1.0);
  EXPECT_EQ(ds->Overall_Score, 0);
  EXPECT_FLOAT_EQ(ds->Current_Drift_Score, 30);

  // A new snapshot at 30 matches the score again, so the next window can bank it.
  ds->Drift_Latest();
  bar->Set();
  h.seconds(3.1);
  EXPECT_EQ(ds->Overall_Score, 30);

  ds->Current_Drift_Score = 12.5f;  // pending at the finish
  ds->FinalBank();
  // 12.5 rounds to the even 12, and 30 + 12 = 42; credits are half of that total.
  EXPECT_EQ(ds->Overall_Score, 42);
  EXPECT_EQ(ds->Credits_Earned, 21);
}

// The rate is 15 up to 15 km/h and 30 from 150 km/h, linear between: 82.5 is the midpoint and
// gives 22.5.
TEST_F(RaceTest, RearWheelSmokeFollowsTheSpeedAndFrontWheelsMakeNone) {
  struct Case {
    float kmh, rate;
  } cases[] = {{0, 15}, {15, 15}, {82.5f, 22.5f}, {150, 30}, {300, 30}};
  GameEnvironment::ParticleSettings = 0.5f;
  auto* rl = GameObject::Create("RL");
  auto* rlSmoke = GameObject::Create("Smoke", &rl->transform());
  rlSmoke->AddComponent<ParticleSystem>();
  auto* rater = rlSmoke->AddComponent<SlipRater>();
  rater->YPosition = {0, 0.2f, 0};
  auto* fl = GameObject::Create("fl");
  auto* flSmoke = GameObject::Create("Smoke", &fl->transform());
  flSmoke->AddComponent<SlipRater>();
  h.frame();
  EXPECT_FALSE(flSmoke->activeSelf());
  EXPECT_FLOAT_EQ(rlSmoke->transform().position().y, 0.2f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    car.kmh = c.kmh;
    h.frame();
    EXPECT_FLOAT_EQ(rater->rate, c.rate);
    // The particle setting scales only what is emitted: at 82.5 km/h rate stays 22.5 and the
    // system gets 11.25.
    EXPECT_FLOAT_EQ(rater->ps->emissionRate, c.rate * 0.5f);
  }
}

}  // namespace
}  // namespace racetest
