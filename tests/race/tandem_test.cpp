// Tandem free practice: how the follower is scored, and a whole run with two cars.
#include "race_fixture.h"

#include "cars/car_manager.h"
#include "cars/register_cars.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "race/tandem.h"

namespace racetest {
namespace {

// The leader drives along +Z at 10 m/s, sliding at 0.6 rad, recorded every 0.1 s.
void LeadAlongZ(TandemScore& s, double until, float slip = 0.6f) {
  for (double t = 0; t <= until + 1e-9; t += 0.1) s.RecordLeader(t, Vec3{0, 0, static_cast<float>(t) * 10.f}, slip);
}

TEST(TandemScore, TheBonusNeedsTheLeadersPathItsWayRoundAndItsAngle) {
  TandemScore s;
  LeadAlongZ(s, 5);
  const Vec3 behind{1.5f, 0, 40.f};  // 1 s behind the leader, 1.5 m to the side
  struct Case {
    const char* what;
    double t;
    Vec3 at;
    float slip;
    bool close;
  } cases[] = {
      {"on the path, same angle", 5, behind, 0.6f, true},
      {"angle just inside the tolerance", 5, behind, 0.9f, true},
      {"angle too far off", 5, behind, 1.0f, false},
      {"sliding the other way", 5, behind, -0.6f, false},
      {"not sliding", 5, behind, 0.2f, false},
      {"3.5 m off the path", 5, Vec3{3.5f, 0, 40.f}, 0.6f, false},
      {"where the leader was too long ago", 9.5, Vec3{0, 0, 5.f}, 0.6f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.InProximity(c.t, c.at, c.slip), c.close) << c.what;
}

TEST(TandemScore, ProximityDoublesTheBandsAndDriftsBankAfterTheWindow) {
  TandemScore s;
  LeadAlongZ(s, 5);
  // 0.6 rad earns 6 x the multiplier per sample; doubled close behind.
  EXPECT_FLOAT_EQ(s.SampleFollower(4.0, Vec3{0, 0, 30}, 0.6f, 1.5f, 0.125f), 18.f);
  EXPECT_FLOAT_EQ(s.SampleFollower(4.125, Vec3{20, 0, 30}, 0.6f, 1.5f, 0.125f), 9.f);
  EXPECT_FLOAT_EQ(s.SampleFollower(4.25, Vec3{20, 0, 30}, 0.3f, 1.f, 0.125f), 1.f);
  EXPECT_DOUBLE_EQ(s.proximitySeconds, 0.125);
  EXPECT_EQ(s.score, 0);  // still pending
  EXPECT_FLOAT_EQ(s.pending, 28.f);
  s.SampleFollower(7.0, Vec3{20, 0, 30}, 0.f, 1.f, 0.125f);  // 2.75 s without points: not yet
  EXPECT_EQ(s.score, 0);
  s.SampleFollower(7.25, Vec3{20, 0, 30}, 0.f, 1.f, 0.125f);
  EXPECT_EQ(s.score, 28);
  EXPECT_FLOAT_EQ(s.pending, 0.f);
}

TEST(TandemScore, AHitCostsThePenaltyOnceASecond) {
  TandemScore s;
  s.SampleFollower(0, Vec3{}, 0.6f, 20.f, 0.125f);  // 120 pending
  s.Hit(0.1, 100);
  EXPECT_FLOAT_EQ(s.pending, 20.f);
  s.Hit(0.6, 100);  // inside the lock-out
  EXPECT_FLOAT_EQ(s.pending, 20.f);
  s.Hit(1.2, 100);  // never below zero
  EXPECT_FLOAT_EQ(s.pending, 0.f);
  s.Finish();
  EXPECT_EQ(s.score, 0);
}

class TandemRunTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    RaceCarLink::Use(nullptr);  // the real cars
    RegisterVehicleTypes();
    RegisterCarsTypes();
  }
};

TEST_F(TandemRunTest, AFollowerChasesTheLeaderAndIsScoredApart) {
  TandemResult r = RunAutoplayTandem("track_1", 40);
  ASSERT_TRUE(r.practice.ok) << r.practice.error;
  EXPECT_EQ(r.lead_score, r.practice.overall_score);
  EXPECT_GT(r.lead_score, 0);
  EXPECT_GT(r.follow_score, 0);
  EXPECT_GT(r.proximity_seconds, 0.5);  // it does keep close at times
  // The follower is not a second player car: one car component, the leader's.
  EXPECT_EQ(FindObjectsOfType<CarManager>().size(), 1u);
  const std::string json = TandemJson(r);
  EXPECT_NE(json.find(", \"tandem\": {\"lead_score\": " + std::to_string(r.lead_score) + ", \"follow_score\": "),
            std::string::npos)
      << json;
  EXPECT_EQ(json.rfind("{\"track\": \"track_1\", \"overall_score\": ", 0), 0u) << json;
  EXPECT_EQ(json.substr(json.size() - 2), "}}");
}

}  // namespace
}  // namespace racetest
